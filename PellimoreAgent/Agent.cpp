#include "PellimoreAgent/Agent.h"

#include "launchd/Shell.h"
#include "launchd/SystemLaunchctl.h"
#include "text/Text.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The modification time in nanoseconds, finer than QDateTime, so that two saves within one
// millisecond still count as a change; none when nothing can be read at the path.
std::optional<qint64> modificationTime(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

} // namespace

Agent::Agent(ZentrovaPaths paths, AgentServices services) : m_paths(std::move(paths)), m_services(std::move(services))
{
    if (!m_services.runCommand)
        m_services.runCommand = Shell::run;
    if (m_services.launchctl.isEmpty())
        m_services.launchctl = SystemLaunchctl::toolPath();
    if (!m_services.uid)
        m_services.uid = ::getuid();
}

QString Agent::logPath() const
{
    return m_paths.support + QStringLiteral("/agent.log");
}

QString Agent::lockPath() const
{
    return m_paths.support + QStringLiteral("/agent.lock");
}

std::optional<QString> Agent::claim()
{
    QDir().mkpath(m_paths.support);
    const InstanceLock &lock = m_instance.emplace(lockPath());
    QString message;
    switch (lock.state()) {
    case InstanceLock::State::Held:
        return std::nullopt;
    case InstanceLock::State::HeldElsewhere:
        message = QStringLiteral("not started: another agent is running");
        if (const std::optional<qint64> holder = lock.holder())
            message += QStringLiteral(" (pid ") + QString::number(*holder) + u')';
        break;
    case InstanceLock::State::Failed:
        message = QStringLiteral("not started: ") + lock.error();
        break;
    }
    message = Text::visibleControls(message);
    log(message);
    return message;
}

void Agent::start()
{
    reloadRulesIfChanged();
    const qsizetype count = m_rules.rules.size();
    log(QStringLiteral("started (") + QString::number(count) + (count == 1 ? QStringLiteral(" rule)") : QStringLiteral(" rules)")));
    // Reports are handed on as work items of their own, so a report never runs inside another
    // piece of the agent's work.
    m_services.network.start([this](bool satisfied) { m_services.scheduler.post([this, satisfied] { pathChanged(satisfied); }); });
    m_services.scheduler.repeat(std::chrono::seconds(tickSeconds), [this] { idleTick(); });
}

void Agent::reloadRulesIfChanged()
{
    const QString file = m_paths.eventsFile();
    const std::optional<qint64> date = modificationTime(file);
    if (date == m_rulesDate)
        return;
    m_rulesDate = date;
    m_rules = EventRules::load(file);
}

void Agent::log(const QString &message)
{
    QDir().mkpath(m_paths.support);
    // Labels come from "events.json" and launchctl's output from whatever it ran into: shown as
    // codes, their line feeds cannot split an entry or forge one. Every code unit of the message
    // is at least one byte of the entry, so no more of it than an entry holds is looked at.
    const QStringView shown = QStringView(message).first(std::min(message.size(), logEntryLimit));
    QByteArray line = (m_services.scheduler.now().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))
                       + u' ' + Text::visibleControls(shown))
                          .toUtf8();
    // One entry of launchctl's output must not fill the log on its own (3 MB of it made one line
    // of a log meant to stay near 256 KB).
    if (line.size() + 1 > logEntryLimit) {
        const QByteArray note = (QStringLiteral("… (entry cut to ") + QString::number(logEntryLimit)
                                 + QStringLiteral(" bytes)"))
                                    .toUtf8();
        line.truncate(Text::utf8Boundary(line, logEntryLimit - 1 - note.size()));
        line += note;
    }
    line += '\n';
    // Others can put anything at this path. A link is not followed (a long log would empty the
    // file it points to), nothing is waited on (a pipe would stop the agent before it watches
    // anything), and only a regular file is written; anything else loses the line.
    const int file = ::open(QFile::encodeName(logPath()).constData(),
                            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (file < 0)
        return;
    struct stat status {};
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        // Appending writes at the end of whatever the file holds, an emptied file included.
        [[maybe_unused]] const int emptied = status.st_size > logLimit ? ::ftruncate(file, 0) : 0;
        [[maybe_unused]] const ssize_t written = ::write(file, line.constData(), size_t(line.size()));
    }
    ::close(file);
}

void Agent::startJob(const QString &label, AgentEvent event)
{
    const QString job = QStringLiteral("gui/") + QString::number(*m_services.uid) + u'/' + label;
    const CommandResult result
        = m_services.runCommand(m_services.launchctl, {QStringLiteral("kickstart"), job}, kickstartLimitSeconds);
    QString message = agentEventName(event) + QStringLiteral(": ") + label + u' ';
    if (result.status == 0) {
        message += QStringLiteral("started");
    } else {
        // Not copied whole: no entry holds more of it than this, and log() says it cut.
        const QStringView said = QStringView(result.output).trimmed();
        message += QStringLiteral("not started (");
        message += said.first(std::min(said.size(), logEntryLimit));
        message += u')';
    }
    log(message);
}

void Agent::startRules(AgentEvent event)
{
    reloadRulesIfChanged();
    for (const QString &label : m_rules.labels(event))
        startJob(label, event);
}

void Agent::handlePower(quint32 type, quintptr argument)
{
    switch (type) {
    case PowerMessage::canSystemSleep:
    case PowerMessage::systemWillSleep:
        // The agent never holds up sleep.
        m_services.power.allowPowerChange(argument);
        break;
    case PowerMessage::systemHasPoweredOn:
        m_services.scheduler.postAfter(std::chrono::seconds(wakeDelaySeconds), [this] { startRules(AgentEvent::Wake); });
        break;
    default:
        break;
    }
}

void Agent::pathChanged(bool satisfied)
{
    if (!m_sawFirstPath) {
        m_sawFirstPath = true;
        return;
    }
    if (!satisfied)
        return;
    m_network.note(m_services.scheduler.now());
    // Each report checks on its own; only the check after the last report of a burst finds the
    // quiet time over, so a burst starts the jobs once.
    const auto delay = std::chrono::milliseconds(qint64(networkQuietSeconds * 1000) + 500);
    m_services.scheduler.postAfter(delay, [this] { checkNetwork(); });
}

void Agent::checkNetwork()
{
    if (!m_network.due(m_services.scheduler.now()))
        return;
    startRules(AgentEvent::Network);
}

void Agent::idleTick()
{
    reloadRulesIfChanged();
    const QStringList due = m_idle.due(m_rules.rules, idleSeconds());
    for (const QString &label : due)
        startJob(label, AgentEvent::Idle);
}

double Agent::idleSeconds()
{
    return m_services.idle.idleSeconds();
}
