#pragma once
/// A lock on a file that one process at a time holds, for as long as the object lives: how a
/// program that must run once per user (the background agent, with "agent.lock" in the support
/// folder) tells that another copy of it already runs.
///
/// The file is opened by Files::openLockFile, as every lock file that others can put in our way: a
/// link at the path is not followed and a pipe is not waited on; anything but a regular file there
/// is replaced by one, private to the user, as is a missing file. It is never written. The lock is the system's record lock on the whole
/// file (fcntl), not a file whose presence means "locked": it ends with its process however that
/// ends, so a crash leaves no stale lock behind; the system names the process that holds it; and
/// a child process never inherits it. It belongs to the process rather than to the object: the
/// process keeps one InstanceLock per file and opens that file nowhere else, since closing any
/// other descriptor of it would end the lock.
///
/// Example:
///     const InstanceLock lock(paths.support + u"/agent.lock"_s);
///     if (lock.state() == InstanceLock::State::HeldElsewhere)
///         quit(lock.holder());  // the other process's id, when the system could name it

#include <QString>
#include <optional>

class InstanceLock final {
public:
    enum class State {
        Held,          ///< this process holds the lock until the object is destroyed
        HeldElsewhere, ///< another process holds it
        Failed,        ///< the file could not be opened or locked; error() says why
    };

    /// Opens (creating it when missing) and locks the file at `path`, never waiting for the lock
    /// (only, when something else stands at the path, for another process that replaces it at the
    /// same moment: both then lock the one file put in its place). The folder must exist.
    explicit InstanceLock(const QString &path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    State state() const { return m_state; }
    /// The id of the process that holds the lock when another one does; none when the system did
    /// not name it (it ended while it was asked) and in the other states.
    std::optional<qint64> holder() const { return m_holder; }
    /// Why the lock could not be taken ("“agent.lock” couldn't be opened: Not a directory.");
    /// empty unless the state is Failed.
    const QString &error() const { return m_error; }

private:
    int m_fd = -1;
    State m_state = State::Failed;
    std::optional<qint64> m_holder;
    QString m_error;
};
