/*
 * Runs the installed wrapper under the real zsh and checks what it leaves behind: exit status,
 * usage text, run records and the calls it makes to other tools. The fixture installs the script
 * into a temporary folder and replaces those tools through environment variables. run() waits for
 * a finished result, while the signal tests start a QProcess themselves and poll the try's output
 * file before sending anything. records() parses the files independently of HistoryStore, which
 * some tests use to check that it reads them the same way. The final tests cover the script's
 * text, its names and install() without running it.
 */
#include "tasks/WrapperScript.h"

#include "TestFiles.h"
#include "tasks/HistoryStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compared as a whole with the wrapper's standard error, so a change to the script's options or
// their order in the usage text has to be repeated here.
const QString usageLine = QStringLiteral(
    "usage: pellimore-run --label <label> [--name <name>] [--once] [--require-ac] [--require-network] "
    "[--require-idle <minutes>] [--between HHMM-HHMM] [--retries <n>] [--retry-delay <seconds>] "
    "-- <program> [arguments...]\n");

QByteArray readAll(const QString &path)
{
    // A missing file and an empty one both give no bytes; tests that need to tell them apart ask
    // QFileInfo::exists.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int modeOf(const QString &path)
{
    struct stat info {};
    // The mask drops the file type but keeps the set-id and sticky bits, so an unexpected special
    // bit would fail a comparison with 0755. A failed stat gives -1, which equals no mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The fields of /proc/<pid>/stat after the command name, which may hold spaces and parentheses:
// state, parent, process group, ...; empty when there is no such process.
QList<QByteArray> procStat(const QString &pid)
{
    const QByteArray stat = readAll(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    // The last parenthesis is the one that closes the name. For "7 (a) b) S 1 7" the split starts
    // after ") " and gives "S", "1", "7", so index 0 is the state and index 2 the process group.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    return nameEnd < 0 ? QList<QByteArray>() : stat.mid(nameEnd + 2).split(' ');
}

// Whether a process runs: an ended one that nobody has reaped yet does not.
bool isRunning(qint64 pid)
{
    const QList<QByteArray> fields = procStat(QString::number(pid));
    // Z marks a zombie and X a dead process. Without this check a killed process would count as
    // running until its parent reaped it.
    return !fields.isEmpty() && fields[0] != "Z" && fields[0] != "X";
}

// The running processes of a process group.
QList<qint64> runningMembers(qint64 group)
{
    QList<qint64> found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        const QList<QByteArray> fields = procStat(pid);
        // A process can end between the listing and this read, which leaves no fields; the size
        // check covers that. isRunning() reads the state again so that zombies of the group are
        // not counted.
        if (fields.size() > 2 && fields[2].toLongLong() == group && isRunning(pid.toLongLong()))
            found.append(pid.toLongLong());
    }
    return found;
}

// One record split into its header lines (before "--- output ---") and its output bytes.
struct Record {
    QString fileName;
    QStringList header;
    QByteArray output;
    // Tells a record with empty output from one whose output section was never written, as both
    // leave `output` empty.
    bool hasOutputLine = false;

    QString value(const QString &key) const
    {
        QString found;
        for (const QString &line : header) {
            // The "=" is part of the match, so asking for "attempt" does not find "attempts=3".
            // When a key is repeated the last line wins.
            if (line.startsWith(key + QLatin1Char('=')))
                found = line.mid(key.size() + 1);
        }
        return found;
    }
    bool has(const QString &key) const
    {
        for (const QString &line : header) {
            if (line.startsWith(key + QLatin1Char('=')))
                return true;
        }
        return false;
    }
};

Record splitRecord(const QString &fileName, const QByteArray &bytes)
{
    Record record;
    record.fileName = fileName;
    // The line feeds on both sides make this match a whole line only. The first match is used, so
    // the same line printed by the command itself stays part of the output.
    const QByteArray marker = "\n--- output ---\n";
    const qsizetype at = bytes.indexOf(marker);
    // Without the marker all bytes are header.
    const QByteArray head = at < 0 ? bytes : bytes.left(at);
    record.header = QString::fromUtf8(head).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (at >= 0) {
        record.hasOutputLine = true;
        record.output = bytes.mid(at + marker.size());
    }
    return record;
}

// 10,002 bytes whose last 4,096 begin with the second byte of an "é".
QByteArray outputEndingInsideACharacter()
{
    QByteArray big = "a";
    // The text is 1 + 5000 * 2 + 1 = 10,002 bytes, so its last 4,096 start at offset 5,906. After
    // the leading "a" the first byte of each pair lies at an odd offset and the second at an even
    // one, so the cut falls in the middle of a pair.
    for (int i = 0; i < 5000; ++i)
        big += "\xc3\xa9";
    big += "z";
    return big;
}

// Runs the installed wrapper with the real /bin/zsh. The tools it asks are fixture scripts in the
// test's folder, and the user's own zsh start-up files are kept out unless a test writes some.
class WrapperRun : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/bin/zsh"))) << "zsh is installed by scripts/setup";
        ASSERT_TRUE(m_dir.isValid());
        m_support = m_dir.filePath(QStringLiteral("support"));
        // The tests run the script as install() writes it, so the placeholders are already filled
        // in and the file lies in a bin folder as the tests expect.
        const auto installed = WrapperScript::install(m_support + QStringLiteral("/bin"), WrapperScript::fileName());
        ASSERT_TRUE(std::holds_alternative<QString>(installed));
        m_wrapper = std::get<QString>(installed);
        // The wrapper is not told about this folder by any option or variable; the tests expect it
        // to use the History folder beside the bin folder it is installed in, unless
        // ZENTROVA_HISTORY is set.
        m_history = m_support + QStringLiteral("/History");
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("zdot"))));

        m_environment = QProcessEnvironment::systemEnvironment();
        // Variables from the shell that started the tests would otherwise redirect the wrapper's
        // tools, clock or history. keys() returns a separate list, so removing entries inside the
        // loop does not disturb it.
        for (const QString &key : m_environment.keys()) {
            if (key.startsWith(QStringLiteral("ZENTROVA_")))
                m_environment.remove(key);
        }
        // zsh reads its user start-up files from ZDOTDIR. The folder is empty here; a test that
        // wants start-up files writes them into it.
        m_environment.insert(QStringLiteral("ZDOTDIR"), m_dir.filePath(QStringLiteral("zdot")));
    }

    // An executable /bin/sh script named `name` in the test folder; gives its path.
    QString tool(const QString &name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(name);
        TestFiles::write(path, "#!/bin/sh\n" + body + "\n");
        ::chmod(QFile::encodeName(path).constData(), 0755);
        return path;
    }

    void setEnvironment(const QString &key, const QString &value) { m_environment.insert(key, value); }

    struct Result {
        // Stays -1 when the wrapper does not run to its end, so no expected exit status can match
        // by accident.
        int status = -1;
        QByteArray out;
        QString err;
    };

    Result run(const QStringList &arguments, const QString &wrapper = QString())
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.setWorkingDirectory(m_dir.path());
        // The script is handed to zsh as a file argument, and the test's options follow it. An
        // empty `wrapper` selects the one installed by SetUp(); another path lets a test run the
        // script under a different name.
        process.start(QStringLiteral("/bin/zsh"), QStringList{wrapper.isEmpty() ? m_wrapper : wrapper} + arguments);
        Result result;
        // The limit of 60 seconds keeps a hung wrapper from blocking the whole suite. It is then
        // killed and waited for, so that no running process is left when the QProcess is
        // destroyed.
        if (!process.waitForStarted() || !process.waitForFinished(60000)) {
            ADD_FAILURE() << "the wrapper did not run to its end";
            process.kill();
            process.waitForFinished();
            return result;
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        result.status = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // What the running try of a label has written so far (its output file hides beside its
    // record); empty while there is none.
    QByteArray runningOutput(const QString &label) const
    {
        // Matches hidden names ending in ".out". Anything other than exactly one such file gives
        // empty bytes, so a caller that polls keeps waiting between tries and before the first one
        // starts.
        const QStringList spools = entries(label).filter(QRegularExpression(QStringLiteral("^\\..*\\.out$")));
        return spools.size() == 1 ? readAll(m_history + QLatin1Char('/') + label + QLatin1Char('/') + spools.first())
                                  : QByteArray();
    }

    // Every entry of a label's history folder, sorted by name.
    QStringList entries(const QString &label) const
    {
        // Hidden entries are included on purpose: output files begin with a dot, and the tests
        // rely on this list to notice one that was left behind.
        return QDir(m_history + QLatin1Char('/') + label)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The label's records in the order of their tries (first try's name has no try number).
    QList<Record> records(const QString &label) const
    {
        QList<Record> found;
        for (const QString &name : entries(label)) {
            if (name.endsWith(QStringLiteral(".run")))
                found.append(splitRecord(name, readAll(m_history + QLatin1Char('/') + label + QLatin1Char('/') + name)));
        }
        // Sorted by the number in the record because a plain name sort could put "100-7-2.run"
        // before "100-7.run". A record without an attempt line counts as 0, which is enough since
        // such a run has a single record.
        std::sort(found.begin(), found.end(), [](const Record &a, const Record &b) {
            return a.value(QStringLiteral("attempt")).toInt() < b.value(QStringLiteral("attempt")).toInt();
        });
        return found;
    }

    QTemporaryDir m_dir;
    QString m_support;
    QString m_wrapper;
    QString m_history;
    QProcessEnvironment m_environment;
};

TEST_F(WrapperRun, badCommandLinesExit64AndWriteNothing)
{
    const QString marker = m_dir.filePath(QStringLiteral("ran"));
    // The command creates the marker file, so its absence proves that nothing was started.
    const QStringList command{QStringLiteral("--"), QStringLiteral("/usr/bin/touch"), marker};
    struct Case {
        const char *why;
        QStringList options;
        bool withCommand;
    };
    // The rows probe just outside each accepted range: idle minutes 1 to 1440, retries 0 to 10, a
    // delay of up to 86400 seconds, and window times with hours below 24 and minutes below 60.
    // Others are numbers only to a shell, such as "1+1" and "10#5", which have to be refused as
    // text before any arithmetic sees them.
    const Case cases[] = {
        {"no label", {}, true},
        {"empty label", {"--label", ""}, true},
        {"label with a slash", {"--label", "a/b"}, true},
        {"label of ..", {"--label", ".."}, true},
        {"hidden label", {"--label", ".hidden"}, true},
        // A line break would forge a header line ("skipped=") or hide the run ("--- output ---").
        {"label with a line feed", {"--label", "x\nskipped=forged"}, true},
        {"label with a carriage return", {"--label", "y\r--- output ---"}, true},
        {"label with a tab", {"--label", "a\tb"}, true},
        {"label with DEL", {"--label", "a\x7f" "b"}, true},
        {"label with a C1 control", {"--label", QString::fromUtf8("a\xc2\x85" "b")}, true},
        {"no command", {"--label", "job"}, false},
        {"nothing after --", {"--label", "job", "--"}, false},
        {"value missing at the end", {"--label", "job", "--name"}, false},
        {"idle 0", {"--label", "job", "--require-idle", "0"}, true},
        {"idle 1441", {"--label", "job", "--require-idle", "1441"}, true},
        {"idle empty", {"--label", "job", "--require-idle", ""}, true},
        {"idle with a sign", {"--label", "job", "--require-idle", "+5"}, true},
        {"retries 11", {"--label", "job", "--retries", "11"}, true},
        {"retries negative", {"--label", "job", "--retries", "-1"}, true},
        {"retries as arithmetic", {"--label", "job", "--retries", "1+1"}, true},
        {"retries as a base", {"--label", "job", "--retries", "10#5"}, true},
        {"retries huge", {"--label", "job", "--retries", "99999999999999999999999"}, true},
        {"delay 86401", {"--label", "job", "--retries", "1", "--retry-delay", "86401"}, true},
        {"delay with a blank", {"--label", "job", "--retry-delay", " 5"}, true},
        {"window 2400-0100", {"--label", "job", "--between", "2400-0100"}, true},
        {"window 0960-1000", {"--label", "job", "--between", "0960-1000"}, true},
        {"window with a colon", {"--label", "job", "--between", "09:00-1000"}, true},
        {"window too long", {"--label", "job", "--between", "0900-10000"}, true},
        {"window empty", {"--label", "job", "--between", ""}, true},
        {"window with other digits", {"--label", "job", "--between", QString::fromUtf8("\xd9\xa0" "900-1000")}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const Result result = run(c.options + (c.withCommand ? command : QStringList()));
        // 64 is the conventional EX_USAGE status.
        EXPECT_EQ(result.status, 64);
        EXPECT_EQ(result.err, usageLine);
        // A refused command line must not even create the history folder, so the arguments have to
        // be checked before anything is written.
        EXPECT_FALSE(QFileInfo::exists(m_history));
        EXPECT_FALSE(QFileInfo::exists(marker));
    }
}

TEST_F(WrapperRun, historyFolderThatCannotBeMadeExits73WithoutRunning)
{
    const QString blocker = m_dir.filePath(QStringLiteral("not-a-folder"));
    TestFiles::write(blocker, "file");
    // The history path names an ordinary file, so no folder for the label can be created beneath
    // it, whoever runs the test.
    setEnvironment(QStringLiteral("ZENTROVA_HISTORY"), blocker);
    const QString marker = m_dir.filePath(QStringLiteral("ran"));

    const Result result = run({"--label", "job", "--", "/usr/bin/touch", marker});

    // 73 is the conventional EX_CANTCREAT status. The command must not run when its run cannot be
    // recorded.
    EXPECT_EQ(result.status, 73);
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(WrapperRun, historyFolderThatCannotBeWrittenExits73WithoutRunning)
{
    const QString folder = m_history + QStringLiteral("/job");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray native = QFile::encodeName(folder);
    // The superuser writes into any folder its mode forbids, but not into an immutable one.
    int flags = 0;
    // The flags are read and changed through a descriptor of the folder, which stays open until
    // the guard below has put them back.
    const int descriptor = ::open(native.constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(descriptor, 0);
    // Stops at the first step that fails: being the superuser, reading the current flags, then
    // adding the immutable bit and storing them. `immutable` is true only if the store succeeded,
    // so the guard never clears a bit that was not set.
    const bool immutable = ::geteuid() == 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0
        && (flags |= FS_IMMUTABLE_FL, ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0);
    // Runs on every way out, including a failed assertion or the skip. The immutable bit is
    // cleared before chmod because an immutable folder refuses a mode change, and both are needed
    // before the temporary folder can be removed.
    const auto restore = qScopeGuard([&] {
        if (immutable) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
        }
        ::close(descriptor);
        ::chmod(native.constData(), 0755);
    });
    if (::geteuid() == 0 && !immutable)
        GTEST_SKIP() << "this file system cannot make a folder read-only for the superuser";
    // For an ordinary user, taking away the write permission is enough.
    if (!immutable) {
        ASSERT_EQ(::chmod(native.constData(), 0555), 0);
    }
    const QString marker = m_dir.filePath(QStringLiteral("ran"));

    const Result result = run({"--label", "job", "--", "/usr/bin/touch", marker});

    EXPECT_EQ(result.status, 73);
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(WrapperRun, runThatRanLeavesOneCompleteRecord)
{
    // Taken on both sides of the run in whole seconds, the unit of the record, so start and end
    // can be bounded without knowing the exact time.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // The name holds a line feed, which would start a new header line if it were written as it is;
    // the record must show it as a blank. The command writes to both output streams and fails with
    // a status of its own.
    const Result result = run({"--label", "local.pellimore.job", "--name", "Back\nup", "--", "/bin/sh", "-c",
                               "printf 'out\\n'; printf 'err\\n' >&2; exit 3"});
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    EXPECT_EQ(result.status, 3);
    const QList<Record> found = records(QStringLiteral("local.pellimore.job"));
    ASSERT_EQ(found.size(), 1);
    const Record &record = found.first();
    // Captures the start time and the process number from the file name, which the header must
    // repeat.
    const QRegularExpression name(QStringLiteral("^(\\d+)-(\\d+)\\.run$"));
    const auto match = name.match(record.fileName);
    ASSERT_TRUE(match.hasMatch()) << record.fileName.toStdString();

    const QStringList expected{
        QStringLiteral("pellimore-run 2"),
        QStringLiteral("label=local.pellimore.job"),
        QStringLiteral("name=Back up"),
        QStringLiteral("start=") + match.captured(1),
        QStringLiteral("pid=") + match.captured(2),
        QStringLiteral("end=") + record.value(QStringLiteral("end")),
        QStringLiteral("exit=3"),
    };
    // The whole list is compared, so an extra line, a missing one or a changed order fails too.
    EXPECT_EQ(record.header, expected);
    EXPECT_GE(match.captured(1).toLongLong(), before);
    EXPECT_LE(record.value(QStringLiteral("end")).toLongLong(), after);
    EXPECT_GE(record.value(QStringLiteral("end")).toLongLong(), match.captured(1).toLongLong());
    EXPECT_TRUE(record.hasOutputLine);
    // Both streams end up in one output section, in the order in which they were written.
    EXPECT_EQ(record.output, QByteArray("out\nerr\n"));
    // The try's output file is gone once the record has its tail.
    EXPECT_EQ(entries(QStringLiteral("local.pellimore.job")), QStringList{record.fileName});
}

TEST_F(WrapperRun, stoppingTheWrapperStopsTheCommandAndLeavesTheRunUnfinished)
{
    const QString heard = m_dir.filePath(QStringLiteral("heard"));
    // The command says it is ready, notes the signal it is sent, and otherwise waits for ever.
    const QString command = tool(QStringLiteral("command"),
                                 "for s in TERM INT HUP; do trap \"echo $s > '" + heard.toUtf8() + "'; exit 5\" $s; done\n"
                                 "echo ready\n"
                                 "while :; do sleep 1 & wait $!; done");
    // The sleep runs in the background because a shell handles a trapped signal at once while in
    // `wait`, but only after a foreground command has ended.
    const struct {
        int signal;
        const char *name;
    } stops[] = {{SIGTERM, "TERM"}, {SIGINT, "INT"}, {SIGHUP, "HUP"}};
    for (const auto &c : stops) {
        SCOPED_TRACE(c.name);
        // Each round starts without the previous round's record and note, since the checks below
        // count files and read the note.
        QDir(m_history).removeRecursively();
        QFile::remove(heard);
        QProcess wrapper;
        wrapper.setProcessEnvironment(m_environment);
        wrapper.start(QStringLiteral("/bin/zsh"), {m_wrapper, "--label", "job", "--", command});
        ASSERT_TRUE(wrapper.waitForStarted());
        // "ready" is printed after the traps are set, so a signal sent from here on cannot arrive
        // too early to be noted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return runningOutput(QStringLiteral("job")) == "ready\n"; }, 20000));

        ASSERT_EQ(::kill(pid_t(wrapper.processId()), c.signal), 0);
        ASSERT_TRUE(wrapper.waitForFinished(20000));

        EXPECT_EQ(wrapper.exitStatus(), QProcess::NormalExit);
        // The wrapper catches the signal, passes it on and exits by itself, which is why the exit
        // is normal. The status follows the shell convention: 128 + 15 = 143 for SIGTERM, 130 for
        // SIGINT and 129 for SIGHUP.
        EXPECT_EQ(wrapper.exitCode(), 128 + c.signal);
        EXPECT_EQ(readAll(heard), QByteArray(c.name) + '\n');
        // Only the record is left, with its header and no end.
        const QStringList left = entries(QStringLiteral("job"));
        ASSERT_EQ(left.size(), 1);
        // The reader has to take a record without an end line as a run that did not finish, not as
        // a failure or a damaged file.
        const QList<RunRecord> runs = HistoryStore{m_history}.runs(QStringLiteral("job"), 50);
        ASSERT_EQ(runs.size(), 1);
        EXPECT_TRUE(runs.first().isUnfinished());
        EXPECT_EQ(runs.first().summary(), QStringLiteral("Didn't finish"));
    }
}

// A command that ignores SIGTERM, and the child it started, are killed once the wrapper's wait is
// over. Started as launchd starts a job, leading its own process group, the wrapper kills that
// whole group, itself included; started inside its caller's group, it kills the command alone and
// leaves the caller be. Both wrappers wait at the same time.
TEST_F(WrapperRun, aCommandThatIgnoresTheStopIsKilledAfterTheWait)
{
    // The command prints its own number and its child's, then waits for the child.
    const QString command = tool(QStringLiteral("stubborn"), "trap '' TERM\nsleep 1000 &\necho $$ $!\nwait");
    struct Case {
        const char *label;
        bool leadsItsGroup;
    };
    const Case cases[] = {{"leader", true}, {"member", false}};
    // A QProcess cannot be copied, so the runs live in a plain array and are reached by reference
    // or index.
    struct Run {
        QProcess wrapper;
        qint64 command = 0;
        qint64 child = 0;
    };
    Run runs[std::size(cases)];
    // Declared after `runs`, so it is executed before they are destroyed. It also ends processes
    // that a failed assertion leaves behind, which would otherwise sleep on after the test.
    const auto cleanUp = qScopeGuard([&] {
        for (Run &run : runs) {
            for (qint64 pid : {run.command, run.child}) {
                // A number still 0 was never read, and kill() with 0 would signal the test's own
                // process group.
                if (pid > 0 && isRunning(pid))
                    ::kill(pid_t(pid), SIGKILL);
            }
        }
    });

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        QProcess &wrapper = runs[i].wrapper;
        wrapper.setProcessEnvironment(m_environment);
        // The modifier runs in the child just before zsh is started. setsid() makes it the leader
        // of a new session and group, so its process number is also its group number, and a kill
        // of that group cannot reach the test.
        if (cases[i].leadsItsGroup)
            wrapper.setChildProcessModifier([] { ::setsid(); });
        wrapper.start(QStringLiteral("/bin/zsh"), {m_wrapper, "--label", cases[i].label, "--", command});
        ASSERT_TRUE(wrapper.waitForStarted());
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        QByteArray pids;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            pids = runningOutput(QString::fromLatin1(cases[i].label));
            // The command writes both numbers in one line, so a final line feed shows that the
            // line is complete.
            return pids.endsWith('\n');
        }, 20000)) << cases[i].label;
        const QList<QByteArray> numbers = pids.trimmed().split(' ');
        ASSERT_EQ(numbers.size(), 2) << pids.constData();
        runs[i].command = numbers[0].toLongLong();
        runs[i].child = numbers[1].toLongLong();
    }
    // Both are signalled before either is waited for, so their waiting times overlap instead of
    // adding up.
    for (Run &run : runs)
        ASSERT_EQ(::kill(pid_t(run.wrapper.processId()), SIGTERM), 0);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        Run &run = runs[i];
        const qint64 group = run.wrapper.processId();
        // The other wrapper may have ended while the events of an earlier wait were handled, and
        // waitForFinished fails for a process that has already finished.
        ASSERT_TRUE(run.wrapper.state() == QProcess::NotRunning || run.wrapper.waitForFinished(30000));
        if (cases[i].leadsItsGroup) {
            // The wrapper dies from the SIGKILL it sends to its own group, so QProcess reports a
            // crash, with the signal number as the exit code.
            EXPECT_EQ(run.wrapper.exitStatus(), QProcess::CrashExit);
            EXPECT_EQ(run.wrapper.exitCode(), SIGKILL);
            // Polled because the other members may take a moment longer to disappear than the
            // wrapper.
            EXPECT_TRUE(QTest::qWaitFor([&] { return runningMembers(group).isEmpty(); }, 10000))
                << "left running: " << runningMembers(group).size();
        } else {
            EXPECT_EQ(run.wrapper.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(run.wrapper.exitCode(), 128 + SIGTERM);
            // Only the command is checked here. Its child is not part of what the wrapper kills in
            // this case and is ended by cleanUp.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !isRunning(run.command); }, 10000));
        }
        // The run reads as one that did not finish, and its output file is gone.
        const QString label = QString::fromLatin1(cases[i].label);
        EXPECT_EQ(entries(label).size(), 1);
        const QList<RunRecord> records = HistoryStore{m_history}.runs(label, 50);
        ASSERT_EQ(records.size(), 1);
        EXPECT_TRUE(records.first().isUnfinished());
    }
}

TEST_F(WrapperRun, stoppingTheWrapperBetweenTriesEndsItAtOnce)
{
    QProcess wrapper;
    wrapper.setProcessEnvironment(m_environment);
    // A delay of a whole day means the wrapper can end within the test's time limit only if the
    // signal interrupts the wait.
    wrapper.start(QStringLiteral("/bin/zsh"), {m_wrapper, "--label", "job", "--retries", "1", "--retry-delay", "86400",
                                               "--", "/bin/false"});
    ASSERT_TRUE(wrapper.waitForStarted());
    // The first try's record has its end once the wrapper has begun to wait for the next.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<Record> found = records(QStringLiteral("job"));
        return found.size() == 1 && found.first().has(QStringLiteral("exit"));
    }, 20000));

    wrapper.terminate();
    ASSERT_TRUE(wrapper.waitForFinished(20000));
    // The stop decides the status, not the failed first try, which would have given 1.
    EXPECT_EQ(wrapper.exitCode(), 128 + SIGTERM);
    // Still one record, so the signal ended the wait without starting the second try.
    EXPECT_EQ(records(QStringLiteral("job")).size(), 1);
}

TEST_F(WrapperRun, recordCarriesTheNameTheWrapperRunsUnder)
{
    // Installs the same text a second time under a former name, next to the current one.
    const auto installed = WrapperScript::install(m_support + QStringLiteral("/bin"), QStringLiteral("zentrova-run"));
    ASSERT_TRUE(std::holds_alternative<QString>(installed));

    const Result result = run({"--label", "job", "--", "/bin/true"}, std::get<QString>(installed));

    EXPECT_EQ(result.status, 0);
    const QList<Record> found = records(QStringLiteral("job"));
    ASSERT_EQ(found.size(), 1);
    // The first word follows the name of the file being run, while the version comes from the
    // text, which is the same for both files.
    EXPECT_EQ(found.first().header.value(0), QStringLiteral("zentrova-run 2"));
}

TEST_F(WrapperRun, retriesWriteOneRecordPerTryWithAttemptLines)
{
    // Fails twice, then succeeds: three tries allowed, three records.
    const QString counter = m_dir.filePath(QStringLiteral("count"));
    // Keeps its count in a file because every try is a new process. It prints the number of the
    // try and succeeds from the third on.
    const QString flaky = tool(QStringLiteral("flaky"), "n=$(cat '" + counter.toUtf8() + "' 2>/dev/null || echo 0)\n"
                                                       "n=$((n + 1)); echo $n > '" + counter.toUtf8() + "'\n"
                                                       "echo try $n; [ $n -ge 3 ]");
    const Result result = run({"--label", "job", "--retries", "2", "--retry-delay", "0", "--", flaky});

    EXPECT_EQ(result.status, 0);
    const QList<Record> found = records(QStringLiteral("job"));
    ASSERT_EQ(found.size(), 3);
    // The expected names of all three records are built from this one number, because the tries
    // belong to a single wrapper process.
    const QString pid = found[0].value(QStringLiteral("pid"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Record &record = found[i];
        const QString start = record.value(QStringLiteral("start"));
        // The first try's name is "<start>-<pid>.run"; later ones add their number, as in
        // "<start>-<pid>-2.run". The number keeps tries apart that start within the same second,
        // which is likely with a delay of 0.
        const QString expectedName = i == 0 ? start + QLatin1Char('-') + pid + QStringLiteral(".run")
                                            : start + QLatin1Char('-') + pid + QLatin1Char('-') + QString::number(i + 1) + QStringLiteral(".run");
        EXPECT_EQ(record.fileName, expectedName);
        EXPECT_EQ(record.value(QStringLiteral("attempt")), QString::number(i + 1));
        EXPECT_EQ(record.value(QStringLiteral("attempts")), QStringLiteral("3"));
        EXPECT_EQ(record.value(QStringLiteral("exit")), i < 2 ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(record.output, "try " + QByteArray::number(i + 1) + "\n");
    }
}

TEST_F(WrapperRun, lastTrysStatusIsTheWrappersAndNoRetriesMeansNoAttemptLines)
{
    struct Case {
        const char *why;
        QStringList retryOptions;
        // One more than the number of retries when every try fails.
        int records;
        bool attemptLines;
    };
    const Case cases[] = {
        {"no retries option", {}, 1, false},
        {"retries 0", {"--retries", "0"}, 1, false},
        {"retries 2", {"--retries", "2", "--retry-delay", "0"}, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // "retries 2" becomes the label "retries-2", giving each row a history folder of its own.
        const QString label = QString::fromUtf8(c.why).replace(QLatin1Char(' '), QLatin1Char('-'));
        const Result result = run(QStringList{"--label", label} + c.retryOptions + QStringList{"--", "/bin/sh", "-c", "exit 7"});
        EXPECT_EQ(result.status, 7);
        const QList<Record> found = records(label);
        ASSERT_EQ(found.size(), c.records);
        for (const Record &record : found) {
            EXPECT_EQ(record.has(QStringLiteral("attempt")), c.attemptLines);
            EXPECT_EQ(record.has(QStringLiteral("attempts")), c.attemptLines);
            EXPECT_EQ(record.value(QStringLiteral("exit")), QStringLiteral("7"));
        }
    }
}

TEST_F(WrapperRun, failedTryFollowedBySkippedTryKeepsTheFailedStatus)
{
    // On AC power for the first question, on battery afterwards.
    const QString counter = m_dir.filePath(QStringLiteral("asked"));
    setEnvironment(QStringLiteral("ZENTROVA_PMSET"),
                   tool(QStringLiteral("pmset"), "if [ -e '" + counter.toUtf8() + "' ]; then echo \"Now drawing from 'Battery Power'\";"
                                                 " else touch '" + counter.toUtf8() + "'; echo \"Now drawing from 'AC Power'\"; fi"));

    // Three retries allow four tries, but only two records are expected below: the second try is
    // skipped, and a skip ends the sequence.
    const Result result = run({"--label", "job", "--require-ac", "--retries", "3", "--retry-delay", "0", "--", "/bin/sh", "-c", "exit 5"});

    // A skip alone exits 0. After a failed try that status must not hide the failure.
    EXPECT_EQ(result.status, 5);
    const QList<Record> found = records(QStringLiteral("job"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].value(QStringLiteral("exit")), QStringLiteral("5"));
    const Record &skipped = found[1];
    EXPECT_EQ(skipped.value(QStringLiteral("attempt")), QStringLiteral("2"));
    EXPECT_EQ(skipped.value(QStringLiteral("attempts")), QStringLiteral("4"));
    EXPECT_EQ(skipped.value(QStringLiteral("skipped")), QStringLiteral("on battery"));
    EXPECT_EQ(skipped.value(QStringLiteral("end")), skipped.value(QStringLiteral("start")));
    EXPECT_FALSE(skipped.has(QStringLiteral("exit")));
    // Pins the order of the last two lines: the reason, then an end equal to the start, since no
    // time was spent running anything.
    EXPECT_EQ(skipped.header.mid(skipped.header.size() - 2),
              (QStringList{QStringLiteral("skipped=on battery"), QStringLiteral("end=") + skipped.value(QStringLiteral("start"))}));
    EXPECT_EQ(skipped.output, QByteArray("skipped: on battery\n"));
}

TEST_F(WrapperRun, conditionsDecideWhetherTheCommandRuns)
{
    const QString pwned = m_dir.filePath(QStringLiteral("pwned"));
    // If the shell evaluated this text as arithmetic, the subscript's command substitution would
    // run and create the file. It is fed in below as an idle time and as a clock time, and the
    // check after the loop expects no file.
    const QByteArray injection = "x[$(touch '" + pwned.toUtf8() + "')]";
    const QString acPower = tool(QStringLiteral("pmset-ac"), "echo \"Now drawing from 'AC Power'\"; echo \" -InternalBattery-0\"");
    // The second line mentions AC power as well, so a search through the whole output would give
    // the wrong answer.
    const QString battery = tool(QStringLiteral("pmset-battery"), "echo \"Now drawing from 'Battery Power'\"; echo \"'AC Power' later\"");
    // The value is split into words, so it may carry arguments of its own.
    const QString acWithArgument =
        tool(QStringLiteral("pmset-args"), "[ \"$1\" = --extra ] && [ \"$2\" = -g ] && [ \"$3\" = ps ] && echo \"'AC Power'\"") + QStringLiteral(" --extra");
    // Fails unless its first argument is "-r", which checks how the wrapper calls the tool as well
    // as how it reads the reply.
    const QString reachable = tool(QStringLiteral("scutil-yes"), "[ \"$1\" = -r ] || exit 1; echo 'Checking'; echo 'Reachable'");
    // Contains the word "Reachable", so a match anywhere in the line would accept it.
    const QString unreachable = tool(QStringLiteral("scutil-no"), "echo 'Not Reachable'");
    const QString silent = tool(QStringLiteral("silent"), "exit 1");
    const QString missing = m_dir.filePath(QStringLiteral("no-such-tool"));
    // Answers only to the exact arguments. The first value is in nanoseconds: 600000000000 is 600
    // seconds, or 10 minutes. The second must be ignored, as it would round down to 0 minutes.
    const QString idle10 = tool(QStringLiteral("ioreg-10"), "[ \"$*\" = '-c IOHIDSystem -r -d 1' ] || exit 1\n"
                                                            "echo '+-o IOHIDSystem  <class IOHIDSystem>'\n"
                                                            "echo '    |   \"HIDIdleTime\" = 600000000000'\n"
                                                            "echo '    |   \"HIDIdleTime\" = 1'");
    const QString idleInjected = tool(QStringLiteral("ioreg-bad"), "echo '    \"HIDIdleTime\" = " + injection + "'");

    struct Case {
        const char *why;
        QStringList options;
        QStringList environment; // name, value pairs
        const char *skipped;     // nullptr when the command runs
    };
    // A tool that is missing, silent or unreadable counts as a condition not met. Windows include
    // their start and exclude their end: 2200-0630 holds at 22:00 and 23:15 but not at 06:30, and
    // two equal ends cover the whole day. When several conditions fail, only the first one is
    // reported.
    const Case cases[] = {
        {"on AC power", {"--require-ac"}, {"ZENTROVA_PMSET", acPower}, nullptr},
        {"on battery: only the first line counts", {"--require-ac"}, {"ZENTROVA_PMSET", battery}, "on battery"},
        {"power tool with its own argument", {"--require-ac"}, {"ZENTROVA_PMSET", acWithArgument}, nullptr},
        {"power tool that prints nothing", {"--require-ac"}, {"ZENTROVA_PMSET", silent}, "on battery"},
        {"power tool missing", {"--require-ac"}, {"ZENTROVA_PMSET", missing}, "on battery"},
        {"reachable", {"--require-network"}, {"ZENTROVA_SCUTIL", reachable}, nullptr},
        {"not reachable", {"--require-network"}, {"ZENTROVA_SCUTIL", unreachable}, "no network"},
        {"reachability tool fails", {"--require-network"}, {"ZENTROVA_SCUTIL", silent}, "no network"},
        {"idle long enough", {"--require-idle", "10"}, {"ZENTROVA_IOREG", idle10}, nullptr},
        {"idle too short", {"--require-idle", "15"}, {"ZENTROVA_IOREG", idle10}, "the Mac was in use (idle 10 of 15 min)"},
        {"idle with leading zeros", {"--require-idle", "0015"}, {"ZENTROVA_IOREG", idle10}, "the Mac was in use (idle 10 of 15 min)"},
        {"idle tool prints nothing", {"--require-idle", "1"}, {"ZENTROVA_IOREG", silent}, "the Mac was in use (idle 0 of 1 min)"},
        {"idle value is not digits", {"--require-idle", "1"}, {"ZENTROVA_IOREG", idleInjected}, "the Mac was in use (idle 0 of 1 min)"},
        {"window across midnight, 23:15", {"--between", "2200-0630"}, {"ZENTROVA_HHMM", "2315"}, nullptr},
        {"window across midnight, 07:00", {"--between", "2200-0630"}, {"ZENTROVA_HHMM", "0700"}, "outside 22:00-06:30"},
        {"window across midnight, at its end", {"--between", "2200-0630"}, {"ZENTROVA_HHMM", "0630"}, "outside 22:00-06:30"},
        {"window across midnight, at its start", {"--between", "2200-0630"}, {"ZENTROVA_HHMM", "2200"}, nullptr},
        {"day window, at its end", {"--between", "0900-1700"}, {"ZENTROVA_HHMM", "1700"}, "outside 09:00-17:00"},
        {"day window, inside", {"--between", "0900-1700"}, {"ZENTROVA_HHMM", "0900"}, nullptr},
        {"equal ends always hold", {"--between", "0900-0900"}, {"ZENTROVA_HHMM", "0300"}, nullptr},
        {"clock text is never evaluated", {"--between", "0000-0000"}, {"ZENTROVA_HHMM", QString::fromUtf8(injection)}, nullptr},
        {"first failing condition gives the reason", {"--require-ac", "--require-network", "--between", "0900-1000"},
         {"ZENTROVA_PMSET", battery, "ZENTROVA_SCUTIL", unreachable, "ZENTROVA_HHMM", "1200"}, "on battery"},
        {"later condition after passing ones", {"--require-ac", "--require-network", "--between", "0900-1000"},
         {"ZENTROVA_PMSET", acPower, "ZENTROVA_SCUTIL", reachable, "ZENTROVA_HHMM", "1200"}, "outside 09:00-10:00"},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh label per row keeps the expected number of records at one.
        const QString label = QStringLiteral("case-") + QString::number(++index);
        // Restored right after the run, so a row's variables cannot influence the next row.
        QProcessEnvironment saved = m_environment;
        for (qsizetype i = 0; i + 1 < c.environment.size(); i += 2)
            setEnvironment(c.environment[i], c.environment[i + 1]);
        const Result result = run(QStringList{"--label", label} + c.options + QStringList{"--", "/bin/echo", "ran"});
        m_environment = saved;

        // A skipped run exits 0 as well, so it is not taken for a failure.
        EXPECT_EQ(result.status, 0);
        const QList<Record> found = records(label);
        ASSERT_EQ(found.size(), 1);
        const Record &record = found.first();
        if (c.skipped) {
            const QString reason = QString::fromUtf8(c.skipped);
            EXPECT_EQ(record.value(QStringLiteral("skipped")), reason);
            EXPECT_EQ(record.value(QStringLiteral("end")), record.value(QStringLiteral("start")));
            EXPECT_FALSE(record.has(QStringLiteral("exit")));
            // The reason appears twice in a skipped record, as a header value and as the output
            // text.
            EXPECT_EQ(record.output, QStringLiteral("skipped: %1\n").arg(reason).toUtf8());
        } else {
            EXPECT_FALSE(record.has(QStringLiteral("skipped")));
            EXPECT_EQ(record.value(QStringLiteral("exit")), QStringLiteral("0"));
            EXPECT_EQ(record.output, QByteArray("ran\n"));
        }
    }
    // Checked once after all rows: neither text was ever evaluated.
    EXPECT_FALSE(QFileInfo::exists(pwned));
}

TEST_F(WrapperRun, onceTurnsTheJobOffAfterARunAndAfterASkip)
{
    const QString log = m_dir.filePath(QStringLiteral("launchctl.log"));
    // The blank in the file name shows that this variable is used as a single path, unlike
    // ZENTROVA_PMSET, which is split into words. The tool logs its arguments, prints a line and
    // always fails.
    setEnvironment(QStringLiteral("ZENTROVA_LAUNCHCTL"),
                   tool(QStringLiteral("launch ctl"), "echo \"$*\" >> '" + log.toUtf8() + "'; echo said $1; exit 5"));
    const QString uid = QString::number(::getuid());
    // The order matters: the job is disabled first and booted out second, and the second call must
    // happen although the first one fails.
    const QString expected = QStringLiteral("disable gui/%1/job\nbootout gui/%1/job\n").arg(uid);

    const Result ran = run({"--label", "job", "--once", "--", "/bin/sh", "-c", "exit 2"});
    // The command's status is kept; the 5 from the failing tool does not replace it.
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(readAll(log), expected.toUtf8());
    // What the tool prints goes to the wrapper's own standard output.
    EXPECT_EQ(ran.out, QByteArray("said disable\nsaid bootout\n"));

    QFile::remove(log);
    setEnvironment(QStringLiteral("ZENTROVA_HHMM"), QStringLiteral("1200"));
    // At 12:00 the window from 01:00 to 02:00 is closed, so the command never runs, yet the job
    // has to be turned off just the same.
    const Result skipped = run({"--label", "job", "--between", "0100-0200", "--once", "--", "/bin/true"});
    EXPECT_EQ(skipped.status, 0);
    EXPECT_EQ(readAll(log), expected.toUtf8());

    QFile::remove(log);
    // Without --once the tool must not be called at all, so its log is never created.
    run({"--label", "job", "--", "/bin/true"});
    EXPECT_FALSE(QFileInfo::exists(log));
}

TEST_F(WrapperRun, recordKeepsExactlyTheLast4096BytesOfOutput)
{
    const QByteArray big = outputEndingInsideACharacter();
    const QString bigFile = m_dir.filePath(QStringLiteral("big"));
    TestFiles::write(bigFile, big);
    const QString smallFile = m_dir.filePath(QStringLiteral("small"));
    TestFiles::write(smallFile, "no line feed at the end");

    ASSERT_EQ(run({"--label", "big", "--", "/bin/cat", bigFile}).status, 0);
    ASSERT_EQ(run({"--label", "small", "--", "/bin/cat", smallFile}).status, 0);

    const QList<Record> bigRecord = records(QStringLiteral("big"));
    ASSERT_EQ(bigRecord.size(), 1);
    EXPECT_EQ(bigRecord.first().output.size(), 4096);
    EXPECT_EQ(bigRecord.first().output, big.right(4096));
    // The cut is made by bytes, not characters: the kept part starts with the second half of a
    // split character and is stored that way.
    EXPECT_EQ(quint8(bigRecord.first().output.at(0)), 0xa9);
    const QList<Record> smallRecord = records(QStringLiteral("small"));
    ASSERT_EQ(smallRecord.size(), 1);
    // Output shorter than the limit is kept whole, and no line feed is added to its end.
    EXPECT_EQ(smallRecord.first().output, QByteArray("no line feed at the end"));
}

TEST_F(WrapperRun, historyStoreReadsWhatTheWrapperWrote)
{
    // A failed run whose kept output begins inside an "é", then a retry that is skipped.
    const QByteArray big = outputEndingInsideACharacter();
    const QString bigFile = m_dir.filePath(QStringLiteral("big"));
    TestFiles::write(bigFile, big);
    // Reports AC power once and leaves a file behind; on the second question it finds that file
    // and fails without output, which counts as being on battery.
    setEnvironment(QStringLiteral("ZENTROVA_PMSET"), tool(QStringLiteral("pmset"), "[ -e '" + bigFile.toUtf8() + ".asked' ] && exit 1\n"
                                                                                   "touch '" + bigFile.toUtf8() + ".asked'; echo \"'AC Power'\""));

    // With "sh -c" the first word after the script becomes $0, which is how the file's path
    // reaches cat without being quoted into the script.
    const Result result = run({"--label", "job", "--name", "Copy\nphotos", "--require-ac", "--retries", "1", "--retry-delay", "0",
                               "--", "/bin/sh", "-c", "cat \"$0\"; exit 1", bigFile});
    ASSERT_EQ(result.status, 1);

    const HistoryStore store{m_history};
    EXPECT_EQ(store.labels(), QStringList{QStringLiteral("job")});
    // The newest run comes first, so index 0 is the skipped second try and index 1 the failed
    // first one.
    const QList<RunRecord> runs = store.runs(QStringLiteral("job"), 50);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].summary(), QStringLiteral("Skipped: on battery"));
    EXPECT_EQ(runs[0].tryText(), QStringLiteral("Try 2 of 2"));
    EXPECT_EQ(runs[0].end, runs[0].start);
    const RunRecord &failed = runs[1];
    EXPECT_EQ(failed.summary(), QStringLiteral("Failed (exit 1)"));
    EXPECT_EQ(failed.name, QStringLiteral("Copy photos"));
    // The record holds 4,096 bytes, but the first is the second half of a split character. The
    // reader drops that byte and decodes the remaining 4,095.
    EXPECT_EQ(failed.output, QString::fromUtf8(big.right(4095)));
    // A run's id is the name of its record file.
    EXPECT_EQ(failed.id, QStringLiteral("%1-%2.run").arg(failed.start.toSecsSinceEpoch()).arg(*failed.pid));
}

TEST_F(WrapperRun, prunesToTheNewest50RecordsByModificationTime)
{
    const QString folder = m_history + QStringLiteral("/job");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Names run against age: the lowest number is the newest file.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // File i is one hour and i minutes old, so 1000-1.run is the newest and 1059-1.run the oldest.
    // Pruning by name in either direction would keep a different set than pruning by time.
    for (int i = 0; i < 60; ++i) {
        const QString path = folder + QStringLiteral("/%1-1.run").arg(1000 + i);
        TestFiles::write(path, "pellimore-run 2\nstart=1\n");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-3600 - i * 60), QFileDevice::FileModificationTime));
    }
    const QDateTime ancient = now.addYears(-5);
    // Far older than any record, so these would be deleted first if pruning looked at them. They
    // are a hidden record name, an output file and an unrelated file.
    for (const char *other : {".hidden.run", ".1-2-3.out", "notes.txt"}) {
        TestFiles::write(folder + QLatin1Char('/') + QLatin1String(other), "x");
        QFile file(folder + QLatin1Char('/') + QLatin1String(other));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(ancient, QFileDevice::FileModificationTime));
    }
    // A folder with a record's name must be left alone too.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/folder.run")));

    ASSERT_EQ(run({"--label", "job", "--", "/bin/true"}).status, 0);

    QStringList expected{QStringLiteral(".1-2-3.out"), QStringLiteral(".hidden.run"), QStringLiteral("folder.run"),
                         QStringLiteral("notes.txt")};
    // This run's own record is the newest and takes one of the 50 places, so 49 old ones stay,
    // 1000 to 1048, and the other 11 are deleted.
    for (int i = 0; i < 49; ++i)
        expected.append(QStringLiteral("%1-1.run").arg(1000 + i));
    const QStringList found = entries(QStringLiteral("job"));
    QStringList extra;
    for (const QString &name : found) {
        if (!expected.contains(name))
            extra.append(name);
    }
    // What is left besides the survivors is this run's own record.
    ASSERT_EQ(extra.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+-\\d+\\.run$")).match(extra.first()).hasMatch());
    EXPECT_EQ(found.size(), expected.size() + 1);
}

TEST_F(WrapperRun, commandRunsExactlyAsGiven)
{
    const QString pwned = m_dir.filePath(QStringLiteral("pwned"));
    const QString notExecutable = m_dir.filePath(QStringLiteral("plain"));
    TestFiles::write(notExecutable, "#!/bin/sh\n");
    struct Case {
        const char *why;
        QStringList arguments;
        int status;
        QByteArray output;
    };
    // 127 and 126 are the shell's usual statuses for a program that is not found and one that
    // cannot be executed. The row with "exit" would end with 9 if the wrapper ran shell builtins.
    // Words after the program are its own: "--name x" after /bin/echo is printed, not taken as an
    // option.
    const Case cases[] = {
        {"arguments stay literal",
         {"--label", "job", "--", "/bin/sh", "-c", "printf '%s|' \"$@\"", "sh", "$(touch " + pwned + ")", "*", "a b", "`id`"},
         0, "$(touch " + pwned.toUtf8() + ")|*|a b|`id`|"},
        {"a word that is not an option starts the command", {"--label", "job", "/bin/echo", "--name", "x"}, 0, "--name x\n"},
        {"options in any order, later value wins",
         {"--name", "first", "--retries", "3", "--label", "job", "--retries", "0", "--", "/bin/echo", "hi"}, 0, "hi\n"},
        {"an unknown option is the program", {"--label", "job", "--unknown", "x"}, 127, ""},
        {"a shell builtin's name is looked up as a program", {"--label", "job", "--", "exit", "9"}, 127, ""},
        {"a file that cannot be executed", {"--label", "job", "--", notExecutable}, 126, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // All rows share one label, so the earlier record has to go before the next is counted.
        QDir(m_history).removeRecursively();
        const Result result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        const QList<Record> found = records(QStringLiteral("job"));
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().value(QStringLiteral("exit")), QString::number(c.status));
        // For the failing rows the output is the shell's own message, whose wording is not tested.
        if (c.status == 0) {
            EXPECT_EQ(found.first().output, c.output);
        }
        // This also covers the row that gives --retries twice: the later 0 wins, so it counts as a
        // run without retries.
        EXPECT_FALSE(found.first().has(QStringLiteral("attempt")));
    }
    EXPECT_FALSE(QFileInfo::exists(pwned));
}

TEST_F(WrapperRun, userStartupFilesChangeNothing)
{
    // These settings would break a script that inherited them: options that change word splitting,
    // array indexes and number bases, aliases that rewrite its words, and functions that hide the
    // tools it calls. Each one has a matching value in the run below.
    TestFiles::write(m_dir.filePath(QStringLiteral("zdot/.zshenv")),
              "setopt no_clobber sh_word_split nounset ksh_arrays glob_subst octal_zeroes\n"
              "alias print='print hacked'\n"
              "alias -g '--'='-- /bin/false'\n"
              "tail() { echo hacked; }\n"
              "rm() { echo hacked; }\n"
              "mkdir() { return 1; }\n");
    const QString folder = m_history + QStringLiteral("/job");
    ASSERT_TRUE(QDir().mkpath(folder));
    // 900000000000 nanoseconds are exactly 15 minutes, which just meets the limit asked for below.
    setEnvironment(QStringLiteral("ZENTROVA_IOREG"), tool(QStringLiteral("ioreg"), "echo '  \"HIDIdleTime\" = 900000000000'"));
    // With octal_zeroes in force, "0859" would not be a valid number because of its 8 and 9.
    setEnvironment(QStringLiteral("ZENTROVA_HHMM"), QStringLiteral("0859"));

    // The name has double blanks and a star, which word splitting and globbing would change. "010"
    // has to be read as decimal 10; as an octal number it would be 8.
    const Result result = run({"--label", "job", "--name", "a  *  b", "--retries", "010", "--retry-delay", "0",
                               "--require-idle", "15", "--between", "0800-0900", "--", "/bin/sh", "-c", "echo out; exit 4"});

    EXPECT_EQ(result.status, 4);
    const QList<Record> found = records(QStringLiteral("job"));
    // Ten retries make eleven tries; reading "010" as octal would leave nine records.
    ASSERT_EQ(found.size(), 11);
    EXPECT_EQ(found.first().header.value(0), QStringLiteral("pellimore-run 2"));
    EXPECT_EQ(found.first().value(QStringLiteral("name")), QStringLiteral("a  *  b"));
    EXPECT_EQ(found.last().value(QStringLiteral("attempts")), QStringLiteral("11"));
    EXPECT_EQ(found.last().output, QByteArray("out\n"));
    // Output files are removed after each try even though the start-up file defines an `rm` that
    // deletes nothing.
    EXPECT_EQ(entries(QStringLiteral("job")).filter(QStringLiteral(".out")), QStringList());
}

TEST(WrapperScriptText, opensWithTheShellAndTheProductsNameAndHasNoPlaceholders)
{
    const QString &text = WrapperScript::text();
    // Fixes the very start of the text, which proves at once that the shell line comes first and
    // that the product name and version were filled in.
    EXPECT_TRUE(text.startsWith(QStringLiteral("#!/bin/zsh\n# Pellimore's run wrapper (version 2)\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("@PRODUCT@")));
    EXPECT_FALSE(text.contains(QStringLiteral("@VERSION@")));
    EXPECT_FALSE(text.contains(QStringLiteral("@KEEP@")));
    EXPECT_TRUE(text.contains(QStringLiteral("emulate -LR zsh")));
    // Compares addresses, not contents: a second call must return the same string instead of
    // building another.
    EXPECT_EQ(&WrapperScript::text(), &text);
}

TEST(WrapperScriptText, namesCurrentFirstThenFormer)
{
    EXPECT_EQ(WrapperScript::fileName(), QStringLiteral("pellimore-run"));
    // The current name has to come first, followed by the former one.
    EXPECT_EQ(WrapperScript::knownNames(), (QStringList{QStringLiteral("pellimore-run"), QStringLiteral("zentrova-run")}));
    EXPECT_EQ(WrapperScript::version, 2);
    EXPECT_EQ(WrapperScript::keep, 50);
}

TEST(WrapperScriptInstall, writesOnceAndSetsTheModeEveryTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither "support" nor "deeper" exists yet, so install() has to create the parents as well.
    const QString bin = dir.filePath(QStringLiteral("support/deeper/bin"));

    const auto first = WrapperScript::install(bin, QStringLiteral("pellimore-run"));
    ASSERT_TRUE(std::holds_alternative<QString>(first));
    const QString path = std::get<QString>(first);
    EXPECT_EQ(path, bin + QStringLiteral("/pellimore-run"));
    EXPECT_EQ(readAll(path), WrapperScript::text().toUtf8());
    EXPECT_EQ(modeOf(path), 0755);

    // Same bytes: the file is left as it is (its old time shows it was not written) but made 0755.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A time three days back makes a rewrite visible, because writing the file would set it to
        // now.
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // Removes the execute permission, so the second install has one thing to repair while the
    // bytes still match.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    const auto second = WrapperScript::install(bin, QStringLiteral("pellimore-run"));
    ASSERT_TRUE(std::holds_alternative<QString>(second));
    // Compared in whole seconds, so a file system that stores coarser times does not matter.
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    EXPECT_EQ(modeOf(path), 0755);

    // Different bytes: rewritten.
    TestFiles::write(path, "#!/bin/zsh\n# an older wrapper\n");
    ASSERT_TRUE(std::holds_alternative<QString>(WrapperScript::install(bin, QStringLiteral("pellimore-run"))));
    EXPECT_EQ(readAll(path), WrapperScript::text().toUtf8());
    EXPECT_EQ(modeOf(path), 0755);
    // The wrapper is the only entry, hidden ones included, so the atomic replacement left no
    // temporary file behind.
    EXPECT_EQ(QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"pellimore-run"});
}

TEST(WrapperScriptInstall, failingStepGivesTheFileSystemsError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocker = dir.filePath(QStringLiteral("support"));
    // An ordinary file stands where a parent folder is needed, so creating the folder fails before
    // anything is written.
    TestFiles::write(blocker, "a file where the folder should be");

    const auto result = WrapperScript::install(blocker + QStringLiteral("/bin"), QStringLiteral("pellimore-run"));

    ASSERT_TRUE(std::holds_alternative<WrapperScript::InstallError>(result));
    // The message is the system's bare description, without a path or prefix.
    EXPECT_EQ(std::get<WrapperScript::InstallError>(result).message, QStringLiteral("Not a directory"));

    // A folder where the wrapper belongs: the write fails.
    const QString bin = dir.filePath(QStringLiteral("bin"));
    // The folder cannot be read as a file, so install() treats the content as different and goes
    // on to the write, whose error is the one returned.
    ASSERT_TRUE(QDir().mkpath(bin + QStringLiteral("/pellimore-run")));
    const auto written = WrapperScript::install(bin, QStringLiteral("pellimore-run"));
    ASSERT_TRUE(std::holds_alternative<WrapperScript::InstallError>(written));
    EXPECT_EQ(std::get<WrapperScript::InstallError>(written).message, QStringLiteral("Is a directory"));
}

} // namespace
