#pragma once
/// A lock on a file beside the state, shared by every launchctl call of the user and held for as
/// long as the object lives: shared among calls that only read, exclusive for one that changes.
/// Waiting for it is bounded by the call's deadline, so that no call hangs behind another that is
/// stuck: past it the lock is not had and `error()` says why.
///
/// A shared lock opens the file read-only and never creates it, so that reading needs no right to
/// write; an exclusive lock creates the file (private to the user) when it is missing.
///
/// Example:
///     const FileLock lock(folder + u"/state.lock"_s, FileLock::Kind::Exclusive, QDeadlineTimer(10000));
///     if (!lock.held()) fail(lock.error());

#include <QDeadlineTimer>
#include <QString>

class FileLock final {
public:
    enum class Kind {
        Shared,    ///< for reading: other readers hold it too, a changing call does not
        Exclusive, ///< for changing: nobody else holds it
    };

    /// Opens and locks the file at `path`, waiting for other holders until `deadline` at most (and
    /// trying once even when it has passed).
    FileLock(const QString &path, Kind kind, QDeadlineTimer deadline);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool held() const { return m_fd >= 0; }
    /// The descriptor through which the lock is held; -1 when it is not. The lock belongs to the
    /// open file, not to this object: a child that inherits a copy of it holds the lock too, until
    /// every copy is closed.
    int descriptor() const { return m_fd; }
    /// True when the lock was not had because another holder kept it until the deadline.
    bool timedOut() const { return m_timedOut; }
    /// Why the lock is not held; empty when it is.
    const QString &error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_timedOut = false;
    QString m_error;
};
