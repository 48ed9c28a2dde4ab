#include "platform/launchctl/LockedState.h"

#include "platform/launchctl/ProcessIdentity.h"
#include "tasks/Files.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString octal(mode_t mode)
{
    return QString::number(mode & 07777, 8).rightJustified(4, u'0');
}

// Why `item` (`what`: "it", "its state.json") may hold what someone other than this user wrote;
// nothing when it cannot.
std::optional<QString> othersMayWrite(const struct stat &item, const QString &what)
{
    if (item.st_uid != ::geteuid()) {
        return what + QStringLiteral(" belongs to user ") + QString::number(item.st_uid) + QStringLiteral(", not to this user (")
            + QString::number(::geteuid()) + u')';
    }
    if (item.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("others may write to ") + what + QStringLiteral(" (mode ") + octal(item.st_mode) + u')';
    return std::nullopt;
}

QString refusalOf(const QString &folder, const QString &why)
{
    return QStringLiteral("The launchd state folder ") + folder + QStringLiteral(" is not used: ") + why
        + QStringLiteral(". Only a folder and a state file of this user's own that no one else may write are used.");
}

} // namespace

std::optional<QString> LockedState::refusal(const QString &folder)
{
    struct stat item {};
    // The folder as reached: a link to it is the user's own choice of place, and what it leads
    // to is judged as any folder is.
    if (::stat(QFile::encodeName(folder).constData(), &item) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        return refusalOf(folder, QStringLiteral("it cannot be looked at (") + qt_error_string(errno) + u')');
    }
    if (!S_ISDIR(item.st_mode))
        return refusalOf(folder, QStringLiteral("it is not a folder"));
    if (const auto why = othersMayWrite(item, QStringLiteral("it")))
        return refusalOf(folder, *why);
    // Missing, or for the read to tell why it cannot be read.
    if (::lstat(QFile::encodeName(folder + QStringLiteral("/state.json")).constData(), &item) != 0)
        return std::nullopt;
    if (S_ISLNK(item.st_mode))
        return refusalOf(folder, QStringLiteral("its state.json is a link"));
    if (const auto why = othersMayWrite(item, QStringLiteral("its state.json")))
        return refusalOf(folder, *why);
    return std::nullopt;
}

LockedState::LockedState(const QString &folder, Access access, QDeadlineTimer deadline, qint64 limit)
    : m_lockPath(folder + QStringLiteral("/state.lock"))
    , m_statePath(folder + QStringLiteral("/state.json"))
    , m_access(access)
    , m_limit(limit)
{
    // Nothing is opened, made, read or run from a state someone else may have written.
    if (const auto refused = refusal(folder)) {
        m_error = *refused;
        return;
    }
    m_lock.emplace(m_lockPath, access == Access::Read ? FileLock::Kind::Shared : FileLock::Kind::Exclusive, deadline);
    // A reader that cannot open the lock file reads all the same (see the header): only another
    // call that holds the lock until the deadline stops it.
    if (!m_lock->held() && (access == Access::Change || m_lock->timedOut())) {
        m_error = m_lock->error();
        return;
    }
    read(deadline);
}

void LockedState::read(QDeadlineTimer deadline)
{
    using Status = Files::BoundedRead::Status;
    bool exclusive = m_access == Access::Change;
    while (true) {
        const Files::BoundedRead read = Files::readRegularFile(m_statePath, m_limit);
        if (read.status == Status::Missing)
            return;
        if (read.status == Status::Failed) {
            // The caller's own trouble (no descriptor left, an I/O error) is no damage: moved
            // aside, a good state would lose the jobs it knows to run, and a second copy start.
            m_error = QStringLiteral("The launchd state ") + m_statePath + QStringLiteral(" could not be read: ") + read.reason;
            return;
        }
        std::optional<LaunchdState> decoded;
        qint64 saved = 0;
        if (read.status == Status::Read) {
            decoded = LaunchdState::decode(read.data);
            // A state is as large as a save writes it, which is not what was read (a file written
            // by hand, or before saves were compact): one that would not save could never be
            // changed again, not even made smaller.
            saved = decoded ? decoded->encode().size() : 0;
        }
        if (decoded && saved <= m_limit) {
            // Without a boot to judge them by, every process recorded would count as of an
            // earlier boot, and every running job as not running.
            const QString boot = ProcessIdentity::bootId();
            if (boot.isEmpty()) {
                m_error = QStringLiteral("This system's boot cannot be told now (neither its boot id nor its boot "
                                         "time can be read), so no recorded process can be judged.");
                return;
            }
            m_state = *decoded;
            m_state.forgetProcessesNotOfBoot(boot);
            return;
        }
        const QString reason = decoded ? QStringLiteral("saved, it would take ") + QLocale::c().toString(saved)
                + QStringLiteral(" bytes, more than ") + QLocale::c().toString(m_limit)
            : read.status == Status::Read ? QStringLiteral("it is damaged")
            : read.status == Status::TooBig
            ? QStringLiteral("it is larger than ") + QLocale::c().toString(m_limit) + QStringLiteral(" bytes")
            : read.reason;
        std::optional<QString> failure;
        if (!exclusive) {
            // Only one call may move the file. A reader lets go of its shared lock first (two
            // readers waiting for each other to let go would both wait in vain), then looks again:
            // another call may have moved or replaced the file meanwhile.
            m_lock.reset();
            m_lock.emplace(m_lockPath, FileLock::Kind::Exclusive, deadline);
            if (m_lock->held()) {
                exclusive = true;
                continue;
            }
            failure = m_lock->error();
        } else {
            failure = moveAside(reason);
        }
        if (!failure)
            return;
        // Left where it is, it must not be written over either: a change is refused, while a
        // reader answers from the empty domain.
        if (m_access == Access::Change) {
            m_error = QStringLiteral("The state ") + m_statePath + QStringLiteral(" could not be read (") + reason
                + QStringLiteral(") nor moved aside: ") + *failure;
        } else {
            m_notice = QStringLiteral("The launchd state ") + m_statePath + QStringLiteral(" could not be read (")
                + reason + QStringLiteral(") nor moved aside (") + *failure + QStringLiteral("); the domain reads as empty.");
        }
        return;
    }
}

std::optional<QString> LockedState::moveAside(const QString &reason)
{
    // Milliseconds keep two damaged files of one second apart; the counter covers the rest.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    std::optional<QString> failure = QStringLiteral("every name for it is taken");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString aside = m_statePath + QStringLiteral(".damaged-") + stamp
            + (attempt == 0 ? QString() : QStringLiteral("-") + QString::number(attempt));
        if (Files::itemExists(aside))
            continue;
        failure = Files::moveItem(m_statePath, aside);
        if (!failure) {
            m_notice = QStringLiteral("The launchd state ") + m_statePath + QStringLiteral(" could not be read (")
                + reason + QStringLiteral("); it was moved to ") + aside
                + QStringLiteral(" and the domain starts empty.");
            return std::nullopt;
        }
    }
    return failure;
}

std::optional<QString> LockedState::tooLargeToSave(qint64 size) const
{
    if (size <= m_limit)
        return std::nullopt;
    return QStringLiteral("The launchd state would take ") + QLocale::c().toString(size) + QStringLiteral(" bytes, more than the ")
        + QLocale::c().toString(m_limit) + QStringLiteral(" it can hold. Nothing was changed.");
}

std::optional<QString> LockedState::save() const
{
    if (!m_error.isEmpty())
        return m_error;
    if (m_access != Access::Change)
        return QStringLiteral("The launchd state was opened only to be read.");
    const QByteArray data = m_state.encode();
    if (const auto tooLarge = tooLargeToSave(data.size()))
        return tooLarge;
    // No other save runs while this call holds the exclusive lock, so a file a save leaves beside
    // the state is one whose launchctl was killed in the midst: nothing else would ever remove it.
    Files::removeUnfinishedWrites(QFileInfo(m_statePath).path());
    // A new state file is the user's alone whatever the umask: one that others may write is refused.
    return Files::writeAtomically(m_statePath, data, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<QString> LockedState::checkSave(const LaunchdState &state) const
{
    if (!m_error.isEmpty())
        return m_error;
    const QByteArray data = state.encode();
    if (const auto tooLarge = tooLargeToSave(data.size()))
        return tooLarge;
    return Files::checkWritable(m_statePath, data);
}
