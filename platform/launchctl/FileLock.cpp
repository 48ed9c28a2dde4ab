#include "platform/launchctl/FileLock.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(const QString &path, Kind kind, QDeadlineTimer deadline)
{
    const QByteArray native = QFile::encodeName(path);
    const bool exclusive = kind == Kind::Exclusive;
    const int flags = (exclusive ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(native.constData(), flags, 0600);
    if (fd < 0) {
        m_error = qt_error_string(errno);
        return;
    }
    // flock has no time limit of its own: try, and pause briefly between tries. Holders keep the
    // lock for a read and a write of the state, so the pauses stay short.
    std::chrono::milliseconds pause(1);
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK || deadline.hasExpired()) {
            m_timedOut = error == EWOULDBLOCK;
            m_error = m_timedOut
                ? QStringLiteral("Another launchctl has held ") + path + QStringLiteral(" for as long as this call may wait.")
                : qt_error_string(error);
            ::close(fd);
            return;
        }
        const qint64 left = deadline.remainingTime(); // -1 for a deadline that never comes
        QThread::msleep(left < 0 ? pause.count() : qMin<qint64>(pause.count(), left));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    m_fd = fd;
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor releases the lock
}
