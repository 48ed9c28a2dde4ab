#include "platform/launchctl/LaunchctlTool.h"

#include "launchd/LaunchState.h"
#include "launchd/LaunchctlParse.h"
#include "launchd/Plist.h"
#include "launchd/Shell.h"
#include "launchd/SystemLaunchctl.h"
#include "tasks/TaskError.h"
#include "tasks/TaskService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool processExists(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Every test runs the built stand-in on a state folder of its own.
class LaunchctlStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        qputenv("PELLIMORE_LAUNCHCTL_STATE", QFile::encodeName(stateFolder()));
    }

    void TearDown() override
    {
        // Jobs still running are stopped with their domain.
        for (const QString &label : LaunchctlParse::list(launchctl({u"list"_qs}).output).keys())
            launchctl({u"bootout"_qs, service(label)});
        qunsetenv("PELLIMORE_LAUNCHCTL_STATE");
    }

    QString stateFolder() const { return folder.filePath(u"state"_qs); }
    QString stateFile() const { return stateFolder() + u"/state.json"_qs; }
    QString domain() const { return u"gui/"_qs + QString::number(::getuid()); }
    QString service(const QString &label) const { return domain() + u'/' + label; }

    CommandResult launchctl(const QStringList &arguments) const
    {
        return Shell::run(SystemLaunchctl::toolPath(), arguments, 20);
    }

    // A plist for `label` running /bin/sh with `script`, plus any further keys.
    QString writePlist(const QString &label, const QString &script, PlistDictionary extra = {},
                       const QString &into = {}) const
    {
        PlistDictionary job;
        job.insert(u"Label"_qs, PlistValue(label));
        job.insert(u"ProgramArguments"_qs, PlistValue(PlistArray{PlistValue(u"/bin/sh"_qs), PlistValue(u"-c"_qs), PlistValue(script)}));
        for (const auto &[key, value] : extra.entries())
            job.insert(key, value);
        const QString path = (into.isEmpty() ? folder.path() : into) + u'/' + label + u".plist"_qs;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Plist::toXml(PlistValue(job)));
        return path;
    }

    std::optional<LoadedJob> listed(const QString &label) const
    {
        const auto table = LaunchctlParse::list(launchctl({u"list"_qs}).output);
        const auto found = table.constFind(label);
        return found == table.cend() ? std::nullopt : std::optional<LoadedJob>(*found);
    }

    // Waits until the job has ended and its supervisor has recorded how.
    std::optional<qint64> lastExitOnceEnded(const QString &label) const
    {
        std::optional<LoadedJob> job;
        (void)QTest::qWaitFor([&] {
            job = listed(label);
            return job && !job->pid && job->lastExit;
        }, 10000);
        return job ? job->lastExit : std::nullopt;
    }

    QTemporaryDir folder;
};

TEST_F(LaunchctlStandIn, anEmptyDomainReadsAsEmpty)
{
    EXPECT_EQ(launchctl({u"list"_qs}), (CommandResult{0, u"PID\tStatus\tLabel\n"_qs}));
    const CommandResult system = launchctl({u"print"_qs, u"system"_qs});
    EXPECT_EQ(system.status, 0);
    EXPECT_TRUE(system.output.contains(u"services = {"_qs));
    EXPECT_TRUE(LaunchctlParse::services(system.output).isEmpty());
    for (const QString &target : {domain(), u"system"_qs})
        EXPECT_EQ(launchctl({u"print-disabled"_qs, target}), (CommandResult{0, u"disabled services = {\n}\n"_qs}));
    SystemLaunchctl system_;
    EXPECT_EQ(LaunchState::read(system_, ::getuid()), LaunchState());
}

TEST_F(LaunchctlStandIn, kickstartRunsTheProgramAsThePlistSays)
{
    const QString work = folder.filePath(u"work"_qs);
    ASSERT_TRUE(QDir().mkpath(work));
    PlistDictionary keys;
    keys.insert(u"WorkingDirectory"_qs, PlistValue(work));
    keys.insert(u"StandardOutPath"_qs, PlistValue(folder.filePath(u"out.log"_qs)));
    keys.insert(u"StandardErrorPath"_qs, PlistValue(folder.filePath(u"err.log"_qs)));
    PlistDictionary environment;
    environment.insert(u"GREETING"_qs, PlistValue(u"hello"_qs));
    keys.insert(u"EnvironmentVariables"_qs, PlistValue(environment));
    const QString plist = writePlist(u"local.test.job"_qs, u"echo \"$GREETING\"; pwd; read line; echo \"[$line]\" >&2; exit 3"_qs, keys);

    EXPECT_EQ(launchctl({u"bootstrap"_qs, domain(), plist}), (CommandResult{0, {}}));
    EXPECT_EQ(listed(u"local.test.job"_qs), (LoadedJob{std::nullopt, std::nullopt}));
    const PrintInfo before = LaunchctlParse::printInfo(launchctl({u"print"_qs, service(u"local.test.job"_qs)}).output);
    EXPECT_EQ(before.state, u"not running"_qs);
    EXPECT_EQ(before.runs, 0);
    EXPECT_TRUE(before.neverExited);
    EXPECT_EQ(before.path, plist);

    EXPECT_EQ(launchctl({u"kickstart"_qs, service(u"local.test.job"_qs)}), (CommandResult{0, {}}));
    EXPECT_EQ(lastExitOnceEnded(u"local.test.job"_qs), 3);
    EXPECT_EQ(readFile(folder.filePath(u"out.log"_qs)), "hello\n" + QFile::encodeName(work) + "\n");
    EXPECT_EQ(readFile(folder.filePath(u"err.log"_qs)), "[]\n");
    const PrintInfo after = LaunchctlParse::printInfo(launchctl({u"print"_qs, service(u"local.test.job"_qs)}).output);
    EXPECT_EQ(after.state, u"not running"_qs);
    EXPECT_EQ(after.runs, 1);
    EXPECT_EQ(after.lastExit, 3);
    EXPECT_FALSE(after.neverExited);
    EXPECT_EQ(after.pid, std::nullopt);
}

TEST_F(LaunchctlStandIn, aJobEndedByASignalListsTheNegativeSignal)
{
    const QString plist = writePlist(u"local.test.killed"_qs, u"kill -9 $$"_qs);
    ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), plist}).status, 0);
    ASSERT_EQ(launchctl({u"kickstart"_qs, service(u"local.test.killed"_qs)}).status, 0);
    EXPECT_EQ(lastExitOnceEnded(u"local.test.killed"_qs), -9);
    const QString printed = launchctl({u"print"_qs, service(u"local.test.killed"_qs)}).output;
    EXPECT_TRUE(printed.contains(u"last terminating signal = Killed: 9\n"_qs)) << printed.toStdString();
    EXPECT_EQ(LaunchctlParse::printInfo(printed).lastExit, -9);
}

TEST_F(LaunchctlStandIn, aRunningJobShowsItsProcessUntilBootoutStopsIt)
{
    const QString plist = writePlist(u"local.test.long"_qs, u"exec sleep 60"_qs);
    ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), plist}).status, 0);
    ASSERT_EQ(launchctl({u"kickstart"_qs, service(u"local.test.long"_qs)}).status, 0);
    const std::optional<LoadedJob> running = listed(u"local.test.long"_qs);
    ASSERT_TRUE(running && running->pid);
    EXPECT_TRUE(processExists(*running->pid));
    const PrintInfo info = LaunchctlParse::printInfo(launchctl({u"print"_qs, service(u"local.test.long"_qs)}).output);
    EXPECT_EQ(info.state, u"running"_qs);
    EXPECT_EQ(info.pid, running->pid);

    // A second kickstart leaves the running instance alone.
    EXPECT_EQ(launchctl({u"kickstart"_qs, service(u"local.test.long"_qs)}), (CommandResult{0, {}}));
    EXPECT_EQ(LaunchctlParse::printInfo(launchctl({u"print"_qs, service(u"local.test.long"_qs)}).output).runs, 1);
    EXPECT_EQ(listed(u"local.test.long"_qs), running);

    EXPECT_EQ(launchctl({u"bootout"_qs, service(u"local.test.long"_qs)}), (CommandResult{0, {}}));
    EXPECT_EQ(listed(u"local.test.long"_qs), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processExists(*running->pid); }, 10000));
}

TEST_F(LaunchctlStandIn, bootstrapStartsARunAtLoadJobOnly)
{
    PlistDictionary atLoad;
    atLoad.insert(u"RunAtLoad"_qs, PlistValue::boolean(true));
    const QString marker = folder.filePath(u"ran"_qs);
    const QString starts = writePlist(u"local.test.atload"_qs, u"echo ran >> '%1'"_qs.arg(marker), atLoad);
    const QString waits = writePlist(u"local.test.waits"_qs, u"echo wrong >> '%1'"_qs.arg(marker));
    EXPECT_EQ(launchctl({u"bootstrap"_qs, domain(), starts, waits}), (CommandResult{0, {}}));
    EXPECT_EQ(lastExitOnceEnded(u"local.test.atload"_qs), 0);
    EXPECT_EQ(readFile(marker), "ran\n");
    EXPECT_EQ(listed(u"local.test.waits"_qs), (LoadedJob{std::nullopt, std::nullopt}));
}

TEST_F(LaunchctlStandIn, overridesDecideWhatLoads)
{
    const QString plist = writePlist(u"local.test.toggled"_qs, u"true"_qs);
    EXPECT_EQ(launchctl({u"disable"_qs, service(u"local.test.toggled"_qs)}), (CommandResult{0, {}}));
    EXPECT_EQ(launchctl({u"bootstrap"_qs, domain(), plist}),
              (CommandResult{119, u"Bootstrap failed: 119: Service is disabled\n"_qs}));
    EXPECT_EQ(LaunchctlParse::disabled(launchctl({u"print-disabled"_qs, domain()}).output),
              (QHash<QString, bool>{{u"local.test.toggled"_qs, true}}));

    EXPECT_EQ(launchctl({u"enable"_qs, service(u"local.test.toggled"_qs)}), (CommandResult{0, {}}));
    EXPECT_EQ(launchctl({u"bootstrap"_qs, domain(), plist}).status, 0);
    EXPECT_EQ(LaunchctlParse::disabled(launchctl({u"print-disabled"_qs, domain()}).output),
              (QHash<QString, bool>{{u"local.test.toggled"_qs, false}}));

    // Without an override the plist's own Disabled key keeps it out.
    PlistDictionary off;
    off.insert(u"Disabled"_qs, PlistValue::boolean(true));
    EXPECT_EQ(launchctl({u"bootstrap"_qs, domain(), writePlist(u"local.test.off"_qs, u"true"_qs, off)}).status, 119);
}

TEST_F(LaunchctlStandIn, badInputIsRefusedAndChangesNothing)
{
    const QString loaded = writePlist(u"local.test.loaded"_qs, u"true"_qs);
    ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), loaded}).status, 0);
    ASSERT_EQ(launchctl({u"disable"_qs, service(u"local.test.other"_qs)}).status, 0);
    const QByteArray stateBefore = readFile(stateFile());
    ASSERT_FALSE(stateBefore.isEmpty());

    const QString fresh = writePlist(u"local.test.fresh"_qs, u"true"_qs);
    const QString broken = folder.filePath(u"broken.plist"_qs);
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write("<?xml version=\"1.0\"?><plist><dict><key>Label</key>");
    brokenFile.close();
    PlistDictionary unlabelled;
    unlabelled.insert(u"Program"_qs, PlistValue(u"/bin/true"_qs));
    const QString noLabel = folder.filePath(u"nolabel.plist"_qs);
    QFile noLabelFile(noLabel);
    ASSERT_TRUE(noLabelFile.open(QIODevice::WriteOnly));
    noLabelFile.write(Plist::toXml(PlistValue(unlabelled)));
    noLabelFile.close();
    const QString otherUser = u"gui/"_qs + QString::number(::getuid() + 1);

    struct Case {
        QStringList arguments;
        int status;
        QString errorStart;
    };
    const Case cases[] = {
        {{}, 64, u"Usage: launchctl"_qs},
        {{u"frobnicate"_qs}, 64, u"Unrecognized subcommand: frobnicate\n"_qs},
        {{u"list"_qs, u"extra"_qs}, 64, u"Usage: launchctl list"_qs},
        {{u"kickstart"_qs, domain()}, 64, u"Unrecognized target specifier."_qs},
        {{u"kickstart"_qs, u"nonsense"_qs}, 64, u"Unrecognized target specifier."_qs},
        {{u"kickstart"_qs, service(u"local.test.unknown"_qs)}, 113,
         u"Could not find service \"local.test.unknown\" in domain for user gui: "_qs},
        {{u"print"_qs, service(u"local.test.unknown"_qs)}, 113, u"Could not find service \"local.test.unknown\""_qs},
        {{u"print"_qs, u"system/local.test.loaded"_qs}, 113,
         u"Could not find service \"local.test.loaded\" in domain for system"_qs},
        {{u"bootout"_qs, service(u"local.test.unknown"_qs)}, 113, u"Boot-out failed: 113: Could not find specified service"_qs},
        {{u"bootstrap"_qs, domain(), folder.filePath(u"missing.plist"_qs)}, 2, u"Bootstrap failed: 2: No such file or directory"_qs},
        {{u"bootstrap"_qs, domain(), broken}, 5, u"Bootstrap failed: 5: Input/output error\n"_qs},
        {{u"bootstrap"_qs, domain(), noLabel}, 5, u"Bootstrap failed: 5: Input/output error\n"_qs},
        // The good plist before the broken one is not loaded either.
        {{u"bootstrap"_qs, domain(), fresh, broken}, 5, u"Bootstrap failed: 5: Input/output error\n"_qs},
        {{u"bootstrap"_qs, domain(), loaded}, 37, u"Bootstrap failed: 37: Operation already in progress"_qs},
        {{u"bootstrap"_qs, u"system"_qs, fresh}, 1, u"Bootstrap failed: 1: Operation not permitted"_qs},
        {{u"bootstrap"_qs, otherUser, fresh}, 112, u"Bootstrap failed: 112: Could not find specified domain"_qs},
        {{u"bootout"_qs, u"system/local.test.loaded"_qs}, 1, u"Boot-out failed: 1: Operation not permitted"_qs},
        {{u"enable"_qs, u"system/local.test.loaded"_qs}, 1, u"Not privileged to set domain overrides."_qs},
        {{u"disable"_qs, otherUser + u"/local.test.loaded"_qs}, 112, u"Could not find domain for "_qs + otherUser},
        {{u"kickstart"_qs, u"system/local.test.loaded"_qs}, 1, u"Not privileged to signal service."_qs},
        {{u"print-disabled"_qs, u"user/1"_qs}, 112, u"Could not find domain for user/1"_qs},
    };
    const LaunchctlTool::Context context{stateFolder(), ::getuid(), SystemLaunchctl::toolPath()};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const LaunchctlTool::Reply reply = LaunchctlTool::run(c.arguments, context);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_TRUE(reply.out.isEmpty());
        EXPECT_TRUE(reply.err.startsWith(c.errorStart.toUtf8())) << reply.err.toStdString();
        EXPECT_TRUE(reply.err.endsWith('\n'));
        EXPECT_EQ(readFile(stateFile()), stateBefore);
    }
}

TEST_F(LaunchctlStandIn, aDamagedStateFileReadsAsAnEmptyDomain)
{
    ASSERT_TRUE(QDir().mkpath(stateFolder()));
    QFile state(stateFile());
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write("{\"services\": {\"x\": 5");
    state.close();
    EXPECT_EQ(launchctl({u"list"_qs}), (CommandResult{0, u"PID\tStatus\tLabel\n"_qs}));
}

TEST_F(LaunchctlStandIn, callersAtTheSameTimeLoseNoChange)
{
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    QList<QFuture<CommandResult>> runs;
    for (int i = 0; i < 24; ++i) {
        const QString target = service(u"local.test.parallel-%1"_qs.arg(i));
        runs.append(QtConcurrent::run(&pool, [this, target] { return launchctl({u"disable"_qs, target}); }));
    }
    for (QFuture<CommandResult> &run : runs)
        EXPECT_EQ(run.result().status, 0);
    EXPECT_EQ(LaunchctlParse::disabled(launchctl({u"print-disabled"_qs, domain()}).output).size(), 24);
}

TEST_F(LaunchctlStandIn, aJobThatTurnsItselfOffReachesTheSameState)
{
    // As the run wrapper of a run-once task does at its end, through ZENTROVA_LAUNCHCTL.
    const QString target = service(u"local.test.once"_qs);
    const QString plist = writePlist(u"local.test.once"_qs,
                                     u"\"$ZENTROVA_LAUNCHCTL\" disable %1; \"$ZENTROVA_LAUNCHCTL\" bootout %1; sleep 30"_qs.arg(target));
    ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), plist}).status, 0);
    ASSERT_EQ(launchctl({u"kickstart"_qs, target}).status, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !listed(u"local.test.once"_qs); }, 10000));
    EXPECT_EQ(LaunchctlParse::disabled(launchctl({u"print-disabled"_qs, domain()}).output).value(u"local.test.once"_qs), true);
}

TEST_F(LaunchctlStandIn, theTaskServiceDrivesItThroughSystemLaunchctl)
{
    // The service's own rules for launchctl's answers: "already" loaded is fine, and a job that
    // is not loaded cannot be started.
    SystemLaunchctl system;
    const ZentrovaPaths paths(folder.filePath(u"home"_qs));
    TaskService service(paths, system, ::getuid());
    const QString plist = writePlist(u"local.test.service"_qs, u"exit 0"_qs, {}, paths.launchAgents);
    JobEntry entry;
    entry.path = plist;
    entry.label = u"local.test.service"_qs;
    entry.ownership = Ownership::Mine;
    entry.source = JobSource{QUrl::fromLocalFile(paths.launchAgents), JobSource::Place::User, false};
    try {
        service.runNow(entry);
        ADD_FAILURE() << "started a job that is not loaded";
    } catch (const TaskError &error) {
        EXPECT_EQ(error.description(), u"It isn't loaded. Turn it on first."_qs);
    }
    EXPECT_NO_THROW(service.setEnabled(entry, true));
    EXPECT_NO_THROW(service.setEnabled(entry, true));
    EXPECT_NO_THROW(service.runNow(entry));
    EXPECT_EQ(lastExitOnceEnded(u"local.test.service"_qs), 0);
    EXPECT_EQ(service.state(entry).runs, 1);
    EXPECT_NO_THROW(service.setEnabled(entry, false));
    EXPECT_EQ(LaunchState::read(system, ::getuid()).userDisabled, (QHash<QString, bool>{{u"local.test.service"_qs, true}}));
}

} // namespace
