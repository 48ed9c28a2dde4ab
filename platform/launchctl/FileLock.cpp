/*
 * Opens the file and takes the lock in the constructor, leaves either the descriptor or an error
 * text behind, and gives the descriptor up in the destructor.
 */
#include "platform/launchctl/FileLock.h"

#include "tasks/Files.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(const QString &path, Kind kind, QDeadlineTimer deadline)
{
    const QByteArray native = QFile::encodeName(path);
    const bool exclusive = kind == Kind::Exclusive;
    // Without O_NONBLOCK, a FIFO at the path could block a read-only open before the deadline is
    // ever looked at; a symbolic link there fails with ELOOP.
    const int flags = (exclusive ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(native.constData(), flags, 0600);
    if (fd < 0) {
        m_error = qt_error_string(errno);
        return;
    }
    if (const int error = Files::lockBefore(fd, exclusive ? LOCK_EX : LOCK_SH, deadline)) {
        m_timedOut = error == EWOULDBLOCK;
        m_error = m_timedOut
            ? QStringLiteral("Another launchctl has held ") + path + QStringLiteral(" for as long as this call may wait.")
            : qt_error_string(error);
        ::close(fd);
        return;
    }
    // Set only once locked, so after a failure `held()` is false and the destructor closes nothing
    // twice.
    m_fd = fd;
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor releases the lock
}
