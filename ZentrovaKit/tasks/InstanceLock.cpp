#include "tasks/InstanceLock.h"

#include "tasks/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <variant>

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
    const std::variant<int, QString> opened = Files::openLockFile(path);
    if (const QString *failure = std::get_if<QString>(&opened)) {
        m_error = *failure;
        return;
    }
    const int fd = std::get<int>(opened);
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
