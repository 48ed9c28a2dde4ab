#pragma once
/// The launchctl stand-in's state file, held under an exclusive lock for as long as the object
/// lives, so that callers running at the same time change it one after the other and no change
/// is lost. The lock is a separate file beside the state, because the state file itself is
/// replaced whole on every save.
///
/// Example:
///     LockedState locked(folder);                 // waits for the lock
///     if (!locked.error().isEmpty()) fail(locked.error());
///     locked.state().disabled.insert(label, true);
///     if (const auto failure = locked.save()) fail(*failure);

#include "platform/launchctl/LaunchdState.h"

#include <QString>
#include <optional>

class LockedState final {
public:
    /// Creates `folder` when missing (private to the user), waits for the lock and reads the
    /// state; a missing or damaged state file reads as the empty state.
    explicit LockedState(const QString &folder);
    ~LockedState();
    LockedState(const LockedState &) = delete;
    LockedState &operator=(const LockedState &) = delete;

    /// Why the folder or the lock could not be had; empty when the state is held.
    const QString &error() const { return m_error; }
    LaunchdState &state() { return m_state; }

    /// Writes the state atomically. Nothing on success, else the failure's description.
    [[nodiscard]] std::optional<QString> save() const;

private:
    QString m_statePath;
    QString m_error;
    int m_lock = -1;
    LaunchdState m_state;
};
