#pragma once
/// The launchctl stand-in's state file, held under a lock for as long as the object lives: an
/// exclusive one to change it, so that callers running at the same time change it one after the
/// other and no change is lost, or a shared one to read it. The lock is a separate file beside the
/// state, because the state file itself is replaced whole on every save. Hold it only to read,
/// decide and write: never while a job starts.
///
/// Reading writes nothing: it creates no folder and no file and opens none for writing, so a state
/// on a read-only file system still reads. Without a lock file to open (no change made yet, or
/// none it may open) it reads all the same: every save replaces the file whole, so a reader sees
/// one save or the next. Nothing creates the folder either: the caller makes it before a change.
///
/// Only the user's own state is used: its folder (links to it followed) and its state file (never
/// a link) must belong to the user (the effective user id) and be writable by no one else, no
/// group or other write bit set. Otherwise `error()` names the folder and why, and nothing in it is
/// opened, read, made or moved. A new state file is private to the user.
///
/// A state is as large as a save writes it: no file larger than the limit is read, and no state
/// that would take more to save, so that every change that does not make the state larger (a
/// bootout, a change of an override) can be saved.
///
/// A state file whose bytes are wrong (damaged, cut short, holding an entry that cannot be read,
/// too big, too big to save, not a file) is never written over: it is moved aside as
/// "state.json.damaged-<time>" (a reader first takes the exclusive lock for that, and looks at the
/// file again), the domain starts empty, and `notice()` says so. When it cannot be moved, a change
/// is refused and a reader reads the empty domain, `notice()` saying why. Nothing is saved that
/// the reader would refuse. A state file that cannot be opened or read for the caller's own
/// reasons (no descriptor left, no right to read, an I/O error) says nothing of the state: it
/// stays where it is, and `error()` says why. So does a system whose boot cannot be told
/// (ProcessIdentity::bootId), whose recorded processes could not be judged.
///
/// Example:
///     LockedState locked(folder, LockedState::Access::Change, deadline); // waits at most until then
///     if (!locked.error().isEmpty()) fail(locked.error());
///     locked.state().disabled.insert(label, true);
///     if (const auto failure = locked.save()) fail(*failure);

#include "platform/launchctl/FileLock.h"
#include "platform/launchctl/LaunchdState.h"

#include <QDeadlineTimer>
#include <QString>
#include <optional>

class LockedState final {
public:
    /// The largest state file read or written unless told otherwise; launchd's own list of one
    /// user's jobs is far smaller.
    static constexpr qint64 stateLimit = 64 * 1024 * 1024;

    enum class Access {
        Read,   ///< the shared lock; `save()` is refused
        Change, ///< the exclusive lock, in a folder that exists
    };

    /// Waits for the lock in `folder` until `deadline` at most and reads the state; a missing state
    /// file (or folder) reads as the empty state. Processes recorded in an earlier boot, or without
    /// the means to tell them apart from a later process, are forgotten. No file larger than
    /// `limit` bytes is read or written, nor a state read that would take more to save.
    LockedState(const QString &folder, Access access, QDeadlineTimer deadline, qint64 limit = stateLimit);
    LockedState(const LockedState &) = delete;
    LockedState &operator=(const LockedState &) = delete;

    /// Why the state in `folder` may not be used (see above): a folder or state file that someone
    /// else owns or may write to, or a state file that is a link; nothing when it may be used, or
    /// is missing.
    static std::optional<QString> refusal(const QString &folder);

    Access access() const { return m_access; }
    /// Why the lock or the state could not be had; empty when the state is held.
    const QString &error() const { return m_error; }
    /// True when the error is that the lock stayed taken until the deadline.
    bool timedOut() const { return !m_error.isEmpty() && m_lock && m_lock->timedOut(); }
    /// What reading found that the caller should hear of (a damaged file moved aside); else empty.
    const QString &notice() const { return m_notice; }
    LaunchdState &state() { return m_state; }

    /// Writes the state atomically, unless it is larger than the limit or was only read, and
    /// removes what earlier saves that were killed in their midst left beside it. Nothing on
    /// success, else the failure's description.
    [[nodiscard]] std::optional<QString> save() const;

    /// Why a save of `state` in place of this one could not be made now (too large, or the folder,
    /// the disk or the file-size limit would not take it, Files::checkWritable); nothing when it
    /// could. Changes nothing, and works under either lock, as the file it writes is its own: a
    /// call checks this before it signals or starts anything whose outcome it must then save.
    [[nodiscard]] std::optional<QString> checkSave(const LaunchdState &state) const;

private:
    void read(QDeadlineTimer deadline);
    /// Moves the unreadable state file aside; what could not be done, else nothing.
    std::optional<QString> moveAside(const QString &reason);
    /// Why a state of `size` bytes is more than a save may write; nothing when it is not.
    std::optional<QString> tooLargeToSave(qint64 size) const;

    QString m_lockPath;
    QString m_statePath;
    Access m_access;
    qint64 m_limit;
    QString m_error;
    QString m_notice;
    std::optional<FileLock> m_lock;
    LaunchdState m_state;
};
