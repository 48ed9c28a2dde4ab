#pragma once
/// A latest-request-wins token for user interfaces: each new request takes a fresh identifier, and
/// an answer is used only while its identifier is still the newest. A plain value without locking:
/// its owner keeps it on one thread.
///
/// Example:
///     const QUuid id = gate.begin();
///     ... later, with the answer:
///     if (gate.finish(id)) show(answer);   // false: a newer request superseded this one

#include <QUuid>
#include <optional>

struct AIRequestGate {
    /// The newest request still running; absent when none is.
    std::optional<QUuid> current;

    /// Starts a request with a new random identifier, superseding any current one.
    QUuid begin();
    bool isCurrent(const QUuid &id) const;
    /// When `id` is current, ends it and gives true; otherwise changes nothing and gives false, so a
    /// superseded request finishing late never ends the newer one.
    bool finish(const QUuid &id);
    bool isBusy() const;

    bool operator==(const AIRequestGate &) const = default;
};
