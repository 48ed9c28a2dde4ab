#pragma once
/// The background agent: starts the launchd jobs of the rules in "events.json" when the computer
/// wakes, when the network path becomes usable and then stays quiet for 5 seconds, and when the
/// user has been idle long enough, and writes one line per start to "agent.log" in the support
/// folder. It allows every sleep at once. Everything runs on the thread of its scheduler; each
/// start runs launchctl synchronously, with a 20-second limit, so nothing else is handled
/// meanwhile.
///
/// One agent runs per user: the program entry builds the Agent over the system's services, claims
/// the lock "agent.lock" in the support folder for the life of the process (a second agent logs
/// why it does not start and ends), and starts it; it is never torn down. Tests build it over
/// fakes and a virtual clock.
///
/// Example:
///     Agent agent(ZentrovaPaths(QDir::homePath()), {scheduler, power, network, idle});
///     if (agent.claim()) return 0;   // another agent runs; the line is logged
///     power.start([&](quint32 type, quintptr argument) { agent.handlePower(type, argument); });
///     agent.start();
///
/// "agent.log" holds lines "<UTC time, yyyy-MM-ddTHH:mm:ssZ> <message>": "started (1 rule)",
/// "started (<N> rules)", "<event>: <label> started", "<event>: <label> not started (<launchctl's
/// output, trimmed>)", and from an agent that does not start "not started: another agent is
/// running (pid <N>)" or "not started: couldn't lock <path> (<reason>)". Every entry is one line:
/// control, format and separator characters in a message (a label's line feed, the line breaks
/// inside launchctl's output) are written as their codes (Text::visibleControls), and at most
/// 4,000 bytes long: a longer entry is cut, never within a character, and ends with "… (entry cut
/// to 4000 bytes)". A log longer than 256,000 bytes is emptied before the next line, so it never
/// grows past 260,000 bytes, whatever launchctl answers.

#include "launchd/CommandResult.h"
#include "PellimoreAgent/Scheduler.h"
#include "platform/agent_services/IdleClock.h"
#include "platform/agent_services/PathMonitor.h"
#include "platform/agent_services/PowerSource.h"
#include "tasks/AgentEvent.h"
#include "tasks/Debouncer.h"
#include "tasks/EventRules.h"
#include "tasks/IdleTracker.h"
#include "tasks/InstanceLock.h"
#include "tasks/ZentrovaPaths.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// What the agent works with. The last three have the system's values unless a test replaces them.
struct AgentServices {
    using RunCommand = std::function<CommandResult(const QString &path, const QStringList &arguments,
                                                   std::optional<double> timeoutSeconds)>;

    Scheduler &scheduler;
    PowerSource &power;
    PathMonitor &network;
    IdleClock &idle;
    RunCommand runCommand;  ///< Shell::run when empty
    QString launchctl;      ///< SystemLaunchctl::toolPath() when empty
    std::optional<uint> uid; ///< the process's user when absent
};

class Agent final {
public:
    /// Seconds between idle ticks, from the wake message to the wake starts, and of network quiet.
    static constexpr int tickSeconds = 30;
    static constexpr int wakeDelaySeconds = 8;
    static constexpr double networkQuietSeconds = 5.0;
    /// A log longer than this many bytes is emptied before the next line.
    static constexpr qint64 logLimit = 256000;
    /// The most bytes of one entry, its time and line feed included: far more than any message
    /// of launchctl's that the agent logs, and small beside the log.
    static constexpr qsizetype logEntryLimit = 4000;
    /// The limit given to each launchctl kickstart.
    static constexpr double kickstartLimitSeconds = 20;

    /// Starts nothing; the services must outlive the agent.
    Agent(ZentrovaPaths paths, AgentServices services);
    Agent(const Agent &) = delete;
    Agent &operator=(const Agent &) = delete;

    /// Takes the lock that keeps to one agent per user, "agent.lock" in the support folder (creating
    /// the folder), and holds it for the life of the agent; nothing when it is had. Otherwise the
    /// agent must not start, and the reason is logged and given: "not started: another agent is
    /// running (pid <N>)" ("(pid <N>)" left out when the system could not name it), or, when the
    /// lock cannot be taken at all (a link, a pipe or a folder at its path, no room, no right),
    /// "not started: couldn't lock <path> (<reason>)": with no lock it cannot be known that no
    /// other agent runs.
    std::optional<QString> claim();

    /// Reads the rules, logs the start line, starts the network monitor and the 30-second tick
    /// (whose first run comes 30 seconds from now).
    void start();

    /// Reads "events.json" again when its modification time differs from the one last read,
    /// either way; a missing file counts as a time of its own. A missing or damaged file gives no
    /// rules.
    void reloadRulesIfChanged();

    /// Appends "<time> <message>" and a line feed to "agent.log", the message's control, format
    /// and separator characters written as their codes so that it stays one line, the entry cut
    /// to `logEntryLimit` bytes with a note when longer, creating the support folder and the file
    /// as needed; every failure is ignored. Only a regular file is written: a link at the path is
    /// not followed and a pipe is not waited on, and either loses the line.
    void log(const QString &message);

    /// Runs launchctl kickstart "gui/<uid>/<label>" and logs how it went.
    void startJob(const QString &label, AgentEvent event);

    /// Answers a power message: sleep is allowed at once; a power-on starts the wake rules'
    /// jobs 8 seconds later, in file order (every power-on its own run); all else is ignored.
    void handlePower(quint32 type, quintptr argument);

    /// A network path report. The first one after start describes the state, not a change, and
    /// is ignored; an unusable path neither starts nor cancels anything; a usable one is noted and
    /// checked 5.5 seconds later.
    void pathChanged(bool satisfied);

    /// Starts the network rules' jobs when 5 seconds have passed since the latest usable report.
    void checkNetwork();

    /// Starts the idle rules' jobs whose idle time has just been reached.
    void idleTick();

    /// Seconds since the user's last input, from the idle clock.
    double idleSeconds();

    const EventRules &rules() const { return m_rules; }
    QString logPath() const;
    QString lockPath() const;

private:
    void startRules(AgentEvent event);

    const ZentrovaPaths m_paths;
    AgentServices m_services;
    EventRules m_rules;
    /// Modification time of "events.json" in nanoseconds when last read; none for no file.
    std::optional<qint64> m_rulesDate;
    IdleTracker m_idle;
    Debouncer m_network{networkQuietSeconds};
    bool m_sawFirstPath = false;
    std::optional<InstanceLock> m_instance;
};
