#pragma once
/// What happens after a failed run: how many more tries, and how long to wait between them.
///
/// Example: RetryPolicy{3, 300}.summary() gives "If it fails, try again up to 3 times, 5 min apart".

#include <QString>
#include <optional>

struct RetryPolicy {
    static constexpr qint64 maxCount = 10;
    static constexpr qint64 maxDelaySeconds = 86400;

    qint64 count = 0;         ///< further tries after a failed run; 0 means none
    qint64 delaySeconds = 60; ///< wait between tries; checked only when count is above 0

    /// "If it fails, try again up to N time(s), <duration> apart"; nothing when count is 0 or less.
    std::optional<QString> summary() const;

    bool operator==(const RetryPolicy &) const = default;
};
