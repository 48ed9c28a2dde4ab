#include "tasks/InstanceLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The whole file, however long it grows.
static struct flock wholeFile()
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

InstanceLock::InstanceLock(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // Writing is never done, but a write lock needs a descriptor open for writing.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = qt_error_string(errno);
        return;
    }
    struct stat status {};
    const int statError = ::fstat(fd, &status) == 0 ? 0 : errno;
    if (statError != 0 || !S_ISREG(status.st_mode)) {
        m_error = statError != 0 ? qt_error_string(statError) : QStringLiteral("Not a regular file");
        ::close(fd);
        return;
    }
    // A holder that ends between the refusal and the question leaves the lock free: try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct flock lock = wholeFile();
        if (::fcntl(fd, F_SETLK, &lock) == 0) {
            m_fd = fd;
            m_state = State::Held;
            return;
        }
        const int error = errno;
        if (error != EACCES && error != EAGAIN) {
            m_error = qt_error_string(error);
            ::close(fd);
            return;
        }
        struct flock holder = wholeFile();
        if (::fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK) {
            m_holder = holder.l_pid;
            break;
        }
    }
    // Refused every time: someone holds it, named or not. This process holds no lock on the file,
    // so closing the descriptor ends none.
    m_state = State::HeldElsewhere;
    ::close(fd);
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // ends the lock
}
