#pragma once
/// The launchctl stand-in's state file, held under an exclusive lock for as long as the object
/// lives, so that callers running at the same time change it one after the other and no change
/// is lost. The lock is a separate file beside the state, because the state file itself is
/// replaced whole on every save. Hold it only to read, decide and write: never while a job starts.
///
/// A state file that cannot be read (damaged, cut short, holding an entry that cannot be read,
/// too big, not a file) is never written over: it is moved aside as "state.json.damaged-<time>",
/// the domain starts empty, and `notice()` says so. Nothing is saved that the reader would refuse.
///
/// Example:
///     LockedState locked(folder, std::chrono::seconds(10)); // waits for the lock, at most that long
///     if (!locked.error().isEmpty()) fail(locked.error());
///     locked.state().disabled.insert(label, true);
///     if (const auto failure = locked.save()) fail(*failure);

#include "platform/launchctl/ExclusiveLock.h"
#include "platform/launchctl/LaunchdState.h"

#include <QString>
#include <chrono>
#include <optional>

class LockedState final {
public:
    /// The largest state file read or written; launchd's own list of one user's jobs is far smaller.
    static constexpr qint64 stateLimit = 64 * 1024 * 1024;

    /// Creates `folder` when missing (private to the user), waits for the lock at most `wait` and
    /// reads the state; a missing state file reads as the empty state. Processes recorded in an
    /// earlier boot, or without the means to tell them apart from a later process, are forgotten.
    LockedState(const QString &folder, std::chrono::milliseconds wait);
    LockedState(const LockedState &) = delete;
    LockedState &operator=(const LockedState &) = delete;

    /// Why the folder, the lock or the state could not be had; empty when the state is held.
    const QString &error() const { return m_error; }
    /// True when the error is that the lock stayed taken for the whole wait.
    bool timedOut() const { return m_lock && m_lock->timedOut(); }
    /// What reading found that the caller should hear of (a damaged file moved aside); else empty.
    const QString &notice() const { return m_notice; }
    LaunchdState &state() { return m_state; }

    /// Writes the state atomically, unless it is larger than `stateLimit`. Nothing on success,
    /// else the failure's description.
    [[nodiscard]] std::optional<QString> save() const;

private:
    void moveAside(const QString &reason);

    QString m_statePath;
    QString m_error;
    QString m_notice;
    std::optional<ExclusiveLock> m_lock;
    LaunchdState m_state;
};
