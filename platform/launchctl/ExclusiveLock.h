#pragma once
/// An exclusive lock on a file beside the state, shared by every launchctl call of the user and
/// held for as long as the object lives. Waiting for it is bounded, so that no call hangs behind
/// another that is stuck: past the wait the lock is not had and `error()` says why.
///
/// Example:
///     ExclusiveLock lock(folder + u"/state.lock"_s, std::chrono::seconds(10));
///     if (!lock.held()) fail(lock.error());

#include <QString>
#include <chrono>

class ExclusiveLock final {
public:
    /// Opens (creating it private to the user) and locks the file at `path`, waiting at most `wait`.
    ExclusiveLock(const QString &path, std::chrono::milliseconds wait);
    ~ExclusiveLock();
    ExclusiveLock(const ExclusiveLock &) = delete;
    ExclusiveLock &operator=(const ExclusiveLock &) = delete;

    bool held() const { return m_fd >= 0; }
    /// True when the lock was not had because another holder kept it for the whole wait.
    bool timedOut() const { return m_timedOut; }
    /// Why the lock is not held; empty when it is.
    const QString &error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_timedOut = false;
    QString m_error;
};
