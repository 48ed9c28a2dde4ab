// The agent with real parts: a task saved by the task service into a temporary home, loaded into
// the launchctl stand-in, started on a wake message through the real run wrapper under /bin/zsh.

#include "PellimoreAgent/Agent.h"

#include "ScopedVariable.h"
#include "TestProcesses.h"

#include "PellimoreAgent/AgentInfo.h"
#include "PellimoreAgent/FakeAgentServices.h"
#include "PellimoreAgent/VirtualClock.h"
#include "launchd/LaunchJob.h"
#include "launchd/LaunchctlParse.h"
#include "launchd/SystemLaunchctl.h"
#include "tasks/HistoryStore.h"
#include "tasks/TaskService.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A temporary home with the task service over the real launchctl stand-in, whose state lives
// beside the home.
class AgentEndToEnd : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // A task that runs `command` on `trigger`.
    static TaskDefinition commandTask(const QString &label, const QString &name, Trigger trigger, const QString &command)
    {
        TaskDefinition task;
        task.label = label;
        task.name = name;
        task.trigger = std::move(trigger);
        task.action = TaskAction::command(command);
        return task;
    }

    QTemporaryDir root;
    const QString home = root.filePath(u"home"_qs);
    // The wrapper's login shell and the stand-in read the home and state folders of the test.
    const ScopedVariable homeVariable{"HOME", QFile::encodeName(home)};
    const ScopedVariable stateVariable{"PELLIMORE_LAUNCHCTL_STATE", QFile::encodeName(root.filePath(u"launchd"_qs))};
    const ZentrovaPaths paths{home};
    SystemLaunchctl launchctl;
    TaskService service{paths, launchctl, ::getuid()};
};

TEST_F(AgentEndToEnd, aWakeRuleRunsTheSavedTaskThroughLaunchctlAndTheWrapper)
{
    const TaskDefinition task = commandTask(u"local.pellimore.on-wake"_qs, u"On wake"_qs, Trigger::onWake(), u"echo woke up"_qs);
    const QString plist = service.save(task, std::nullopt, /*load=*/true);
    ASSERT_TRUE(LaunchctlParse::list(launchctl.run({u"list"_qs}).output).contains(task.label));
    ASSERT_EQ(service.rules().labels(AgentEvent::Wake), QStringList{task.label});

    VirtualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc()));
    FakePowerSource power;
    FakePathMonitor network;
    FakeIdleClock idle;
    Agent agent(paths, AgentServices{clock, power, network, idle, {}, {}, {}});
    ASSERT_TRUE(power.start([&](quint32 type, quintptr argument) { agent.handlePower(type, argument); }));
    agent.start();
    power.send(PowerMessage::systemHasPoweredOn);
    clock.advance(8s);

    QFile log(agent.logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "2024-03-01T12:00:00Z started (1 rule)\n2024-03-01T12:00:08Z wake: local.pellimore.on-wake started\n");

    const HistoryStore history{paths.historyFolder()};
    std::optional<RunRecord> record;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        record = history.latest(task.label);
        return record && record->end;
    }, 20000));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->exitCode, 0);
    EXPECT_EQ(record->output, u"woke up"_qs);

    std::optional<LoadedJob> listed;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto table = LaunchctlParse::list(launchctl.run({u"list"_qs}).output);
        listed = table.contains(task.label) ? std::optional<LoadedJob>(table.value(task.label)) : std::nullopt;
        return listed && listed->lastExit;
    }, 20000));
    EXPECT_EQ(listed, (LoadedJob{std::nullopt, 0}));
    EXPECT_EQ(LaunchctlParse::printInfo(launchctl.run({u"print"_qs, service.serviceTarget(task.label)}).output).path, plist);
    launchctl.run({u"bootout"_qs, service.serviceTarget(task.label)});
}

TEST_F(AgentEndToEnd, aRunOnceTaskTurnsItselfOffThroughTheSameLaunchctl)
{
    // Its command runs once and leaves a helper behind in the job's group. The wrapper's bootout
    // stops the wrapper's own group, helper and all, once the run is recorded.
    const QString runs = root.filePath(u"runs"_qs);
    const QString helper = root.filePath(u"helper"_qs);
    const TaskDefinition task = commandTask(u"local.pellimore.once"_qs, u"Once"_qs, Trigger::once(3, 1, 12, 0),
                                            u"echo once; echo $$ >> '%1'; sleep 60 > /dev/null 2>&1 & echo $! > '%2'"_qs
                                                .arg(runs, helper));
    service.save(task, std::nullopt, /*load=*/true);

    // No daemon fires the calendar here; a kickstart stands in for the date coming round.
    ASSERT_EQ(launchctl.run({u"kickstart"_qs, service.serviceTarget(task.label)}).status, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !LaunchctlParse::list(launchctl.run({u"list"_qs}).output).contains(task.label); },
                                20000));
    const auto disabled = LaunchctlParse::disabled(launchctl.run({u"print-disabled"_qs, service.domain()}).output);
    EXPECT_EQ(disabled.value(task.label), true);
    const QList<RunRecord> records = HistoryStore{paths.historyFolder()}.runs(task.label, 50);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].exitCode, 0);
    EXPECT_EQ(records[0].output, u"once"_qs);

    QFile ran(runs);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll().count('\n'), 1);
    QFile helperFile(helper);
    ASSERT_TRUE(helperFile.open(QIODevice::ReadOnly));
    const pid_t helperPid = pid_t(helperFile.readAll().trimmed().toLongLong());
    ASSERT_GT(helperPid, 1);
    ASSERT_TRUE(records[0].pid);
    const pid_t wrapperPid = pid_t(*records[0].pid);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return TestProcesses::hasEnded(helperPid) && TestProcesses::hasEnded(wrapperPid); }, 10000));
}

// Two agents started at once in the same home: one runs, the other ends at once with status 0,
// saying so on its standard error and in the log, naming the one that runs. The lock ends with its
// process, so a later agent runs again.
TEST_F(AgentEndToEnd, oneAgentPerUser)
{
    const auto startAgent = [] {
        auto agent = std::make_unique<QProcess>();
        agent->setProgram(QStringLiteral(AGENT_PROGRAM));
        agent->start();
        return agent;
    };
    const auto logMessages = [this] {
        QFile log(paths.support + u"/agent.log"_qs);
        QStringList messages;
        if (log.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : log.readAll().split('\n')) {
                if (!line.isEmpty())
                    messages.append(QString::fromUtf8(line.mid(21)));  // after "<time> "
            }
        }
        messages.sort();
        return messages;
    };
    const auto stop = [](QProcess &agent) {
        agent.terminate();  // it has no handler of its own: the signal ends it
        return QTest::qWaitFor([&agent] { return agent.state() == QProcess::NotRunning; }, 20000);
    };

    std::unique_ptr<QProcess> first = startAgent();
    std::unique_ptr<QProcess> second = startAgent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->state() == QProcess::NotRunning || second->state() == QProcess::NotRunning; },
                                20000));
    QProcess &ended = first->state() == QProcess::NotRunning ? *first : *second;
    QProcess &running = &ended == first.get() ? *second : *first;
    const QString refusal = u"not started: another agent is running (pid "_qs + QString::number(running.processId()) + u')';
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(ended.readAllStandardError()), u"PellimoreAgent: "_qs + refusal + u'\n');
    EXPECT_TRUE(QTest::qWaitFor([&] { return logMessages().size() == 2; }, 20000));
    EXPECT_EQ(logMessages(), (QStringList{refusal, u"started (0 rules)"_qs}));
    EXPECT_EQ(running.state(), QProcess::Running);

    ASSERT_TRUE(stop(running));
    std::unique_ptr<QProcess> later = startAgent();
    EXPECT_TRUE(QTest::qWaitFor([&] { return logMessages().count(u"started (0 rules)"_qs) == 2; }, 20000));
    EXPECT_EQ(later->state(), QProcess::Running);
    ASSERT_TRUE(stop(*later));
}

TEST(AgentLoginItem, theBuildPutsTheAgentsPlistBesideTheProgram)
{
    EXPECT_EQ(QFileInfo(QStringLiteral(AGENT_PLIST)).fileName(), AgentInfo::plistName());
    EXPECT_EQ(QFileInfo(QStringLiteral(AGENT_PLIST)).path(), QFileInfo(QStringLiteral(AGENT_PROGRAM)).path());
    const auto loaded = LaunchJob::load(QStringLiteral(AGENT_PLIST));
    const LaunchJob *job = std::get_if<LaunchJob>(&loaded);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->label, u"com.orbex42.Zentrova.agent"_qs);
    EXPECT_TRUE(job->runAtLoad);
    EXPECT_EQ(job->arguments, QStringList{QStringLiteral(AGENT_PROGRAM)});
    EXPECT_TRUE(QFileInfo(job->arguments.value(0)).isExecutable());
}

} // namespace
