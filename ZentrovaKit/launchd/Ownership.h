#pragma once
/// Whose a launchd job is: made in this program, the user's own by label prefix, another app's,
/// or Apple's. Decided from the folder, the label and whether the run wrapper made the job.
///
/// Example:
///     const Ownership owner = Ownership::of(source, job.label, job, {u"com.me."_s});
///     if (owner.isOwn()) allowDelete();
///     owner.title(); // "Your jobs"

#include "launchd/LaunchJob.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct JobSource;

struct Ownership
{
    /// In this order, which is also the order of `allCases()`.
    enum Value { Zentrova, Mine, OtherApp, Apple };

    Value value = OtherApp;

    constexpr Ownership(Value ownership = OtherApp) : value(ownership) {}
    bool operator==(const Ownership &) const = default;

    /// Every case, in declaration order.
    static const QList<Ownership> &allCases();

    /// "zentrova", "mine", "otherApp", "apple": the form stored and exchanged.
    QString rawValue() const;
    /// The case of a raw value; nothing for any other text (compared exactly).
    static std::optional<Ownership> fromRawValue(QStringView raw);

    /// "Made in Pellimore" (the product name), "Your jobs", "Other apps", "Apple".
    QString title() const;

    /// True for the jobs that count as the user's own: `Zentrova` and `Mine`.
    bool isOwn() const { return value == Zentrova || value == Mine; }
    /// True for `Zentrova` alone.
    bool isZentrova() const { return value == Zentrova; }

    /// The ownership of a job found in `source` under `label`; the first rule that holds decides:
    /// an Apple folder or a label beginning "com.apple." is `Apple`; any other job in a shared
    /// folder is `OtherApp`; in the user's folder a job the run wrapper runs is `Zentrova`, a label
    /// beginning with one of `prefixes` (case-sensitive, by canonical equivalence; empty prefixes
    /// match nothing) is
    /// `Mine`, anything else `OtherApp`. Pass no job for a file that could not be read.
    static Ownership of(const JobSource &source, const QString &label, const std::optional<LaunchJob> &job,
                        const QStringList &prefixes);
};

size_t qHash(Ownership ownership, size_t seed = 0) noexcept;
