#include "platform/launchctl/LockedState.h"

#include "platform/launchctl/ProcessIdentity.h"
#include "tasks/Files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

LockedState::LockedState(const QString &folder, std::chrono::milliseconds wait)
    : m_statePath(folder + QStringLiteral("/state.json"))
{
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("Could not create ") + folder;
        return;
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_lock.emplace(folder + QStringLiteral("/state.lock"), wait);
    if (!m_lock->held()) {
        m_error = m_lock->error();
        return;
    }
    const Files::BoundedRead read = Files::readRegularFile(m_statePath, stateLimit);
    using Status = Files::BoundedRead::Status;
    if (read.status == Status::Missing)
        return;
    std::optional<LaunchdState> decoded;
    if (read.status == Status::Read)
        decoded = LaunchdState::decode(read.data);
    if (!decoded) {
        const QString reason = read.status == Status::Read ? QStringLiteral("it is damaged")
            : read.status == Status::TooBig
            ? QStringLiteral("it is larger than ") + QLocale::c().toString(stateLimit) + QStringLiteral(" bytes")
            : read.reason;
        moveAside(reason);
        return;
    }
    m_state = *decoded;
    m_state.forgetProcessesNotOfBoot(ProcessIdentity::bootId());
}

void LockedState::moveAside(const QString &reason)
{
    // Milliseconds keep two damaged files of one second apart; the counter covers the rest.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    std::optional<QString> failure;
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
            return;
        }
    }
    // Left where it is, it must not be written over either: the call is refused.
    m_error = QStringLiteral("The state ") + m_statePath + QStringLiteral(" could not be read (") + reason
        + QStringLiteral(") nor moved aside") + (failure ? QStringLiteral(": ") + *failure : QString());
}

std::optional<QString> LockedState::save() const
{
    if (!m_error.isEmpty())
        return m_error;
    const QByteArray data = m_state.encode();
    if (data.size() > stateLimit) {
        return QStringLiteral("The launchd state would take ") + QLocale::c().toString(qint64(data.size()))
            + QStringLiteral(" bytes, more than the ") + QLocale::c().toString(stateLimit)
            + QStringLiteral(" it can hold. Nothing was changed.");
    }
    return Files::writeAtomically(m_statePath, data);
}
