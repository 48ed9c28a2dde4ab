#include "platform/launchctl/ExclusiveLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ExclusiveLock::ExclusiveLock(const QString &path, std::chrono::milliseconds wait)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = qt_error_string(errno);
        return;
    }
    // flock has no time limit of its own: try, and pause briefly between tries. Holders keep the
    // lock for a read and a write of the state, so the pauses stay short.
    const QDeadlineTimer deadline(wait);
    std::chrono::milliseconds pause(1);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK || deadline.hasExpired()) {
            m_timedOut = error == EWOULDBLOCK;
            m_error = m_timedOut ? QStringLiteral("Another launchctl has held ") + path + QStringLiteral(" for ")
                    + QLocale::c().toString(double(wait.count()) / 1000.0, 'g', 6) + QStringLiteral(" seconds.")
                                 : qt_error_string(error);
            ::close(fd);
            return;
        }
        QThread::msleep(qMin<qint64>(pause.count(), deadline.remainingTime()));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    m_fd = fd;
}

ExclusiveLock::~ExclusiveLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor releases the lock
}
