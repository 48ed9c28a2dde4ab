#include "platform/launchctl/LockedState.h"

#include "tasks/Files.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Upper bound for the state file; launchd's own list of one user's jobs is far smaller.
constexpr qint64 stateLimit = 64 * 1024 * 1024;

LockedState::LockedState(const QString &folder) : m_statePath(folder + QStringLiteral("/state.json"))
{
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("Could not create ") + folder;
        return;
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray lockPath = QFile::encodeName(folder + QStringLiteral("/state.lock"));
    m_lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lock < 0) {
        m_error = qt_error_string(errno);
        return;
    }
    while (::flock(m_lock, LOCK_EX) != 0) {
        if (errno != EINTR) {
            m_error = qt_error_string(errno);
            ::close(m_lock);
            m_lock = -1;
            return;
        }
    }
    const Files::BoundedRead read = Files::readRegularFile(m_statePath, stateLimit);
    if (read.status == Files::BoundedRead::Status::Read)
        m_state = LaunchdState::decode(read.data);
}

LockedState::~LockedState()
{
    if (m_lock >= 0)
        ::close(m_lock); // closing the only descriptor releases the lock
}

std::optional<QString> LockedState::save() const
{
    if (m_lock < 0)
        return m_error;
    return Files::writeAtomically(m_statePath, m_state.encode());
}
