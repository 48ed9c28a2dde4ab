#include "platform/launchctl/LaunchctlTool.h"

#include "platform/launchctl/FileLock.h"
#include "platform/launchctl/JobStarter.h"
#include "platform/launchctl/JobStopper.h"
#include "platform/launchctl/LockedState.h"
#include "platform/launchctl/ProcessIdentity.h"
#include "platform/launchctl/Stranger.h"

#include "launchd/LaunchState.h"
#include "launchd/LaunchctlParse.h"
#include "launchd/Plist.h"
#include "launchd/Shell.h"
#include "launchd/SystemLaunchctl.h"
#include "tasks/Files.h"
#include "tasks/TaskError.h"
#include "tasks/TaskService.h"
#include "text/Text.h"

#include "Eventually.h"
#include "TestProcesses.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <limits>
#include <ostream>
#include <spawn.h>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

// A failed comparison of `list` rows shows the pid and last exit.
void PrintTo(const LoadedJob &job, std::ostream *out)
{
    *out << "{pid " << (job.pid ? std::to_string(*job.pid) : "-") << ", last exit "
         << (job.lastExit ? std::to_string(*job.lastExit) : "-") << '}';
}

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

// The process id a job wrote to `path`; nothing until it has.
std::optional<qint64> pidIn(const QString &path)
{
    return Text::parseDecimal(QString::fromUtf8(readFile(path).trimmed()));
}

// A job's script that starts a member of its group and exits 3, leaving it behind: it writes its
// own pid to `leaderFile`; the member runs `memberSetup`, then writes its pid to `memberFile` and
// sleeps. The job exits only once the member is set up.
QString leavingAMember(const QString &leaderFile, const QString &memberFile, const QString &memberSetup)
{
    return u"echo $$ > '%1'; sh -c \"%3echo \\$\\$ > '%2'; exec sleep 60\" & while [ ! -s '%2' ]; do sleep 0.05; done; exit 3"_qs
        .arg(leaderFile, memberFile, memberSetup);
}

// A new file is written with the mode a state file may have whatever the umask; a file that
// exists keeps its own.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    return file.open(QIODevice::WriteOnly, mode) && file.write(bytes) == bytes.size();
}

// The arguments for /bin/sh to run `program` with `arguments` under the shell's `ulimit` option
// `limit` ("-f 2": two blocks of file size; "-n 8": eight descriptors).
QStringList underLimit(const QString &limit, const QString &program, const QStringList &arguments)
{
    return QStringList{u"-c"_qs, u"ulimit "_qs + limit + u"; exec \"$0\" \"$@\""_qs, program} + arguments;
}

// Adds to `state` more overrides than a file of two blocks can hold.
void fillPastTwoBlocks(LaunchdState &state)
{
    for (int filler = 0; filler < 300; ++filler)
        state.disabled.insert(u"local.test.filler-%1"_qs.arg(filler), true);
}

// Set in a test run again inside a pid namespace of its own.
constexpr char insidePidNamespace[] = "PELLIMORE_TEST_IN_PID_NAMESPACE";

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

    // The user another user's processes run as, when the tests run as root.
    static constexpr uid_t nobody = 65534;

    QString stateFolder() const { return folder.filePath(u"state"_qs); }
    // Everything in the state's folder, hidden files too, by name.
    QStringList stateFolderEntries() const
    {
        return QDir(stateFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The state's folder as a change makes it: the user's alone.
    void makeStateFolder() const
    {
        ASSERT_TRUE(QDir().mkdir(stateFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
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

    // Loads a job running /bin/sh with `script`, its plist's ExitTimeOut `exitTimeOut` when given.
    void loadJob(const QString &label, const QString &script, std::optional<qint64> exitTimeOut) const
    {
        PlistDictionary keys;
        if (exitTimeOut)
            keys.insert(u"ExitTimeOut"_qs, PlistValue::integer(*exitTimeOut));
        ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), writePlist(label, script, keys)}).status, 0);
    }

    // The stand-in copied where the user nobody may run it, in a folder nobody may enter.
    QString toolForAnyone() const
    {
        const QString tool = folder.filePath(u"launchctl"_qs);
        EXPECT_TRUE(QFile::copy(SystemLaunchctl::toolPath(), tool));
        const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        for (const QString &path : {folder.path(), tool})
            EXPECT_TRUE(QFile::setPermissions(path, mode));
        return tool;
    }

    // Makes the state folder and its state file the user nobody's.
    void giveStateToNobody() const
    {
        for (const QString &path : {stateFolder(), stateFile()})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    }

    // Runs `program` as the user nobody when the tests run as root, else as this user.
    static LaunchctlTool::Reply runAsNobody(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        if (::getuid() == 0) {
            process.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                    ::_exit(126);
            });
        }
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(program, arguments);
        EXPECT_TRUE(finished.wait(20000)) << program.toStdString();
        return LaunchctlTool::Reply{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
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

TEST_F(LaunchctlStandIn, anOutputThatCannotBeOpenedAtOnceGoesNowhereAndTheJobRuns)
{
    // A FIFO nobody reads would hold the start, and with it every later call, for ever; a link
    // at the path is not followed.
    const QString fifo = folder.filePath(u"fifo"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString target = folder.filePath(u"target.txt"_qs);
    ASSERT_TRUE(writeFile(target, "kept\n"));
    const QString link = folder.filePath(u"link.log"_qs);
    ASSERT_TRUE(QFile::link(target, link));
    const QString errors = folder.filePath(u"err.log"_qs);

    for (const QString &out : {fifo, link}) {
        SCOPED_TRACE(out.toStdString());
        ASSERT_TRUE(QFile::remove(errors) || !QFile::exists(errors));
        PlistDictionary keys;
        keys.insert(u"StandardOutPath"_qs, PlistValue(out));
        keys.insert(u"StandardErrorPath"_qs, PlistValue(errors));
        const QString label = u"local.test.output-"_qs + QFileInfo(out).baseName();
        const QString plist = writePlist(label, u"echo out; echo err >&2; exit 4"_qs, keys);
        ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), plist}).status, 0);
        EXPECT_EQ(launchctl({u"kickstart"_qs, service(label)}), (CommandResult{0, {}}));
        EXPECT_EQ(lastExitOnceEnded(label), 4);
        EXPECT_EQ(readFile(errors), "err\n");
    }
    EXPECT_EQ(readFile(target), "kept\n");
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    // With a reader the FIFO is the job's output as any file would be.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    PlistDictionary keys;
    keys.insert(u"StandardOutPath"_qs, PlistValue(fifo));
    const QString plist = writePlist(u"local.test.read-fifo"_qs, u"echo through the fifo"_qs, keys);
    ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), plist}).status, 0);
    EXPECT_EQ(launchctl({u"kickstart"_qs, service(u"local.test.read-fifo"_qs)}), (CommandResult{0, {}}));
    EXPECT_EQ(lastExitOnceEnded(u"local.test.read-fifo"_qs), 0);
    char buffer[64] = {};
    const ssize_t count = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(QByteArray(buffer, int(qMax<ssize_t>(count, 0))), "through the fifo\n");
}

TEST_F(LaunchctlStandIn, noCallWaitsForTheStateLongerThanItsLockWait)
{
    makeStateFolder();
    const QString plist = writePlist(u"local.test.waiting"_qs, u"true"_qs);
    struct Case {
        QString lock;
        QStringList arguments;
    };
    const Case cases[] = {
        {u"state.lock"_qs, {u"list"_qs}},
        {u"state.lock"_qs, {u"disable"_qs, service(u"local.test.waiting"_qs)}},
        {u"state.lock"_qs, {u"print"_qs, domain()}},
        {u"start.lock"_qs, {u"bootstrap"_qs, domain(), plist}},
        {u"start.lock"_qs, {u"kickstart"_qs, service(u"local.test.waiting"_qs)}},
        {u"start.lock"_qs, {u"bootout"_qs, service(u"local.test.waiting"_qs)}},
    };
    LaunchctlTool::Context context{stateFolder(), ::getuid(), SystemLaunchctl::toolPath()};
    context.lockWait = std::chrono::milliseconds(50);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const QString path = stateFolder() + u'/' + c.lock;
        const FileLock held(path, FileLock::Kind::Exclusive, QDeadlineTimer(std::chrono::seconds(5)));
        ASSERT_TRUE(held.held()) << held.error().toStdString();
        const LaunchctlTool::Reply reply = LaunchctlTool::run(c.arguments, context);
        EXPECT_EQ(reply.status, 60);
        EXPECT_TRUE(reply.err.contains(": 60: Operation timed out\nAnother launchctl has held " + path.toUtf8()))
            << reply.err.toStdString();
    }
    EXPECT_EQ(launchctl({u"list"_qs}), (CommandResult{0, u"PID\tStatus\tLabel\n"_qs}));
}

TEST_F(LaunchctlStandIn, aCallWaitsForAllItsLocksWithinOneTimeLimit)
{
    // Another call holds the start lock for most of this call's time and the state's lock all
    // along: what the first wait took is not given again to the second.
    makeStateFolder();
    LaunchctlTool::Context context{stateFolder(), ::getuid(), SystemLaunchctl::toolPath()};
    context.lockWait = std::chrono::seconds(2);
    const FileLock state(stateFolder() + u"/state.lock"_qs, FileLock::Kind::Exclusive, QDeadlineTimer(std::chrono::seconds(5)));
    std::optional<FileLock> start;
    start.emplace(stateFolder() + u"/start.lock"_qs, FileLock::Kind::Exclusive, QDeadlineTimer(std::chrono::seconds(5)));
    ASSERT_TRUE(state.held() && start->held());

    qint64 waited = 0;
    QFuture<LaunchctlTool::Reply> call = QtConcurrent::run([&] {
        QElapsedTimer clock;
        clock.start();
        const LaunchctlTool::Reply reply = LaunchctlTool::run({u"bootout"_qs, service(u"local.test.waiting"_qs)}, context);
        waited = clock.elapsed();
        return reply;
    });
    const QObject scope;
    QTimer::singleShot(context.lockWait * 3 / 4, &scope, [&start] { start.reset(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return call.isFinished(); }, 20000));
    EXPECT_EQ(call.result().status, 60);
    // Past the limit by less than a second: the two waits apart would take 3.5 seconds.
    EXPECT_LT(waited, 3000);
}

TEST_F(LaunchctlStandIn, aStateFileThatCannotBeReadIsMovedAsideNeverWrittenOver)
{
    // The program's limit: 64 MiB, read whole at the exact size and not one byte past it.
    const QByteArray atLimit = "{}" + QByteArray(64 * 1024 * 1024 - 2, ' ');
    struct Case {
        const char *name;
        QByteArray bytes; ///< the file's content; empty for a folder in its place
        bool movedAside;
    };
    const Case cases[] = {
        {"cut short", "{\"services\": {\"local.test.a\": {\"program\": \"/bin/tr", true},
        {"not an object", "[1, 2]", true},
        {"not JSON", QByteArray("\xff\x00\x01garbage", 10), true},
        {"empty", QByteArray(), true},
        {"a folder", {}, true},
        {"at the limit", atLimit, false},
        {"one past the limit", atLimit + ' ', true},
        // Each entry must read as it was written: one that cannot would otherwise be dropped,
        // unseen, by the next change.
        {"a usable label", R"({"disabled": {"local.test.a": true}})", false},
        {"a label with a slash", R"({"disabled": {"local/test.a": true}})", true},
        {"a job's label with a slash", R"({"services": {"local/test.a": {"program": "/bin/true"}}})", true},
        {"services of another type", R"({"services": ["local.test.a"]})", true},
        {"overrides of another type", R"({"disabled": true})", true},
        {"a job that is no object", R"({"services": {"local.test.a": "/bin/true"}})", true},
        {"a job without a program", R"({"services": {"local.test.a": {"arguments": []}}})", true},
        {"an argument that is no text", R"({"services": {"local.test.a": {"arguments": ["/bin/echo", 1]}}})", true},
        {"a pid that is no number", R"({"services": {"local.test.a": {"program": "/bin/true", "pid": "12"}}})", true},
        {"an abandonProcessGroup that is no truth value",
         R"({"services": {"local.test.a": {"program": "/bin/true", "abandonProcessGroup": 1}}})", true},
        {"an override that is no truth value", R"({"disabled": {"local.test.a": 1}})", true},
        // A key given twice would lose the first one's entries: the decoder keeps the last.
        {"a member given twice", R"({"services": {"local.test.a": {"program": "/bin/true"}}, "services" : {}})", true},
        {"a label given twice",
         R"({"services": {"local.test.a": {"program": "/bin/true"}, "local.test.a": {"program": "/bin/false"}}})", true},
        {"a job's member given twice", R"({"services": {"local.test.a": {"program": "/bin/true", "program": "/bin/sh"}}})",
         true},
        {"one key written two ways", R"({"disabled": {"local.test.a": true, "local.test.\u0061": true}})", true},
        {"one key in two objects, and as values",
         R"({"disabled": {"local.test.a": true}, "notes": {"local.test.a": ["disabled", "disabled"]}, "more": "notes"})",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(stateFolder()).removeRecursively());
        makeStateFolder();
        const bool folderInPlace = std::string_view(c.name) == "a folder";
        if (folderInPlace)
            ASSERT_TRUE(QDir().mkpath(stateFile()));
        else
            ASSERT_TRUE(writeFile(stateFile(), c.bytes));

        const CommandResult listed = launchctl({u"list"_qs});
        EXPECT_EQ(listed.status, 0);
        EXPECT_TRUE(listed.output.startsWith(u"PID\tStatus\tLabel\n"_qs)) << listed.output.toStdString();
        EXPECT_EQ(launchctl({u"disable"_qs, service(u"local.test.after"_qs)}).status, 0);
        const QStringList aside = QDir(stateFolder()).entryList({u"state.json.damaged-*"_qs}, QDir::AllEntries | QDir::Hidden);
        if (!c.movedAside) {
            EXPECT_EQ(listed.output, u"PID\tStatus\tLabel\n"_qs);
            EXPECT_TRUE(aside.isEmpty());
            continue;
        }
        ASSERT_EQ(aside.size(), 1);
        const QString kept = stateFolder() + u'/' + aside.first();
        EXPECT_TRUE(listed.output.contains(u"could not be read"_qs) && listed.output.contains(u"moved to "_qs + kept))
            << listed.output.toStdString();
        if (folderInPlace)
            EXPECT_TRUE(QFileInfo(kept).isDir());
        else
            EXPECT_EQ(readFile(kept), c.bytes);
        // The next change starts a new file beside the one kept.
        EXPECT_EQ(LaunchctlParse::disabled(launchctl({u"print-disabled"_qs, domain()}).output),
                  (QHash<QString, bool>{{u"local.test.after"_qs, true}}));
    }
}

TEST_F(LaunchctlStandIn, readingNeedsNoRightToWrite)
{
    // A caller who may read the state but not write it, as on a read-only file system: as root
    // (who may write anything) the program runs as the user nobody, whose state it is made,
    // and the folder's mode keeps its owner from writing. The state is read as a change leaves
    // it, without its lock files, and damaged.
    const bool asRoot = ::getuid() == 0;
    const QString readerDomain = u"gui/"_qs + QString::number(asRoot ? nobody : ::getuid());
    const QString plist = writePlist(u"local.test.kept"_qs, u"true"_qs);
    ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), plist}).status, 0);
    ASSERT_EQ(launchctl({u"disable"_qs, service(u"local.test.off"_qs)}).status, 0);
    if (asRoot)
        giveStateToNobody();
    const QString tool = toolForAnyone();
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::ExeOther;
    const auto setWritable = [&](bool writable) {
        return QFile::setPermissions(stateFolder(), writable ? readable | QFile::WriteOwner : readable);
    };
    const auto restore = qScopeGuard([&] { setWritable(true); });
    ASSERT_TRUE(setWritable(false));

    const auto asReader = [&](const QString &program, const QStringList &arguments) { return runAsNobody(program, arguments); };
    ASSERT_NE(asReader(u"/bin/sh"_qs, {u"-c"_qs, u"echo > \"$PELLIMORE_LAUNCHCTL_STATE/probe\""_qs}).status, 0);

    const QHash<QString, LoadedJob> loaded{{u"local.test.kept"_qs, LoadedJob{}}};
    for (const bool withLocks : {true, false}) {
        SCOPED_TRACE(withLocks ? "as a change leaves it" : "without lock files");
        if (!withLocks) {
            ASSERT_TRUE(setWritable(true));
            ASSERT_TRUE(QFile::remove(stateFolder() + u"/state.lock"_qs) && QFile::remove(stateFolder() + u"/start.lock"_qs));
            ASSERT_TRUE(setWritable(false));
        }
        const QStringList before = stateFolderEntries();
        const QByteArray state = readFile(stateFile());
        const LaunchctlTool::Reply listed = asReader(tool, {u"list"_qs});
        EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
        EXPECT_EQ(LaunchctlParse::list(QString::fromUtf8(listed.out)), loaded);
        const LaunchctlTool::Reply printed = asReader(tool, {u"print"_qs, readerDomain});
        EXPECT_EQ(printed.status, 0) << printed.err.toStdString();
        EXPECT_EQ(LaunchctlParse::services(QString::fromUtf8(printed.out)), loaded);
        const LaunchctlTool::Reply job = asReader(tool, {u"print"_qs, readerDomain + u"/local.test.kept"_qs});
        EXPECT_EQ(job.status, 0) << job.err.toStdString();
        EXPECT_EQ(LaunchctlParse::printInfo(QString::fromUtf8(job.out)).path, plist);
        const LaunchctlTool::Reply overrides = asReader(tool, {u"print-disabled"_qs, readerDomain});
        EXPECT_EQ(overrides.status, 0) << overrides.err.toStdString();
        EXPECT_EQ(LaunchctlParse::disabled(QString::fromUtf8(overrides.out)), (QHash<QString, bool>{{u"local.test.off"_qs, true}}));
        // Changes fail and say why.
        for (const QStringList &change : {QStringList{u"disable"_qs, readerDomain + u"/local.test.new"_qs},
                                          QStringList{u"kickstart"_qs, readerDomain + u"/local.test.kept"_qs},
                                          QStringList{u"bootstrap"_qs, readerDomain, plist}}) {
            const LaunchctlTool::Reply refused = asReader(tool, change);
            EXPECT_EQ(refused.status, 5) << change.join(u' ').toStdString();
            EXPECT_TRUE(refused.err.contains("Permission denied")) << refused.err.toStdString();
        }
        EXPECT_EQ(stateFolderEntries(), before);
        EXPECT_EQ(readFile(stateFile()), state);
    }

    // A damaged state that cannot be moved aside reads as the empty domain, and stays.
    ASSERT_TRUE(setWritable(true));
    ASSERT_TRUE(writeFile(stateFile(), "{\"services\": "));
    ASSERT_TRUE(setWritable(false));
    const LaunchctlTool::Reply damaged = asReader(tool, {u"list"_qs});
    EXPECT_EQ(damaged.status, 0);
    EXPECT_EQ(damaged.out, "PID\tStatus\tLabel\n");
    EXPECT_TRUE(damaged.err.startsWith("The launchd state " + QFile::encodeName(stateFile()) + " could not be read (it is damaged) nor moved aside"))
        << damaged.err.toStdString();
    EXPECT_EQ(readFile(stateFile()), "{\"services\": ");
}

TEST_F(LaunchctlStandIn, aChangeSetsTheModeOnlyOfWhatItMakes)
{
    // A folder of the user's own named for the state, or reached through a link, keeps its mode;
    // the folders a change has to make, and a new state file, are private to the user whatever
    // the umask (a state file others may write would be refused).
    const auto modeOf = [](const QString &path) {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0u;
    };
    const QString readable = folder.filePath(u"readable"_qs);
    const QString linked = folder.filePath(u"linked"_qs);
    const QString link = folder.filePath(u"link"_qs);
    for (const QString &path : {readable, linked}) {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), path == readable ? 0755 : 0750), 0);
    }
    ASSERT_TRUE(QFile::link(linked, link));
    const QString made = folder.filePath(u"made"_qs);
    const QString madeState = made + u"/launchd"_qs;

    struct Case {
        QString stateFolder;
        QString checked;
        mode_t mode;
    };
    const Case cases[] = {
        {readable, readable, 0755},
        {link, linked, 0750},
        {madeState, made, 0700},
        {madeState, madeState, 0700},
    };
    const mode_t umask = ::umask(0);
    const auto restore = qScopeGuard([umask] { ::umask(umask); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stateFolder.toStdString() + " " + c.checked.toStdString());
        const LaunchctlTool::Context context{c.stateFolder, ::getuid(), SystemLaunchctl::toolPath()};
        EXPECT_EQ(LaunchctlTool::run({u"disable"_qs, service(u"local.test.off"_qs)}, context), LaunchctlTool::Reply());
        EXPECT_EQ(modeOf(c.checked), c.mode);
        EXPECT_EQ(modeOf(c.stateFolder + u"/state.json"_qs), 0600u);
        EXPECT_EQ(LaunchctlTool::run({u"enable"_qs, service(u"local.test.off"_qs)}, context), LaunchctlTool::Reply());
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(LaunchctlStandIn, onlyTheUsersOwnStateIsUsed)
{
    // Anyone who may write the state could have a kickstart run any program as the user, or a
    // bootout signal any process group: a folder or state file that someone else owns or may
    // write to is refused by every call, which runs, signals, makes and writes nothing there.
    const bool asRoot = ::geteuid() == 0;
    constexpr uid_t someoneElse = 65534;
    Stranger stranger;
    ASSERT_GT(stranger.pid, 0);
    const QString marker = folder.filePath(u"ran"_qs);
    LaunchdState planted;
    LaunchdService idle;
    idle.label = u"local.test.idle"_qs;
    idle.arguments = QStringList{u"/bin/sh"_qs, u"-c"_qs, u"echo ran >> '%1'"_qs.arg(marker)};
    planted.services.insert(idle.label, idle);
    LaunchdService running = idle;
    running.label = u"local.test.running"_qs;
    running.pid = stranger.pid;
    running.pidStart = ProcessIdentity::startTime(stranger.pid);
    running.pidBoot = ProcessIdentity::bootId();
    planted.services.insert(running.label, running);
    const QByteArray state = planted.encode();
    PlistDictionary atLoad;
    atLoad.insert(u"RunAtLoad"_qs, PlistValue::boolean(true));
    const QString plist = writePlist(u"local.test.fresh"_qs, u"echo ran >> '%1'"_qs.arg(marker), atLoad);
    const QString elsewhere = folder.filePath(u"elsewhere.json"_qs);
    ASSERT_TRUE(writeFile(elsewhere, state));

    struct Case {
        const char *name;
        mode_t folderMode;
        mode_t fileMode;
        uid_t folderOwner; ///< 0 for the user
        uid_t fileOwner;
        bool fileIsLink;
        QString why; ///< empty when the state is used
    };
    const uid_t user = ::geteuid();
    const Case cases[] = {
        {"as a change makes it", 0700, 0600, 0, 0, false, {}},
        {"readable by all", 0755, 0644, 0, 0, false, {}},
        {"a folder anyone may write", 0777, 0600, 0, 0, false, u"others may write to it (mode 0777)"_qs},
        {"a shared folder", 01777, 0600, 0, 0, false, u"others may write to it (mode 1777)"_qs},
        {"a folder its group may write", 0770, 0600, 0, 0, false, u"others may write to it (mode 0770)"_qs},
        {"a state file anyone may write", 0700, 0666, 0, 0, false, u"others may write to its state.json (mode 0666)"_qs},
        {"a state file its group may write", 0700, 0620, 0, 0, false,
         u"others may write to its state.json (mode 0620)"_qs},
        {"a state file that is a link", 0700, 0600, 0, 0, true, u"its state.json is a link"_qs},
        {"another user's folder", 0700, 0600, someoneElse, 0, false,
         u"it belongs to user 65534, not to this user (%1)"_qs.arg(user)},
        {"another user's state file", 0700, 0600, 0, someoneElse, false,
         u"its state.json belongs to user 65534, not to this user (%1)"_qs.arg(user)},
    };
    const LaunchctlTool::Context context{stateFolder(), ::getuid(), SystemLaunchctl::toolPath()};
    const auto forget = qScopeGuard([this] { (void)QDir(stateFolder()).removeRecursively(); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if ((c.folderOwner != 0 || c.fileOwner != 0) && !asRoot)
            continue; // only root can give the files away
        ASSERT_TRUE(QDir(stateFolder()).removeRecursively());
        makeStateFolder();
        if (c.fileIsLink) {
            ASSERT_TRUE(QFile::link(elsewhere, stateFile()));
        } else {
            ASSERT_TRUE(writeFile(stateFile(), state));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(stateFile()).constData(), c.fileMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(stateFolder()).constData(), c.folderMode), 0);
        for (const auto &[path, owner] : {std::pair{stateFile(), c.fileOwner}, std::pair{stateFolder(), c.folderOwner}}) {
            if (owner != 0) {
                ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
            }
        }

        if (c.why.isEmpty()) {
            const LaunchctlTool::Reply listed = LaunchctlTool::run({u"list"_qs}, context);
            EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
            EXPECT_EQ(LaunchctlParse::list(QString::fromUtf8(listed.out)),
                      (QHash<QString, LoadedJob>{{idle.label, LoadedJob{}}, {running.label, LoadedJob{stranger.pid, std::nullopt}}}));
            continue;
        }
        const QStringList before = stateFolderEntries();
        const QStringList calls[] = {
            {u"list"_qs},
            {u"print"_qs, domain()},
            {u"print"_qs, service(idle.label)},
            {u"print-disabled"_qs, domain()},
            {u"disable"_qs, service(idle.label)},
            {u"enable"_qs, service(u"local.test.other"_qs)},
            {u"kickstart"_qs, service(idle.label)},
            {u"bootout"_qs, service(running.label)},
            {u"bootout"_qs, domain(), plist},
            {u"bootstrap"_qs, domain(), plist},
        };
        for (const QStringList &call : calls) {
            SCOPED_TRACE(call.join(u' ').toStdString());
            const LaunchctlTool::Reply reply = LaunchctlTool::run(call, context);
            EXPECT_EQ(reply.status, 5);
            EXPECT_TRUE(reply.out.isEmpty());
            EXPECT_TRUE(reply.err.contains("The launchd state folder " + QFile::encodeName(stateFolder()) + " is not used: "
                                           + c.why.toUtf8() + ". "))
                << reply.err.toStdString();
        }
        EXPECT_EQ(stateFolderEntries(), before);
        EXPECT_EQ(readFile(stateFile()), state);
        EXPECT_TRUE(stranger.stillRunning());
        EXPECT_FALSE(QFile::exists(marker));
    }
}

TEST_F(LaunchctlStandIn, nothingIsSavedThatTheReaderWouldRefuse)
{
    // A job whose environment brings the state to exactly the limit; one byte more is refused.
    // The limit is a small one: the program's own is held at its exact value by reading (see
    // aStateFileThatCannotBeReadIsMovedAsideNeverWrittenOver), and saving keeps to the same one.
    constexpr qint64 limit = 4096;
    LaunchdService big;
    big.label = u"local.test.big"_qs;
    big.plist = u"/big.plist"_qs;
    big.program = u"/bin/true"_qs;
    big.environment.insert(u"FILL"_qs, QString());
    LaunchdState state;
    state.services.insert(big.label, big);
    const qint64 fill = limit - state.encode().size();
    state.services[big.label].environment[u"FILL"_qs] = QString(fill, u'x');
    {
        makeStateFolder();
        LockedState locked(stateFolder(), LockedState::Access::Change, QDeadlineTimer(std::chrono::seconds(10)), limit);
        ASSERT_EQ(locked.error(), QString());
        locked.state() = state;
        EXPECT_EQ(locked.save(), std::nullopt);
    }
    const QByteArray saved = readFile(stateFile());
    EXPECT_EQ(saved.size(), limit);
    {
        LockedState locked(stateFolder(), LockedState::Access::Change, QDeadlineTimer(std::chrono::seconds(10)), limit);
        EXPECT_EQ(locked.notice(), QString());
        EXPECT_EQ(locked.state(), state);
        locked.state().services[big.label].environment[u"FILL"_qs] += u'x';
        const std::optional<QString> refused = locked.save();
        ASSERT_TRUE(refused.has_value());
        EXPECT_TRUE(refused->startsWith(u"The launchd state would take 4097 bytes, more than the 4096"_qs))
            << refused->toStdString();
    }
    EXPECT_EQ(readFile(stateFile()), saved);

    // A bootstrap that would grow it past the limit is refused and loads nothing.
    PlistDictionary atLoad;
    atLoad.insert(u"RunAtLoad"_qs, PlistValue::boolean(true));
    const QString marker = folder.filePath(u"ran"_qs);
    const QString plist = writePlist(u"local.test.more"_qs, u"echo ran > '%1'"_qs.arg(marker), atLoad);
    LaunchctlTool::Context context{stateFolder(), ::getuid(), SystemLaunchctl::toolPath()};
    context.stateLimit = limit;
    const LaunchctlTool::Reply reply = LaunchctlTool::run({u"bootstrap"_qs, domain(), plist}, context);
    EXPECT_EQ(reply.status, 5);
    EXPECT_TRUE(reply.err.startsWith("Bootstrap failed: 5: Input/output error\nThe launchd state would take "))
        << reply.err.toStdString();
    EXPECT_EQ(readFile(stateFile()), saved);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(LaunchctlStandIn, aStateIsAsLargeAsASaveWritesIt)
{
    // At a small limit, as the program's own is held at its exact value by reading.
    LaunchctlTool::Context context{stateFolder(), ::getuid(), SystemLaunchctl::toolPath()};
    makeStateFolder();

    // A compact file that reaches the limit: a change that makes it smaller is saved (a state
    // that took more bytes to save than to read could never be changed again, bootout included).
    LaunchdState state;
    for (int i = 0; i < 40; ++i) {
        LaunchdService job;
        job.label = u"local.test.many-%1"_qs.arg(i);
        job.program = u"/bin/true"_qs;
        job.arguments = QStringList{u"/bin/true"_qs, u"--quietly"_qs};
        job.environment.insert(u"NAME"_qs, u"value"_qs);
        state.services.insert(job.label, job);
    }
    const QByteArray compact = QJsonDocument::fromJson(state.encode()).toJson(QJsonDocument::Compact);
    ASSERT_TRUE(writeFile(stateFile(), compact));
    context.stateLimit = compact.size();
    EXPECT_EQ(LaunchctlTool::run({u"bootout"_qs, service(u"local.test.many-7"_qs)}, context), LaunchctlTool::Reply());
    const LaunchctlTool::Reply listed = LaunchctlTool::run({u"list"_qs}, context);
    EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_EQ(LaunchctlParse::list(QString::fromUtf8(listed.out)).size(), 39);
    EXPECT_LT(QFileInfo(stateFile()).size(), compact.size());
    const auto forget = qScopeGuard([this] { QFile::remove(stateFile()); }); // none of them runs

    // A file that leaves out what a save writes (empty members, the version) takes more bytes to
    // save than to read: it reads when the save fits the limit exactly, and one byte less is too
    // big, though the file itself is smaller still.
    const QByteArray terse = R"({"services":{"local.test.terse":{"program":"/bin/true"}}})";
    const qint64 savedSize = LaunchdState::decode(terse)->encode().size();
    ASSERT_GT(savedSize, terse.size());
    for (const qint64 limit : {savedSize, savedSize - 1}) {
        SCOPED_TRACE(limit);
        ASSERT_TRUE(QDir(stateFolder()).removeRecursively());
        makeStateFolder();
        ASSERT_TRUE(writeFile(stateFile(), terse));
        context.stateLimit = limit;
        const LaunchctlTool::Reply reply = LaunchctlTool::run({u"list"_qs}, context);
        EXPECT_EQ(reply.status, 0);
        const bool fits = limit == savedSize;
        EXPECT_EQ(LaunchctlParse::list(QString::fromUtf8(reply.out)).contains(u"local.test.terse"_qs), fits);
        EXPECT_EQ(reply.err.contains(" could not be read (saved, it would take " + QByteArray::number(savedSize)
                                     + " bytes, more than " + QByteArray::number(limit) + "); it was moved to "),
                  !fits)
            << reply.err.toStdString();
        EXPECT_EQ(QDir(stateFolder()).entryList({u"state.json.damaged-*"_qs}).size(), fits ? 0 : 1);
        EXPECT_EQ(LaunchctlTool::run({u"bootout"_qs, service(u"local.test.terse"_qs)}, context).status, fits ? 0 : 113);
    }
}

TEST_F(LaunchctlStandIn, aSaveRemovesWhatSavesKilledInTheirMidstLeft)
{
    // A launchctl killed while it saves leaves its hidden temporary file; no later save has one of
    // its own there while it holds the lock, so the next save removes them. Reading writes nothing.
    ASSERT_EQ(launchctl({u"disable"_qs, service(u"local.test.off"_qs)}).status, 0);
    const QByteArray state = readFile(stateFile());
    const QStringList leftovers{u".0F8FAD5B-D9CB-469F-A165-70867728950E.saving"_qs,
                                u".1B4E28BA-2FA1-11D2-883F-0016D3CCA427.saving"_qs};
    for (const QString &name : leftovers)
        ASSERT_TRUE(writeFile(stateFolder() + u'/' + name, state.left(state.size() / 2)));
    const QStringList before = stateFolderEntries();
    EXPECT_EQ(launchctl({u"list"_qs}).status, 0);
    EXPECT_EQ(stateFolderEntries(), before);

    EXPECT_EQ(launchctl({u"enable"_qs, service(u"local.test.on"_qs)}), (CommandResult{0, {}}));
    EXPECT_EQ(stateFolderEntries(), (QStringList{u"state.json"_qs, u"state.lock"_qs}));
    EXPECT_EQ(LaunchctlParse::disabled(launchctl({u"print-disabled"_qs, domain()}).output),
              (QHash<QString, bool>{{u"local.test.off"_qs, true}, {u"local.test.on"_qs, false}}));
}

TEST_F(LaunchctlStandIn, aStartThatCannotBeRecordedIsStoppedAndTheCallFails)
{
    // The job's supervisor records its start once the job runs; when it cannot, the job is
    // stopped again and the call says so.
    LaunchctlTool::Context context{stateFolder(), ::getuid(), SystemLaunchctl::toolPath()};
    context.lockWait = std::chrono::seconds(2);
    const auto notRun = [&](const QString &label) {
        const PrintInfo info = LaunchctlParse::printInfo(launchctl({u"print"_qs, service(label)}).output);
        return info.state == u"not running"_qs && info.runs == 0;
    };

    // Another call reads the state until the deadline: kickstart reads beside it, the record
    // waits. The job, which ignores SIGTERM, has run meanwhile, and is stopped all the same.
    const QString pidFile = folder.filePath(u"held.pid"_qs);
    const QString held = writePlist(u"local.test.held"_qs, u"trap '' TERM; echo $$ > '%1'; exec sleep 60"_qs.arg(pidFile));
    ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), held}).status, 0);
    {
        const FileLock reader(stateFolder() + u"/state.lock"_qs, FileLock::Kind::Shared, QDeadlineTimer(std::chrono::seconds(5)));
        ASSERT_TRUE(reader.held()) << reader.error().toStdString();
        const LaunchctlTool::Reply reply = LaunchctlTool::run({u"kickstart"_qs, service(u"local.test.held"_qs)}, context);
        EXPECT_EQ(reply.status, 60);
        EXPECT_TRUE(reply.err.startsWith("Could not start local.test.held: 60: Operation timed out\nAnother launchctl has held "
                                         + QFile::encodeName(stateFolder()) + "/state.lock"))
            << reply.err.toStdString();
        EXPECT_TRUE(reply.err.endsWith(" so it was stopped again.\n")) << reply.err.toStdString();
    }
    const std::optional<qint64> job = pidIn(pidFile);
    ASSERT_TRUE(job.has_value());
    EXPECT_FALSE(processExists(*job));
    EXPECT_TRUE(notRun(u"local.test.held"_qs));

    // The caller's file-size limit, which the supervisor inherits, refuses the record: the state
    // grew past it after the call had made sure the start could be saved. The limit's signal
    // does not end the supervisor: the job is stopped again, and a later start runs one copy.
    const QString label = u"local.test.grown"_qs;
    const QString copies = folder.filePath(u"grown.pids"_qs);
    ASSERT_NO_FATAL_FAILURE(loadJob(label, u"echo $$ >> '%1'; exec sleep 60"_qs.arg(copies), std::nullopt));
    {
        std::optional<FileLock> reader(std::in_place, stateFolder() + u"/state.lock"_qs, FileLock::Kind::Shared,
                                       QDeadlineTimer(std::chrono::seconds(5)));
        ASSERT_TRUE(reader->held()) << reader->error().toStdString();
        QProcess caller;
        caller.start(u"/bin/sh"_qs, underLimit(u"-f 2"_qs, SystemLaunchctl::toolPath(), {u"kickstart"_qs, service(label)}));
        ASSERT_EVENTUALLY_WITHIN(pidIn(copies), 10000);
        std::optional<LaunchdState> grown = LaunchdState::decode(readFile(stateFile()));
        ASSERT_TRUE(grown.has_value());
        fillPastTwoBlocks(*grown);
        ASSERT_EQ(Files::writeAtomically(stateFile(), grown->encode()), std::nullopt);
        reader.reset();
        ASSERT_TRUE(caller.waitForFinished(20000));
        const QByteArray err = caller.readAllStandardError();
        EXPECT_EQ(caller.exitCode(), 5) << err.toStdString();
        EXPECT_TRUE(err.startsWith("Could not start local.test.grown: File too large.")) << err.toStdString();
        EXPECT_TRUE(err.endsWith(" so it was stopped again.\n")) << err.toStdString();
    }
    const std::optional<qint64> first = pidIn(copies);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(TestProcesses::hasEnded(*first));
    EXPECT_TRUE(notRun(label));
    ASSERT_EQ(launchctl({u"kickstart"_qs, service(label)}), (CommandResult{0, {}}));
    const QList<QByteArray> started = readFile(copies).trimmed().split('\n');
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(listed(label), (LoadedJob{started[1].toLongLong(), std::nullopt}));
    EXPECT_EQ(launchctl({u"bootout"_qs, service(label)}), (CommandResult{0, {}}));
    EXPECT_TRUE(TestProcesses::hasEnded(started[1].toLongLong()));
}

TEST_F(LaunchctlStandIn, aChangeWhoseOutcomeCouldNotBeSavedStopsAndStartsNothing)
{
    // A call makes sure the state can take what it will save before it signals or starts
    // anything: a job stopped and still recorded, or a program run whose start the state does
    // not know, could not be taken back.
    const QString runs = folder.filePath(u"runs"_qs);
    ASSERT_TRUE(QDir().mkpath(runs));
    const auto ran = [&](const QString &label) { return pidIn(runs + u'/' + label); };
    const auto script = [&](const QString &label) { return u"echo $$ > '%1/%2'; exec sleep 60"_qs.arg(runs, label); };
    PlistDictionary atLoad;
    atLoad.insert(u"RunAtLoad"_qs, PlistValue::boolean(true));

    // Its limit, at the largest the record of a start can take, and one byte short of it. Each
    // job goes before the state grows, as its supervisor keeps to the limit its start had.
    LaunchctlTool::Context context{stateFolder(), ::getuid(), SystemLaunchctl::toolPath()};
    for (const bool atTheLimit : {false, true}) {
        for (const bool byBootstrap : {false, true}) {
            const QString label = u"local.test.%1-%2"_qs.arg(byBootstrap ? u"bootstrap"_qs : u"kickstart"_qs)
                                      .arg(atTheLimit ? u"fits"_qs : u"short"_qs);
            SCOPED_TRACE(label.toStdString());
            const QString plist = writePlist(label, script(label), byBootstrap ? atLoad : PlistDictionary{});
            if (!byBootstrap) {
                ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), plist}).status, 0);
            }
            const auto job = LaunchJob::load(plist);
            ASSERT_TRUE(std::holds_alternative<LaunchJob>(job));
            std::optional<LaunchdState> now = LaunchdState::decode(readFile(stateFile()));
            ASSERT_TRUE(now.has_value());
            now->services.insert(label, LaunchdService::loaded(std::get<LaunchJob>(job), plist));
            const qint64 largest = JobStarter::withStartsRecorded(*now, {label}).encode().size();
            context.stateLimit = atTheLimit ? largest : largest - 1;
            const LaunchctlTool::Reply reply = LaunchctlTool::run(
                byBootstrap ? QStringList{u"bootstrap"_qs, domain(), plist} : QStringList{u"kickstart"_qs, service(label)},
                context);
            if (atTheLimit) {
                EXPECT_EQ(reply.status, 0) << reply.err.toStdString();
                ASSERT_EVENTUALLY_WITHIN(ran(label), 10000);
                EXPECT_EQ(listed(label), (LoadedJob{ran(label), std::nullopt}));
            } else {
                EXPECT_EQ(reply.status, 5);
                EXPECT_TRUE(reply.err.contains("The launchd state would take " + QLocale::c().toString(largest).toUtf8()))
                    << reply.err.toStdString();
                QTest::qWait(100);
                EXPECT_FALSE(ran(label));
                EXPECT_EQ(listed(label), byBootstrap ? std::nullopt : std::optional<LoadedJob>(LoadedJob{}));
            }
            if (listed(label)) {
                EXPECT_EQ(launchctl({u"bootout"_qs, service(label)}), (CommandResult{0, {}}));
            }
        }
    }

    // Refused by the folder, which takes no new file, or by the file-size limit of the caller,
    // whose jobs run as it. As root, who may write anything, the calls run as the user nobody,
    // whose state it is made, and the folder's mode keeps its owner from writing.
    const bool asRoot = ::getuid() == 0;
    const QString userDomain = u"gui/"_qs + QString::number(asRoot ? nobody : ::getuid());
    const auto target = [&](const QString &label) { return userDomain + u'/' + label; };
    const QString running = writePlist(u"local.test.running"_qs, script(u"local.test.running"_qs));
    const QString loaded = writePlist(u"local.test.loaded"_qs, script(u"local.test.loaded"_qs));
    const QString fresh = writePlist(u"local.test.fresh"_qs, script(u"local.test.fresh"_qs), atLoad);
    ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), running, loaded}).status, 0);
    std::optional<LaunchdState> state = LaunchdState::decode(readFile(stateFile()));
    ASSERT_TRUE(state.has_value());
    fillPastTwoBlocks(*state);
    ASSERT_TRUE(writeFile(stateFile(), state->encode()));
    const QString tool = toolForAnyone();
    if (asRoot) {
        for (const QString &path : {stateFolder(), stateFile(), stateFolder() + u"/state.lock"_qs,
                                    JobStarter::startLockPath(stateFolder()), runs})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0) << path.toStdString();
    }
    const auto setWritable = [&](bool writable) {
        return QFile::setPermissions(stateFolder(), QFile::ReadOwner | QFile::ExeOwner | (writable ? QFile::WriteOwner : QFile::Permissions()));
    };
    const auto restore = qScopeGuard([&] {
        setWritable(true);
        runAsNobody(tool, {u"bootout"_qs, target(u"local.test.running"_qs)});
    });
    ASSERT_EQ(runAsNobody(tool, {u"kickstart"_qs, target(u"local.test.running"_qs)}).status, 0);
    std::optional<qint64> job;
    ASSERT_EVENTUALLY_WITHIN(job = ran(u"local.test.running"_qs), 10000);

    const struct {
        const char *name;
        bool folderTakesNoFile;
        QByteArray why;
    } refusals[] = {
        {"the folder takes no new file", true, "Permission denied"},
        {"the caller's file-size limit", false, "File too large"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(setWritable(!r.folderTakesNoFile));
        const auto call = [&](const QStringList &arguments) {
            if (r.folderTakesNoFile)
                return runAsNobody(tool, arguments);
            return runAsNobody(u"/bin/sh"_qs, underLimit(u"-f 2"_qs, tool, arguments));
        };
        const QStringList before = stateFolderEntries();
        const QByteArray saved = readFile(stateFile());

        const LaunchctlTool::Reply bootout = call({u"bootout"_qs, target(u"local.test.running"_qs)});
        EXPECT_EQ(bootout.status, 5);
        EXPECT_EQ(bootout.err, "Could not save the launchd state: " + r.why + '\n');
        EXPECT_FALSE(TestProcesses::hasEnded(*job));
        EXPECT_EQ(LaunchctlParse::list(QString::fromUtf8(runAsNobody(tool, {u"list"_qs}).out)).value(u"local.test.running"_qs),
                  (LoadedJob{job, std::nullopt}));

        const LaunchctlTool::Reply kickstart = call({u"kickstart"_qs, target(u"local.test.loaded"_qs)});
        EXPECT_EQ(kickstart.status, 5);
        EXPECT_EQ(kickstart.err, "Could not start local.test.loaded: " + r.why
                                     + ". Its start could not be recorded, so it was not started.\n");
        const LaunchctlTool::Reply bootstrap = call({u"bootstrap"_qs, userDomain, fresh});
        EXPECT_EQ(bootstrap.status, 5);
        EXPECT_EQ(bootstrap.err, "Bootstrap failed: 5: Input/output error\n" + r.why + '\n');
        QTest::qWait(100);
        EXPECT_FALSE(ran(u"local.test.loaded"_qs));
        EXPECT_FALSE(ran(u"local.test.fresh"_qs));
        EXPECT_EQ(stateFolderEntries(), before);
        EXPECT_EQ(readFile(stateFile()), saved);
    }
    ASSERT_TRUE(setWritable(true));
    EXPECT_EQ(runAsNobody(tool, {u"bootout"_qs, target(u"local.test.running"_qs)}).status, 0);
    EXPECT_TRUE(TestProcesses::hasEnded(*job));
}

TEST_F(LaunchctlStandIn, aCallNearItsDescriptorLimitRunsOneCopyOrFailsWithNothingRun)
{
    // A caller may leave few descriptors. A state it cannot open is no damaged state: it stays
    // as it is, and the call says why. A start runs one copy, recorded, and never holds the
    // caller's output while the job runs; or it fails, with nothing run. A stop stops and forgets
    // the job, or fails with nothing stopped. The job inherits the limit, under which the shell
    // can redirect nothing: launchctl counts its starts.
    const QString label = u"local.test.near-limit"_qs;
    const auto runs = [&] { return LaunchctlParse::printInfo(launchctl({u"print"_qs, service(label)}).output).runs; };
    ASSERT_NO_FATAL_FAILURE(loadJob(label, u"exec sleep 60"_qs, std::nullopt));
    const QByteArray tooMany = qt_error_string(EMFILE).toUtf8();
    int started = 0;
    int refused = 0;
    for (int limit = 4; limit <= 16; ++limit) {
        SCOPED_TRACE(limit);
        const auto withFewDescriptors = [&](const QStringList &arguments) {
            return Shell::run(u"/bin/sh"_qs, underLimit(u"-n %1"_qs.arg(limit), SystemLaunchctl::toolPath(), arguments), 15);
        };
        const CommandResult read = withFewDescriptors({u"list"_qs});
        // Below what loading the program's libraries takes (beside what the test's runner passes
        // on), launchctl never runs at all.
        if (read.status == 127 && read.output.contains(u"error while loading shared libraries"_qs))
            continue;
        if (read.status == 0) {
            EXPECT_EQ(LaunchctlParse::list(read.output).keys(), QStringList{label});
        } else {
            EXPECT_EQ(read.status, 5);
            EXPECT_TRUE(read.output.contains(QString::fromUtf8(tooMany))) << read.output.toStdString();
        }

        const CommandResult kicked = withFewDescriptors({u"kickstart"_qs, service(label)});
        EXPECT_FALSE(kicked.timedOut) << "the caller's output was held";
        if (kicked.status == 0) {
            ++started;
            const std::optional<LoadedJob> job = listed(label);
            ASSERT_TRUE(job && job->pid);
            EXPECT_EQ(runs(), 1);
            // Its stop, under the same limit, stops and forgets it, or stops nothing and says why.
            const CommandResult bootedOut = withFewDescriptors({u"bootout"_qs, service(label)});
            if (bootedOut.status != 0) {
                EXPECT_EQ(bootedOut.status, 5);
                EXPECT_TRUE(bootedOut.output.contains(QString::fromUtf8(tooMany))) << bootedOut.output.toStdString();
                EXPECT_EQ(listed(label), job);
                EXPECT_EQ(launchctl({u"bootout"_qs, service(label)}), (CommandResult{0, {}}));
            }
            EXPECT_EQ(listed(label), std::nullopt);
            EXPECT_TRUE(TestProcesses::hasEnded(*job->pid));
            ASSERT_NO_FATAL_FAILURE(loadJob(label, u"exec sleep 60"_qs, std::nullopt));
        } else {
            ++refused;
            EXPECT_EQ(kicked.status, 5);
            EXPECT_TRUE(kicked.output.contains(QString::fromUtf8(tooMany))) << kicked.output.toStdString();
            EXPECT_EQ(listed(label), LoadedJob{});
            EXPECT_EQ(runs(), 0);
        }
        EXPECT_TRUE(QDir(stateFolder()).entryList({u"state.json.damaged-*"_qs}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
    // Both ways were seen.
    EXPECT_GT(started, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(LaunchctlStandIn, aSystemThatHidesItsBootIdStillSeesItsJobsRunning)
{
    // Some containers mask the boot id; the boot time tells the boot apart in its place.
    const QString hidden = folder.filePath(u"boot_id"_qs);
    const auto unset = qScopeGuard([] { qunsetenv("PELLIMORE_LAUNCHCTL_BOOT_ID"); });
    const struct {
        const char *name;
        QString bootIdFile;
        QByteArray bytes; ///< written there, unless it is the null device or missing
    } masks[] = {
        {"missing", hidden, {}},
        {"empty", hidden, "\n"},
        {"the null device", u"/dev/null"_qs, {}},
    };
    for (const auto &m : masks) {
        SCOPED_TRACE(m.name);
        QFile::remove(hidden);
        if (!m.bytes.isEmpty()) {
            ASSERT_TRUE(writeFile(hidden, m.bytes));
        }
        qputenv("PELLIMORE_LAUNCHCTL_BOOT_ID", QFile::encodeName(m.bootIdFile));
        const QString label = u"local.test.no-boot-id"_qs;
        const QString copies = folder.filePath(label + u".pids"_qs);
        QFile::remove(copies);
        ASSERT_NO_FATAL_FAILURE(loadJob(label, u"echo $$ >> '%1'; exec sleep 60"_qs.arg(copies), std::nullopt));
        ASSERT_EQ(launchctl({u"kickstart"_qs, service(label)}), (CommandResult{0, {}}));
        ASSERT_EQ(launchctl({u"kickstart"_qs, service(label)}), (CommandResult{0, {}}));
        std::optional<qint64> job;
        ASSERT_EVENTUALLY_WITHIN(job = pidIn(copies), 10000);
        QTest::qWait(100);
        EXPECT_EQ(readFile(copies).count('\n'), 1);
        EXPECT_EQ(listed(label), (LoadedJob{job, std::nullopt}));
        const std::optional<LaunchdState> state = LaunchdState::decode(readFile(stateFile()));
        ASSERT_TRUE(state.has_value());
        EXPECT_TRUE(state->services.value(label).pidBoot.value_or(QString()).startsWith(u"btime "_qs));
        EXPECT_EQ(launchctl({u"bootout"_qs, service(label)}), (CommandResult{0, {}}));
        EXPECT_TRUE(TestProcesses::hasEnded(*job));
    }
}

TEST_F(LaunchctlStandIn, aRecordedPidCountsOnlyWithItsStartTimeAndBoot)
{
    Stranger stranger;
    ASSERT_GT(stranger.pid, 0);
    const std::optional<qint64> start = ProcessIdentity::startTime(stranger.pid);
    ASSERT_TRUE(start.has_value());
    const QString boot = ProcessIdentity::bootId();
    ASSERT_FALSE(boot.isEmpty());

    struct Case {
        QString label;
        std::optional<qint64> pidStart;
        std::optional<QString> pidBoot;
    };
    // The pid is the stranger's in every case; only the last names the stranger itself.
    const Case stale[] = {
        {u"local.test.older-file"_qs, std::nullopt, std::nullopt},
        {u"local.test.pid-reused"_qs, *start + 1, boot},
        {u"local.test.earlier-boot"_qs, start, u"00000000-0000-0000-0000-000000000000"_qs},
    };
    const Case same{u"local.test.same"_qs, start, boot};
    LaunchdState state;
    for (const Case &c : {stale[0], stale[1], stale[2], same}) {
        LaunchdService job;
        job.label = c.label;
        job.plist = folder.filePath(c.label + u".plist"_qs);
        job.arguments = QStringList{u"/bin/sh"_qs, u"-c"_qs, u"echo ran >> '%1'"_qs.arg(folder.filePath(c.label))};
        job.pid = stranger.pid;
        job.pidStart = c.pidStart;
        job.pidBoot = c.pidBoot;
        job.runs = 2;
        state.services.insert(c.label, job);
    }
    makeStateFolder();
    ASSERT_TRUE(writeFile(stateFile(), state.encode()));

    EXPECT_EQ(listed(same.label), (LoadedJob{stranger.pid, std::nullopt}));
    for (const Case &c : stale) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(listed(c.label), (LoadedJob{std::nullopt, std::nullopt}));
        EXPECT_EQ(launchctl({u"kickstart"_qs, service(c.label)}), (CommandResult{0, {}}));
        EXPECT_EQ(lastExitOnceEnded(c.label), 0);
        EXPECT_EQ(readFile(folder.filePath(c.label)), "ran\n");
        EXPECT_EQ(LaunchctlParse::printInfo(launchctl({u"print"_qs, service(c.label)}).output).runs, 3);
        EXPECT_EQ(launchctl({u"bootout"_qs, service(c.label)}), (CommandResult{0, {}}));
        EXPECT_TRUE(stranger.stillRunning());
    }
    // The one recorded with its own start and boot is stopped with its job.
    EXPECT_EQ(launchctl({u"bootout"_qs, service(same.label)}), (CommandResult{0, {}}));
    EXPECT_EQ(stranger.endingSignal(), SIGTERM);
}

TEST_F(LaunchctlStandIn, aRecordedPidRunsOnlyAsTheLeaderOfAGroupOfItsOwn)
{
    // Stopping a job signals its group: a state naming pid 1 (kill(-1) reaches every process) or
    // a process that leads no group must never show such a process as the job's, nor have a
    // bootout signal anything for it.
    // The state goes before the fixture's clean-up could boot anything out.
    const auto forget = qScopeGuard([this] { QFile::remove(stateFile()); });
    const Stranger member(Stranger::Group::Inherited);
    ASSERT_GT(member.pid, 0);
    const QList<std::pair<QString, qint64>> named = {
        {u"local.test.init"_qs, 1},
        {u"local.test.group-member"_qs, member.pid},
    };
    LaunchdState state;
    for (const auto &[label, pid] : named) {
        LaunchdService job;
        job.label = label;
        job.plist = folder.filePath(label + u".plist"_qs);
        job.program = u"/bin/true"_qs;
        job.pid = pid;
        job.pidStart = ProcessIdentity::startTime(pid);
        ASSERT_TRUE(job.pidStart.has_value()) << pid;
        job.pidBoot = ProcessIdentity::bootId();
        state.services.insert(label, job);
    }
    makeStateFolder();
    ASSERT_TRUE(writeFile(stateFile(), state.encode()));

    // Run as a program (the test is its caller) and within this very process.
    const LaunchctlTool::Context context{stateFolder(), ::getuid(), SystemLaunchctl::toolPath()};
    const auto byProgram = LaunchctlParse::list(launchctl({u"list"_qs}).output);
    const auto inProcess = LaunchctlParse::list(QString::fromUtf8(LaunchctlTool::run({u"list"_qs}, context).out));
    for (const QString &label : {u"local.test.init"_qs, u"local.test.group-member"_qs}) {
        SCOPED_TRACE(label.toStdString());
        EXPECT_EQ(byProgram.value(label), LoadedJob{});
        EXPECT_EQ(inProcess.value(label), LoadedJob{});
        const LaunchctlTool::Reply printed = LaunchctlTool::run({u"print"_qs, service(label)}, context);
        EXPECT_EQ(LaunchctlParse::printInfo(QString::fromUtf8(printed.out)).state, u"not running"_qs);
        EXPECT_EQ(launchctl({u"bootout"_qs, service(label)}), (CommandResult{0, {}}));
    }
    EXPECT_TRUE(member.stillRunning());
    EXPECT_TRUE(LaunchctlParse::list(launchctl({u"list"_qs}).output).isEmpty());
}

TEST_F(LaunchctlStandIn, aLabelThatCouldBreakALineIsNeverLoaded)
{
    const QString labels[] = {
        u"local.test.a\n4242\t0\tcom.apple.Finder"_qs,
        u"local.test\tb"_qs,
        u"local.test.\u007f"_qs,
        u"local.test.\u0085"_qs,
        u"local.test/c"_qs,
        u".local.test"_qs,
    };
    int index = 0;
    for (const QString &label : labels) {
        SCOPED_TRACE(label.toStdString());
        PlistDictionary job;
        job.insert(u"Label"_qs, PlistValue(label));
        job.insert(u"Program"_qs, PlistValue(u"/bin/true"_qs));
        const QString plist = folder.filePath(u"label-%1.plist"_qs.arg(++index));
        ASSERT_TRUE(writeFile(plist, Plist::toXml(PlistValue(job))));
        const CommandResult refused = launchctl({u"bootstrap"_qs, domain(), plist});
        EXPECT_EQ(refused.status, 5);
        EXPECT_TRUE(refused.output.startsWith(u"Bootstrap failed: 5: Input/output error\n"_qs + plist + u": Invalid label \""_qs))
            << refused.output.toStdString();
        EXPECT_FALSE(refused.output.trimmed().contains(u'\t'));
        EXPECT_EQ(launchctl({u"kickstart"_qs, service(label)}).status, 64);
        EXPECT_EQ(launchctl({u"disable"_qs, service(label)}).status, 64);
    }
    EXPECT_EQ(launchctl({u"list"_qs}), (CommandResult{0, u"PID\tStatus\tLabel\n"_qs}));
    EXPECT_EQ(launchctl({u"print-disabled"_qs, domain()}), (CommandResult{0, u"disabled services = {\n}\n"_qs}));
}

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
    // Reading made nothing: no folder, no lock file.
    EXPECT_FALSE(Files::itemExists(stateFolder()));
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

TEST_F(LaunchctlStandIn, printShowsEveryRecordedExitAsTheSignalOrCodeItIs)
{
    // Only minus a signal there is names a signal; any other value is shown whole, never cut to
    // an int (-4294967297 is not Hangup) nor negated past the range.
    struct Case {
        qint64 recorded;
        QString line;
    };
    constexpr qint64 intMin = std::numeric_limits<int>::min();
    constexpr qint64 intMax = std::numeric_limits<int>::max();
    const Case cases[] = {
        {0, u"last exit code = 0"_qs},
        {3, u"last exit code = 3"_qs},
        {-1, u"last terminating signal = Hangup: 1"_qs},
        {-9, u"last terminating signal = Killed: 9"_qs},
        {-15, u"last terminating signal = Terminated: 15"_qs},
        {-(NSIG - 1), u"last terminating signal = "_qs + QString::fromLocal8Bit(::strsignal(NSIG - 1)) + u": "_qs
                          + QString::number(NSIG - 1)},
        {-NSIG, u"last exit code = "_qs + QString::number(-NSIG)},
        {-4294967297, u"last exit code = -4294967297"_qs},
        {intMax + 1, u"last exit code = 2147483648"_qs},
        {intMin, u"last exit code = -2147483648"_qs},
        {intMin - 1, u"last exit code = -2147483649"_qs},
        {std::numeric_limits<qint64>::max(), u"last exit code = 9223372036854775807"_qs},
        {std::numeric_limits<qint64>::min(), u"last exit code = -9223372036854775808"_qs},
    };
    LaunchdState state;
    for (const Case &c : cases) {
        LaunchdService job;
        job.label = u"local.test.exit"_qs + QString::number(c.recorded).replace(u'-', u'm');
        job.program = u"/bin/true"_qs;
        job.lastExit = c.recorded;
        state.services.insert(job.label, job);
    }
    makeStateFolder();
    ASSERT_TRUE(writeFile(stateFile(), state.encode()));
    const auto forget = qScopeGuard([this] { QFile::remove(stateFile()); }); // none of them runs
    const LaunchctlTool::Context context{stateFolder(), ::getuid(), SystemLaunchctl::toolPath()};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.recorded);
        const LaunchctlTool::Reply printed
            = LaunchctlTool::run({u"print"_qs, service(u"local.test.exit"_qs + QString::number(c.recorded).replace(u'-', u'm'))}, context);
        ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
        EXPECT_TRUE(printed.out.contains('\t' + c.line.toUtf8() + '\n')) << printed.out.toStdString();
        EXPECT_EQ(LaunchctlParse::printInfo(QString::fromUtf8(printed.out)).lastExit, c.recorded);
    }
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

TEST_F(LaunchctlStandIn, bootoutStopsAJobForSure)
{
    // SIGTERM to the job's group, its grace (the plist's ExitTimeOut when shorter than the
    // default), then SIGKILL: bootout answers once the whole group has gone, so that nothing of
    // the job runs on unseen beside a later start.
    struct Case {
        const char *name;
        QString script; ///< writes its pid and its member's to the files named %1 and %2
        std::optional<qint64> exitTimeOut;
        std::chrono::milliseconds graceTaken; ///< at least this long before the job is gone
    };
    const auto none = std::chrono::milliseconds(0);
    const Case cases[] = {
        {"ends on SIGTERM", u"trap 'exit 0' TERM; echo $$ > '%1'; sleep 60 & echo $! > '%2'; wait"_qs, std::nullopt, none},
        {"ignores SIGTERM", u"trap '' TERM; echo $$ > '%1'; echo $$ > '%2'; exec sleep 60"_qs, 1, std::chrono::seconds(1)},
        {"a member ignores SIGTERM",
         u"(trap '' TERM; exec sleep 60) & echo $! > '%2'; echo $$ > '%1'; trap 'exit 0' TERM; wait"_qs, 1,
         std::chrono::seconds(1)},
        {"ignores SIGTERM, ExitTimeOut longer than the default", u"trap '' TERM; echo $$ > '%1'; echo $$ > '%2'; exec sleep 60"_qs,
         60, JobStopper::defaultGrace},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString label = u"local.test.stopped-%1"_qs.arg(++index);
        const QString leaderFile = folder.filePath(label + u".pid"_qs);
        const QString memberFile = folder.filePath(label + u".member"_qs);
        ASSERT_NO_FATAL_FAILURE(loadJob(label, c.script.arg(leaderFile, memberFile), c.exitTimeOut));
        ASSERT_EQ(launchctl({u"kickstart"_qs, service(label)}).status, 0);
        // Its traps are set once it names its member.
        std::optional<qint64> leader;
        std::optional<qint64> member;
        ASSERT_EVENTUALLY_WITHIN((leader = pidIn(leaderFile)) && (member = pidIn(memberFile)), 10000);
        EXPECT_EQ(listed(label)->pid, leader);

        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(launchctl({u"bootout"_qs, service(label)}), (CommandResult{0, {}}));
        const auto took = std::chrono::milliseconds(clock.elapsed());
        EXPECT_GE(took, c.graceTaken);
        EXPECT_LT(took, std::chrono::seconds(10));
        EXPECT_FALSE(ProcessIdentity::groupRuns(*leader));
        ASSERT_EVENTUALLY(!processExists(*leader) && !processExists(*member));
        EXPECT_EQ(listed(label), std::nullopt);
    }
}

TEST_F(LaunchctlStandIn, aJobThatCannotBeStoppedStaysLoadedAndBootoutFails)
{
    // A job no signal of the user's reaches (as one that took another user's identity): here
    // the user nobody's state records a process of this test, root's, as a job.
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can start a process of another user";
    Stranger stranger;
    ASSERT_GT(stranger.pid, 0);
    LaunchdState state;
    LaunchdService job;
    job.label = u"local.test.stubborn"_qs;
    job.program = u"/bin/true"_qs;
    job.exitTimeOut = 1;
    job.pid = stranger.pid;
    job.pidStart = ProcessIdentity::startTime(stranger.pid);
    job.pidBoot = ProcessIdentity::bootId();
    state.services.insert(job.label, job);
    makeStateFolder();
    ASSERT_TRUE(writeFile(stateFile(), state.encode()));
    giveStateToNobody();
    const auto forget = qScopeGuard([this] { QFile::remove(stateFile()); });
    const QString tool = toolForAnyone();
    const QString target = u"gui/%1/local.test.stubborn"_qs.arg(nobody);

    const LaunchctlTool::Reply reply = runAsNobody(tool, {u"bootout"_qs, target});
    EXPECT_EQ(reply.status, 5);
    EXPECT_EQ(reply.err, "Boot-out failed: 5: Input/output error\nlocal.test.stubborn could not be stopped: its process group "
                             + QByteArray::number(stranger.pid) + " still runs, so it stays loaded.\n");
    EXPECT_TRUE(stranger.stillRunning());
    const LaunchctlTool::Reply listed = runAsNobody(tool, {u"list"_qs});
    EXPECT_EQ(LaunchctlParse::list(QString::fromUtf8(listed.out)),
              (QHash<QString, LoadedJob>{{job.label, LoadedJob{stranger.pid, std::nullopt}}}));
    // It runs, so a kickstart starts no second copy.
    EXPECT_EQ(runAsNobody(tool, {u"kickstart"_qs, target}).status, 0);
    EXPECT_EQ(LaunchctlParse::printInfo(QString::fromUtf8(runAsNobody(tool, {u"print"_qs, target}).out)).runs, 0);
}

TEST_F(LaunchctlStandIn, whatAJobLeavesInItsGroupIsStoppedBeforeItsEndIsRecorded)
{
    // As launchd does when a job's process ends: SIGTERM to what is left of its group, the grace
    // a bootout gives, then SIGKILL. Until its end is recorded the job counts as running, so a
    // kickstart meanwhile starts no second copy; a kickstart after it starts one.
    struct Case {
        const char *name;
        QString memberSetup;
        std::optional<qint64> exitTimeOut;
        bool kickstartMeanwhile;
    };
    const Case cases[] = {
        {"ends on SIGTERM", QString(), std::nullopt, false},
        {"ignores SIGTERM", u"trap '' TERM; "_qs, 1, false},
        {"ignores SIGTERM, kickstarted meanwhile", u"trap '' TERM; "_qs, std::nullopt, true},
    };
    // Members of a run that was not stopped are the test's to end: by group, while still the same.
    struct Member {
        qint64 group = 0;
        qint64 pid = 0;
        std::optional<qint64> start;
    };
    QList<Member> members;
    const auto endMembers = qScopeGuard([&] {
        for (const Member &member : std::as_const(members)) {
            if (ProcessIdentity::startTime(member.pid) == member.start && ::getpgid(pid_t(member.pid)) == pid_t(member.group))
                ::kill(-pid_t(member.group), SIGKILL);
        }
    });
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString label = u"local.test.leaves-%1"_qs.arg(++index);
        const QString leaderFile = folder.filePath(label + u".pid"_qs);
        const QString memberFile = folder.filePath(label + u".member"_qs);
        ASSERT_NO_FATAL_FAILURE(loadJob(label, leavingAMember(leaderFile, memberFile, c.memberSetup), c.exitTimeOut));
        const std::chrono::milliseconds grace = JobStopper::grace(c.exitTimeOut);
        for (qint64 run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            ASSERT_TRUE(!QFile::exists(leaderFile) || QFile::remove(leaderFile));
            ASSERT_TRUE(!QFile::exists(memberFile) || QFile::remove(memberFile));
            // The grace can only have begun after the start: a bound from below that no delay of
            // this test's own can shorten.
            QElapsedTimer sinceStart;
            sinceStart.start();
            ASSERT_EQ(launchctl({u"kickstart"_qs, service(label)}), (CommandResult{0, {}}));
            std::optional<qint64> leader;
            std::optional<qint64> member;
            ASSERT_EVENTUALLY_WITHIN((leader = pidIn(leaderFile)) && (member = pidIn(memberFile)), 10000);
            // The job ends right after its member is set up: a bound from above.
            QElapsedTimer sinceSetUp;
            sinceSetUp.start();
            members.append(Member{*leader, *member, ProcessIdentity::startTime(*member)});
            ASSERT_EQ(::getpgid(pid_t(*member)), pid_t(*leader));

            if (c.kickstartMeanwhile) {
                ASSERT_EVENTUALLY(TestProcesses::hasEnded(*leader));
                EXPECT_EQ(launchctl({u"kickstart"_qs, service(label)}), (CommandResult{0, {}}));
                const PrintInfo info = LaunchctlParse::printInfo(launchctl({u"print"_qs, service(label)}).output);
                EXPECT_EQ(info.state, u"running"_qs);
                EXPECT_EQ(info.pid, leader);
                EXPECT_EQ(info.runs, run);
                ASSERT_LT(std::chrono::milliseconds(sinceSetUp.elapsed()), grace) << "too late to count";
            }

            std::optional<LoadedJob> job;
            ASSERT_EVENTUALLY_WITHIN((job = listed(label)) && !job->pid && job->lastExit, 20000);
            const auto atMost = std::chrono::milliseconds(sinceSetUp.elapsed());
            const auto atLeast = std::chrono::milliseconds(sinceStart.elapsed());
            EXPECT_FALSE(ProcessIdentity::groupRuns(*leader));
            EXPECT_EQ(job->lastExit, 3);
            EXPECT_EQ(LaunchctlParse::printInfo(launchctl({u"print"_qs, service(label)}).output).runs, run);
            if (c.memberSetup.isEmpty())
                EXPECT_LT(atMost, grace);
            else
                EXPECT_GE(atLeast, grace);
        }
    }
}

TEST_F(LaunchctlStandIn, everyShapeOfARunningJobIsStoppedForSure)
{
    // Two shapes a single look at /proc takes for ended: a process whose first thread has ended
    // while another runs on (its stat says zombie), and a member that forks and ends over and
    // over, each time under a pid that the look's listing did not hold. Either is stopped for
    // sure: by a bootout, and when the job's own process ends; SIGKILL after the grace when it
    // ignores SIGTERM. Each writes to a file of its own as it runs, which tells the test it still
    // does without asking /proc.
    const QString probe = QStringLiteral(FIRST_THREAD_PROBE);
    // Writes to %1 and moves every 20 ms.
    const QString mover = u"(trap '' TERM; move() { echo >> '%1'; sleep 0.02; move & exit 0; }; move) & "_qs;
    using std::chrono::milliseconds;
    struct Case {
        const char *name;
        QString script; ///< %1: the file its running part writes to
        bool endsByItself; ///< its own process ends with 3; else it runs until booted out
        std::optional<qint64> exitTimeOut;
        milliseconds graceTaken; ///< a bootout takes at least this long
        bool leaderThreadEnds; ///< its own process is the shape
    };
    const Case cases[] = {
        {"its first thread ended, booted out", u"exec '"_qs + probe + u"' '%1'"_qs, false, std::nullopt, milliseconds(0), true},
        // The job ends only once the shape is in place and has beaten: a member whose running
        // thread had not yet written would be stopped before the test could see it run.
        {"a member's first thread ended",
         u"'"_qs + probe + u"' '%1' & until [ -s '%1' ] && grep -q ') Z ' /proc/$!/stat; do sleep 0.01; done; exit 3"_qs, true,
         std::nullopt, milliseconds(0), false},
        {"a member moves to new pids, booted out", mover + u"exec sleep 60"_qs, false, 1, std::chrono::seconds(1), false},
        {"a member moves to new pids", mover + u"until [ -s '%1' ]; do sleep 0.01; done; exit 3"_qs, true, 1,
         milliseconds(0), false},
        // Its first thread has ended and each of its threads starts the next and ends at once.
        {"a member's threads replace each other",
         u"(trap '' TERM; exec '"_qs + probe + u"' '%1' replace) & "
         u"until [ -s '%1' ] && grep -q ') Z ' /proc/$!/stat; do sleep 0.01; done; exit 3"_qs,
         true, 1, milliseconds(0), false},
        // A member that has ended stays unreaped, its parent having left the group for a session
        // of its own (whose pid it writes to "%1.outsider" for the test to end it), and a mover
        // forks every millisecond beside it.
        {"a member moves beside an ended member nobody reaps",
         u"sh -c 'sh -c \"exit 0\" & echo $$ > \"%1.outsider\"; exec setsid sleep 60' & "
         u"(trap '' TERM; move() { echo >> '%1'; sleep 0.001; move & exit 0; }; move) & "
         u"until [ -s '%1' ] && [ -s '%1.outsider' ]; do sleep 0.01; done; exit 3"_qs,
         true, 1, milliseconds(0), false},
    };
    // Whether what writes to `beat` still runs: a running writer adds to it several times over
    // while this looks.
    const auto stillBeats = [](const QString &beat) {
        const qint64 before = QFileInfo(beat).size();
        QTest::qWait(300);
        return QFileInfo(beat).size() > before;
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString label = u"local.test.shape-%1"_qs.arg(++index);
        const QString beat = folder.filePath(label + u".beat"_qs);
        const QString leaderFile = folder.filePath(label + u".pid"_qs);
        ASSERT_NO_FATAL_FAILURE(loadJob(label, u"echo $$ > '%1'; "_qs.arg(leaderFile) + c.script.arg(beat), c.exitTimeOut));
        ASSERT_EQ(launchctl({u"kickstart"_qs, service(label)}), (CommandResult{0, {}}));
        std::optional<qint64> leader;
        ASSERT_EVENTUALLY_WITHIN((leader = pidIn(leaderFile)) && QFileInfo(beat).size() > 0, 10000);
        // What a mend missed is the test's to end: while it still writes, the group is still the job's.
        const auto endLeftovers = qScopeGuard([&] {
            if (stillBeats(beat))
                ::kill(-pid_t(*leader), SIGKILL);
        });

        // What the job started outside its group is the test's to end.
        const auto endOutsider = qScopeGuard([&] {
            if (const std::optional<qint64> outsider = pidIn(beat + u".outsider"_qs))
                ::kill(pid_t(*outsider), SIGKILL);
        });

        if (c.endsByItself) {
            // Until its end is recorded, the job runs by its own process, ended or not: no list
            // shows it neither running nor ended.
            QElapsedTimer waited;
            waited.start();
            std::optional<LoadedJob> job;
            int unseen = 0;
            while ((job = listed(label)) && !job->lastExit && waited.elapsed() < 20000)
                unseen += job->pid == leader ? 0 : 1;
            EXPECT_EQ(unseen, 0);
            ASSERT_TRUE(job.has_value());
            EXPECT_EQ(*job, (LoadedJob{std::nullopt, 3}));
        } else {
            if (c.leaderThreadEnds) {
                ASSERT_EVENTUALLY(TestProcesses::hasEnded(*leader));
            }
            // It runs: list shows it, and a second kickstart starts no second copy.
            EXPECT_EQ(listed(label), (LoadedJob{leader, std::nullopt}));
            EXPECT_EQ(launchctl({u"kickstart"_qs, service(label)}), (CommandResult{0, {}}));
            EXPECT_EQ(LaunchctlParse::printInfo(launchctl({u"print"_qs, service(label)}).output).runs, 1);
            QElapsedTimer clock;
            clock.start();
            EXPECT_EQ(launchctl({u"bootout"_qs, service(label)}), (CommandResult{0, {}}));
            EXPECT_GE(milliseconds(clock.elapsed()), c.graceTaken);
            EXPECT_EQ(listed(label), std::nullopt);
        }
        EXPECT_FALSE(stillBeats(beat));
    }
}

TEST_F(LaunchctlStandIn, aProcessThatGetsAJobsPidIsNeverTakenForTheJob)
{
    // Once a job's own process is gone, its pid may name a stranger's process, one that leads a
    // group of its own or, as a daemon started by a double fork, a group that lost its leader.
    // Such a process must never be shown, kept running or signalled as the job: when the job's
    // leftovers end by themselves while its supervisor stops them, and when the supervisor is gone
    // (a logout killed it) before the job's own process ended. To give the stranger that very pid,
    // the test runs again in a pid namespace of its own, where it may choose the next pid.
    if (!qEnvironmentVariableIsSet(insidePidNamespace)) {
        const QString unshare = u"/usr/bin/unshare"_qs;
        const QStringList namespaceOfItsOwn{u"--pid"_qs, u"--fork"_qs, u"--mount-proc"_qs, u"/bin/sh"_qs, u"-c"_qs};
        const CommandResult possible
            = Shell::run(unshare, namespaceOfItsOwn + QStringList{u"echo 1 > /proc/sys/kernel/ns_last_pid"_qs}, 20);
        if (possible.status != 0) {
            GTEST_SKIP() << "a pid namespace whose pids the test chooses needs root's right to make one and write its "
                            "/proc/sys/kernel/ns_last_pid: "
                         << possible.output.toStdString();
        }
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        qputenv(insidePidNamespace, "1");
        const auto outside = qScopeGuard([] { qunsetenv(insidePidNamespace); });
        // The namespace's first process is a shell that reaps what ends under it, as init does.
        const CommandResult inside = Shell::run(
            unshare,
            namespaceOfItsOwn
                + QStringList{u"\"$0\" \"$@\" & wait $!"_qs, QCoreApplication::applicationFilePath(),
                              u"--gtest_filter=%1.%2"_qs.arg(QString::fromUtf8(test->test_suite_name()),
                                                            QString::fromUtf8(test->name()))},
            100);
        EXPECT_EQ(inside.status, 0);
        EXPECT_TRUE(inside.output.contains(u"[  PASSED  ] 1 test."_qs)) << inside.output.toStdString();
        return;
    }

    // The next process made gets `pid`, when it is free.
    const auto nextPidIs = [](qint64 pid) {
        const int lastPid = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
        const QByteArray last = QByteArray::number(pid - 1);
        const bool written = lastPid >= 0 && ::write(lastPid, last.constData(), size_t(last.size())) == last.size();
        if (lastPid >= 0)
            ::close(lastPid);
        return written;
    };
    const auto parentOf = [](qint64 pid) -> qint64 {
        const QByteArray stat = readFile(u"/proc/%1/stat"_qs.arg(pid));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 1 ? fields[1].toLongLong() : 0;
    };
    // Waits, without pausing, until the process is gone, its parent having reaped it.
    const auto reaped = [](qint64 pid) {
        QElapsedTimer waited;
        waited.start();
        while (::kill(pid_t(pid), 0) == 0 && waited.elapsed() < 10000)
            std::this_thread::yield();
        return errno == ESRCH;
    };
    const struct {
        const char *name;
        bool supervisorGone;
        int rounds; ///< how often the stranger comes, as it does at a moment of its own
    } cases[] = {
        {"what the job left ends by itself while its supervisor stops it", false, 3},
        {"the supervisor is gone, then the job's own process ends", true, 1},
    };
    int index = 0;
    for (const auto &c : cases) {
        for (int round = 1; round <= c.rounds; ++round) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(round);
            const QString label = u"local.test.pid-%1"_qs.arg(++index);
            const QString leaderFile = folder.filePath(label + u".pid"_qs);
            const QString memberFile = folder.filePath(label + u".member"_qs);
            const QString endFile = folder.filePath(label + u".end"_qs);
            const QString script = c.supervisorGone
                ? u"echo $$ > '%1'; until [ -e '%2' ]; do sleep 0.01; done; exit 0"_qs.arg(leaderFile, endFile)
                : leavingAMember(leaderFile, memberFile, u"trap '' TERM; "_qs);
            ASSERT_NO_FATAL_FAILURE(loadJob(label, script, 1));
            ASSERT_EQ(launchctl({u"kickstart"_qs, service(label)}), (CommandResult{0, {}}));
            std::optional<qint64> leader;
            ASSERT_EVENTUALLY_WITHIN((leader = pidIn(leaderFile)) && (c.supervisorGone || pidIn(memberFile)), 10000);

            if (c.supervisorGone) {
                const qint64 supervisor = parentOf(*leader);
                ASSERT_GT(supervisor, 1);
                ASSERT_EQ(::kill(pid_t(supervisor), SIGKILL), 0);
                ASSERT_EVENTUALLY(parentOf(*leader) == 1);
                ASSERT_TRUE(writeFile(endFile, {}));
                ASSERT_TRUE(reaped(*leader));
            } else {
                // The member, which ignores SIGTERM, ends by itself during its grace.
                ASSERT_EVENTUALLY(TestProcesses::hasEnded(*leader));
                QTest::qWait(200);
                ASSERT_EQ(::kill(pid_t(*pidIn(memberFile)), SIGKILL), 0);
                ASSERT_TRUE(reaped(*pidIn(memberFile)));
            }
            // The stranger: a daemon whose group, led by the job's pid when it is free, keeps a
            // member once its leader has gone.
            const QString daemonFile = folder.filePath(label + u".daemon"_qs);
            ASSERT_TRUE(nextPidIs(*leader));
            Stranger stranger(Stranger::Group::OwnSession, "sleep 600 & echo $! > '" + QFile::encodeName(daemonFile) + "'");
            ASSERT_GT(stranger.pid, 0);
            if (c.supervisorGone) {
                ASSERT_EQ(stranger.pid, *leader);
            }
            ASSERT_EQ(stranger.endingSignal(), 0);
            const std::optional<qint64> daemon = pidIn(daemonFile);
            ASSERT_TRUE(daemon.has_value());
            const std::optional<qint64> daemonStart = ProcessIdentity::startTime(*daemon);
            const auto endDaemon = qScopeGuard([&] {
                if (ProcessIdentity::startTime(*daemon) == daemonStart)
                    ::kill(pid_t(*daemon), SIGKILL);
            });

            if (c.supervisorGone) {
                EXPECT_EQ(listed(label), (LoadedJob{std::nullopt, std::nullopt}));
            } else {
                EXPECT_EQ(lastExitOnceEnded(label), 3);
            }
            // A kickstart starts the job again, and a bootout stops that start alone.
            EXPECT_EQ(launchctl({u"kickstart"_qs, service(label)}), (CommandResult{0, {}}));
            EXPECT_EQ(LaunchctlParse::printInfo(launchctl({u"print"_qs, service(label)}).output).runs, 2);
            EXPECT_EQ(launchctl({u"bootout"_qs, service(label)}), (CommandResult{0, {}}));
            EXPECT_EQ(ProcessIdentity::startTime(*daemon), daemonStart);
        }
    }
}

TEST_F(LaunchctlStandIn, aCallerThatIgnoresSigchldStillHasItsJobWaitedFor)
{
    // A caller passes an ignored SIGCHLD on through exec, to launchctl and the job's supervisor:
    // the supervisor waits for its job all the same, stops what it left in its group, and
    // records how it ended.
    const QString label = u"local.test.no-sigchld"_qs;
    const QString leaderFile = folder.filePath(label + u".pid"_qs);
    const QString memberFile = folder.filePath(label + u".member"_qs);
    ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), writePlist(label, leavingAMember(leaderFile, memberFile, {}))}).status, 0);

    QProcess caller;
    caller.setChildProcessModifier([] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGCHLD, &ignore, nullptr);
    });
    QSignalSpy finished(&caller, &QProcess::finished);
    caller.start(SystemLaunchctl::toolPath(), {u"kickstart"_qs, service(label)});
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(caller.exitCode(), 0) << caller.readAllStandardError().toStdString();
    std::optional<qint64> member;
    ASSERT_EVENTUALLY_WITHIN(pidIn(leaderFile) && (member = pidIn(memberFile)), 10000);
    const std::optional<qint64> memberStart = ProcessIdentity::startTime(*member);
    const auto endMember = qScopeGuard([&] {
        if (ProcessIdentity::startTime(*member) == memberStart)
            ::kill(pid_t(*member), SIGKILL);
    });

    EXPECT_EQ(lastExitOnceEnded(label), 3);
    EXPECT_TRUE(TestProcesses::hasEnded(*member));
}

TEST_F(LaunchctlStandIn, aStartWhoseCallerGoesAwayStillRunsOneCopyToItsRecordedEnd)
{
    // A caller can go away at any step of a start: a Ctrl-C, a time limit, or the stop of the
    // group of a job that ran it in the background and ended. Whatever the step, the job runs as
    // one copy (a kickstart let in by the caller's end starts no second one), a bootout stops all
    // of it, and when it ends its end is recorded and what it left in its group is stopped. A
    // reader holding the state's lock holds a step open.
    enum class Step {
        WaitingForTheState,  ///< killed before the job starts
        StartedNotRecorded,  ///< killed while the job runs and its start waits to be recorded
        RecordedNotReported, ///< stopped before its record, killed after it
        InTheBackground,     ///< run by a job that ends once it has started the job
    };
    enum class End { BootedOut, ByItself };
    const struct {
        const char *name;
        Step step;
    } steps[] = {
        {"before the job starts", Step::WaitingForTheState},
        {"after the job starts, before its record", Step::StartedNotRecorded},
        {"after its record, before its report", Step::RecordedNotReported},
        {"in the background of a job that ends", Step::InTheBackground},
    };
    // The copies and members started, for the test to end whatever happens, while still the same
    // processes: a copy with its group, a member alone.
    struct Started {
        qint64 pid = 0;
        std::optional<qint64> start;
        bool leadsGroup = false;
    };
    QList<Started> started;
    const auto endStarted = qScopeGuard([&] {
        for (const Started &one : std::as_const(started)) {
            if (one.start && ProcessIdentity::startTime(one.pid) == one.start)
                ::kill(one.leadsGroup ? -pid_t(one.pid) : pid_t(one.pid), SIGKILL);
        }
    });
    const QString stateLock = stateFolder() + u"/state.lock"_qs;
    const auto startLockTaken = [&] {
        return !FileLock(JobStarter::startLockPath(stateFolder()), FileLock::Kind::Exclusive, QDeadlineTimer(0)).held();
    };
    // Takes the state's lock as a reader (shared) or a writer would, held until `lock` is reset.
    const auto holdState = [&](std::optional<FileLock> &lock, FileLock::Kind kind) {
        lock.emplace(stateLock, kind, QDeadlineTimer(5000));
        return lock->held();
    };
    const auto kickstartCaller = [&](QProcess &caller, const QString &label) {
        caller.start(SystemLaunchctl::toolPath(), {u"kickstart"_qs, service(label)});
        return caller.waitForStarted(10000);
    };
    const auto killCaller = [](QProcess &caller) {
        ::kill(pid_t(caller.processId()), SIGKILL);
        return caller.waitForFinished(10000);
    };
    int index = 0;
    for (const auto &s : steps) {
        for (const End end : {End::BootedOut, End::ByItself}) {
            SCOPED_TRACE(s.name);
            SCOPED_TRACE(end == End::BootedOut ? "booted out" : "ends by itself");
            const QString label = u"local.test.orphan-%1"_qs.arg(++index);
            const QString pids = folder.filePath(label + u".pids"_qs);
            const QString memberFile = folder.filePath(label + u".member"_qs);
            const QString release = folder.filePath(label + u".release"_qs);
            // Each copy adds its pid; a member that ignores SIGTERM stays in its group.
            ASSERT_NO_FATAL_FAILURE(loadJob(
                label,
                u"echo $$ >> '%1'; sh -c \"trap '' TERM; echo \\$\\$ > '%2'; exec sleep 60\" & "
                u"until [ -e '%3' ]; do sleep 0.01; done; exit 3"_qs.arg(pids, memberFile, release),
                1));

            switch (s.step) {
            case Step::WaitingForTheState: {
                std::optional<FileLock> writer;
                ASSERT_TRUE(holdState(writer, FileLock::Kind::Exclusive)) << writer->error().toStdString();
                QProcess caller;
                ASSERT_TRUE(kickstartCaller(caller, label));
                ASSERT_EVENTUALLY_WITHIN(startLockTaken(), 10000);
                ASSERT_TRUE(killCaller(caller));
                writer.reset();
                EXPECT_FALSE(QFileInfo::exists(pids));
                break;
            }
            case Step::StartedNotRecorded:
            case Step::RecordedNotReported: {
                std::optional<FileLock> reader;
                ASSERT_TRUE(holdState(reader, FileLock::Kind::Shared)) << reader->error().toStdString();
                QProcess caller;
                ASSERT_TRUE(kickstartCaller(caller, label));
                ASSERT_EVENTUALLY_WITHIN(pidIn(pids), 10000);
                if (s.step == Step::StartedNotRecorded) {
                    ASSERT_TRUE(killCaller(caller));
                    // Another kickstart meanwhile may not start the job beside the copy that runs.
                    QProcess second;
                    ASSERT_TRUE(kickstartCaller(second, label));
                    QTest::qWait(500);
                    reader.reset();
                    ASSERT_TRUE(second.waitForFinished(20000));
                    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
                } else {
                    ::kill(pid_t(caller.processId()), SIGSTOP);
                    reader.reset();
                    std::optional<LoadedJob> job;
                    ASSERT_EVENTUALLY_WITHIN((job = listed(label)) && job->pid, 10000);
                    ASSERT_TRUE(killCaller(caller));
                }
                break;
            }
            case Step::InTheBackground: {
                const QString go = folder.filePath(label + u".go"_qs);
                const QString callerFile = folder.filePath(label + u".caller"_qs);
                const QString outer = label + u".outer"_qs;
                ASSERT_NO_FATAL_FAILURE(loadJob(
                    outer,
                    u"until [ -e '%1' ]; do sleep 0.01; done; \"$ZENTROVA_LAUNCHCTL\" kickstart '%2' & echo $! > '%3'; "
                    u"until [ -s '%4' ]; do sleep 0.001; done; exit 0"_qs.arg(go, service(label), callerFile, pids),
                    1));
                ASSERT_EQ(launchctl({u"kickstart"_qs, service(outer)}), (CommandResult{0, {}}));
                std::optional<FileLock> reader;
                ASSERT_TRUE(holdState(reader, FileLock::Kind::Shared)) << reader->error().toStdString();
                ASSERT_TRUE(writeFile(go, {}));
                // The job started, the outer job ended, and its group's stop ended the caller
                // before the start could be recorded.
                std::optional<qint64> caller;
                ASSERT_EVENTUALLY_WITHIN(pidIn(pids) && (caller = pidIn(callerFile)) && TestProcesses::hasEnded(*caller), 10000);
                reader.reset();
                EXPECT_EQ(lastExitOnceEnded(outer), 0);
                break;
            }
            }

            // One copy runs, seen as running, and a kickstart now starts no other.
            ASSERT_EQ(launchctl({u"kickstart"_qs, service(label)}), (CommandResult{0, {}}));
            std::optional<qint64> member;
            ASSERT_EVENTUALLY_WITHIN(QFileInfo(pids).size() > 0 && (member = pidIn(memberFile)), 10000);
            const QList<QByteArray> copies = readFile(pids).trimmed().split('\n');
            for (const QByteArray &copy : copies)
                started.append({copy.toLongLong(), ProcessIdentity::startTime(copy.toLongLong()), true});
            const std::optional<qint64> leader = copies.first().toLongLong();
            const std::optional<qint64> leaderStart = ProcessIdentity::startTime(*leader);
            const std::optional<qint64> memberStart = ProcessIdentity::startTime(*member);
            started.append({*member, memberStart, false});
            EXPECT_EQ(copies.size(), 1);
            EXPECT_EQ(listed(label), (LoadedJob{leader, std::nullopt}));
            EXPECT_EQ(LaunchctlParse::printInfo(launchctl({u"print"_qs, service(label)}).output).runs, 1);

            if (end == End::BootedOut) {
                EXPECT_EQ(launchctl({u"bootout"_qs, service(label)}), (CommandResult{0, {}}));
                EXPECT_EQ(listed(label), std::nullopt);
            } else {
                ASSERT_TRUE(writeFile(release, {}));
                EXPECT_EQ(lastExitOnceEnded(label), 3);
                EXPECT_EQ(launchctl({u"bootout"_qs, service(label)}), (CommandResult{0, {}}));
            }
            // Ended, or its pid taken by another process since.
            const auto endedSince = [](qint64 pid, std::optional<qint64> start) {
                return TestProcesses::hasEnded(pid) || ProcessIdentity::startTime(pid) != start;
            };
            EXPECT_TRUE(endedSince(*leader, leaderStart));
            EXPECT_TRUE(endedSince(*member, memberStart));
        }
    }
}

TEST_F(LaunchctlStandIn, aJobThatAbandonsItsGroupLeavesItRunning)
{
    // With AbandonProcessGroup true, what the job leaves in its group is not stopped.
    const QString label = u"local.test.abandons"_qs;
    const QString leaderFile = folder.filePath(label + u".pid"_qs);
    const QString memberFile = folder.filePath(label + u".member"_qs);
    PlistDictionary keys;
    keys.insert(u"AbandonProcessGroup"_qs, PlistValue::boolean(true));
    const QString plist = writePlist(label, leavingAMember(leaderFile, memberFile, {}), keys);
    ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), plist}).status, 0);
    // Kept with the job, for its supervisor.
    EXPECT_TRUE(LaunchdState::decode(readFile(stateFile())).value_or(LaunchdState()).services.value(label).abandonProcessGroup);

    ASSERT_EQ(launchctl({u"kickstart"_qs, service(label)}).status, 0);
    std::optional<qint64> leader;
    std::optional<qint64> member;
    ASSERT_EVENTUALLY_WITHIN((leader = pidIn(leaderFile)) && (member = pidIn(memberFile)), 10000);
    const std::optional<qint64> memberStart = ProcessIdentity::startTime(*member);
    // The member is the test's to end.
    const auto endMember = qScopeGuard([&] {
        if (ProcessIdentity::startTime(*member) == memberStart && ::getpgid(pid_t(*member)) == pid_t(*leader))
            ::kill(-pid_t(*leader), SIGKILL);
    });
    EXPECT_EQ(lastExitOnceEnded(label), 3);
    EXPECT_TRUE(ProcessIdentity::groupRuns(*leader));
    EXPECT_EQ(ProcessIdentity::startTime(*member), memberStart);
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
    makeStateFolder();
    QFile state(stateFile());
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write("{\"services\": {\"x\": 5");
    state.close();
    const CommandResult listed = launchctl({u"list"_qs});
    EXPECT_EQ(listed.status, 0);
    // The table, then on standard error where the damaged file went.
    EXPECT_TRUE(listed.output.startsWith(u"PID\tStatus\tLabel\nThe launchd state "_qs + stateFile() + u" could not be read"_qs))
        << listed.output.toStdString();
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

TEST_F(LaunchctlStandIn, aJobThatBootsItselfOutIsStoppedLikeAnyOther)
{
    // The launchctl a job runs is in the group its bootout stops: it ends with the job, nothing
    // the job would run after it runs, and the job is forgotten once its group is gone. Each copy
    // counts itself; the count keeps a stand-in that lets copies reload themselves from running
    // away with the machine. The job notes the time it asks for its bootout: the stop is timed from
    // there, as the calls before it take their own time on a busy machine.
    struct Case {
        const char *name;
        QString script; ///< with {target}, {domain}, {plist}, {copies}, {asked} and {after} to fill in
        bool runAtLoad = false;
        bool turnsItselfOff = false; ///< disables itself first, as a run-once task's wrapper does
    };
    const QString counted = u"echo $$ >> '{copies}'; [ $(wc -l < '{copies}') -lt 3 ] || exit 9; "_qs;
    const QString bootout = u"date +%s%3N > '{asked}'; \"$ZENTROVA_LAUNCHCTL\" bootout {target}; "_qs;
    const QString reload = bootout + u"\"$ZENTROVA_LAUNCHCTL\" bootstrap {domain} '{plist}'; "_qs;
    const QString goOn = u"echo $? > '{after}'; exec sleep 60"_qs;
    const Case cases[] = {
        {"turns itself off", counted + u"\"$ZENTROVA_LAUNCHCTL\" disable {target}; "_qs + bootout + goOn,
         false, true},
        {"reloads itself", counted + reload + goOn},
        {"reloads itself, RunAtLoad", counted + reload + goOn, true},
        {"boots itself out and goes on", counted + bootout + goOn},
        {"ignores SIGTERM, boots itself out and goes on",
         u"trap '' TERM; "_qs + counted + bootout + goOn},
    };
    constexpr qint64 exitTimeOut = 1;
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString label = u"local.test.itself-%1"_qs.arg(++index);
        const QString target = service(label);
        const QString plist = folder.filePath(label + u".plist"_qs);
        const QString copies = folder.filePath(label + u".copies"_qs);
        const QString asked = folder.filePath(label + u".asked"_qs);
        const QString after = folder.filePath(label + u".after"_qs);
        PlistDictionary keys;
        keys.insert(u"ExitTimeOut"_qs, PlistValue::integer(exitTimeOut));
        if (c.runAtLoad)
            keys.insert(u"RunAtLoad"_qs, PlistValue::boolean(true));
        QString script = c.script;
        for (const auto &[name, value] : {std::pair{u"{target}"_qs, target}, std::pair{u"{domain}"_qs, domain()},
                                          std::pair{u"{plist}"_qs, plist}, std::pair{u"{copies}"_qs, copies},
                                          std::pair{u"{asked}"_qs, asked}, std::pair{u"{after}"_qs, after}})
            script.replace(name, value);
        ASSERT_EQ(writePlist(label, script, keys), plist);
        ASSERT_EQ(launchctl({u"bootstrap"_qs, domain(), plist}), (CommandResult{0, {}}));
        if (!c.runAtLoad) {
            ASSERT_EQ(launchctl({u"kickstart"_qs, target}), (CommandResult{0, {}}));
        }
        ASSERT_EVENTUALLY_WITHIN(QFileInfo(copies).size() > 0, 10000);
        const qint64 job = readFile(copies).trimmed().split('\n').first().toLongLong();

        // Stopped as any job is: SIGKILL at its ExitTimeOut at the latest, then forgotten.
        ASSERT_EVENTUALLY_WITHIN(TestProcesses::hasEnded(job), 10000);
        const qint64 ended = QDateTime::currentMSecsSinceEpoch();
        const QByteArray askedAt = readFile(asked).trimmed();
        ASSERT_FALSE(askedAt.isEmpty());
        EXPECT_LT(ended - askedAt.toLongLong(), (exitTimeOut + 3) * 1000);
        ASSERT_EVENTUALLY(!listed(label));
        QTest::qWait(200); // for a second copy, had one been started, to count itself
        const QList<QByteArray> started = readFile(copies).trimmed().split('\n');
        EXPECT_EQ(started.size(), 1);
        for (const QByteArray &copy : started)
            EXPECT_TRUE(TestProcesses::hasEnded(copy.toLongLong())) << copy.constData();
        EXPECT_FALSE(ProcessIdentity::groupRuns(job));
        EXPECT_FALSE(QFileInfo::exists(after));
        EXPECT_EQ(launchctl({u"bootout"_qs, target}).status, 113);
        EXPECT_EQ(LaunchctlParse::disabled(launchctl({u"print-disabled"_qs, domain()}).output).value(label, false),
                  c.turnsItselfOff);
    }
}

TEST_F(LaunchctlStandIn, aJobThatAsksAboutItselfSeesItselfRunning)
{
    // A job that makes sure it runs (a kickstart without -k of its own label) starts nothing, and
    // sees its own process in list and print. Each copy counts itself; the count keeps a stand-in
    // that starts copies of it without end from running away with the machine.
    const QString label = u"local.test.self"_qs;
    const QString target = service(label);
    const QString copies = folder.filePath(u"self.copies"_qs);
    const QString seen = folder.filePath(u"self.seen"_qs);
    ASSERT_NO_FATAL_FAILURE(loadJob(
        label,
        u"echo $$ >> '%1'; [ $(wc -l < '%1') -lt 3 ] || exit 9; "
        u"\"$ZENTROVA_LAUNCHCTL\" list > '%3.list'; \"$ZENTROVA_LAUNCHCTL\" print %2 > '%3.print'; "
        u"\"$ZENTROVA_LAUNCHCTL\" kickstart %2; echo $? > '%3'; exec sleep 60"_qs.arg(copies, target, seen),
        std::nullopt));
    ASSERT_EQ(launchctl({u"kickstart"_qs, target}), (CommandResult{0, {}}));
    ASSERT_EVENTUALLY_WITHIN(QFileInfo(seen).size() > 0, 10000);
    QTest::qWait(200); // for a second copy, had one been started, to count itself
    const QList<QByteArray> started = readFile(copies).trimmed().split('\n');
    ASSERT_FALSE(started.isEmpty());
    const qint64 job = started.first().toLongLong();
    EXPECT_EQ(started.size(), 1);

    EXPECT_EQ(readFile(seen), "0\n");
    EXPECT_EQ(LaunchctlParse::list(QString::fromUtf8(readFile(seen + u".list"_qs))).value(label), (LoadedJob{job, std::nullopt}));
    EXPECT_EQ(LaunchctlParse::printInfo(QString::fromUtf8(readFile(seen + u".print"_qs))).pid, job);
    EXPECT_EQ(listed(label), (LoadedJob{job, std::nullopt}));

    EXPECT_EQ(launchctl({u"bootout"_qs, target}), (CommandResult{0, {}}));
    EXPECT_TRUE(TestProcesses::hasEnded(job));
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
