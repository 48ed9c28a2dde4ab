#include "launchd/Shell.h"
#include "launchd/SystemLaunchctl.h"

#include "ScopedVariable.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <gtest/gtest.h>

namespace {

CommandResult sh(const QString &script)
{
    return Shell::run(u"/bin/sh"_qs, {u"-c"_qs, script});
}

} // namespace

TEST(Shell, standardOutputComesBeforeStandardError)
{
    EXPECT_EQ(sh(u"echo first-to-error >&2; echo to-output"_qs), (CommandResult{0, u"to-output\nfirst-to-error\n"_qs}));
}

TEST(Shell, exitStatusAndArgumentsPassUnchanged)
{
    EXPECT_EQ(sh(u"exit 3"_qs).status, 3);
    const CommandResult echoed = Shell::run(u"/bin/echo"_qs, {u"$HOME"_qs, u"a  b"_qs, u"*"_qs});
    EXPECT_EQ(echoed, (CommandResult{0, u"$HOME a  b *\n"_qs}));
}

TEST(Shell, outputLargerThanAPipeOnBothStreamsIsCollected)
{
    // 1 MiB on each stream, standard error first: a reader that drained one pipe at a time would
    // leave the child blocked on the other.
    const CommandResult result = sh(u"head -c 1048576 /dev/zero | tr '\\000' e >&2; head -c 1048576 /dev/zero | tr '\\000' o"_qs);
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.output.size(), 2 * 1048576);
    EXPECT_EQ(result.output.count(u'o'), 1048576);
    EXPECT_TRUE(result.output.startsWith(u'o'));
    EXPECT_TRUE(result.output.endsWith(u'e'));
}

TEST(Shell, aMissingProgramGivesMinusOneAndWhy)
{
    // A bare name is not looked up in the search path, so "sh" does not start /bin/sh.
    for (const QString &path : {u"/nonexistent/program"_qs, u"sh"_qs}) {
        SCOPED_TRACE(path.toStdString());
        const CommandResult result = Shell::run(path, {u"x"_qs});
        EXPECT_EQ(result.status, -1);
        EXPECT_FALSE(result.output.isEmpty());
        EXPECT_TRUE(result.output.contains(u"No such file"_qs)) << result.output.toStdString();
    }
}

TEST(Shell, outputIsReadUntilThePipesEndNotJustUntilTheChildExits)
{
    // The child exits at once; what it started still holds both pipes and writes to them later.
    EXPECT_EQ(sh(u"echo now; (sleep 0.3; echo later; echo late-error >&2) &"_qs),
              (CommandResult{0, u"now\nlater\nlate-error\n"_qs}));
}

TEST(Shell, aKilledChildGivesItsSignal)
{
    EXPECT_EQ(sh(u"echo before; kill -9 $$"_qs), (CommandResult{9, u"before\n"_qs}));
}

TEST(Shell, standardInputIsAtItsEndAtOnce)
{
    EXPECT_EQ(sh(u"cat; echo done"_qs), (CommandResult{0, u"done\n"_qs}));
}

TEST(Shell, bytesThatAreNotUtf8CostOnlyThemselves)
{
    // Each invalid sequence becomes one U+FFFD; the rest of its stream, and the other, stay.
    EXPECT_EQ(sh(u"printf 'Could not find \\377\\376 here\\n'; printf 'tail \\303' >&2; exit 113"_qs),
              (CommandResult{113, u"Could not find \uFFFD\uFFFD here\ntail \uFFFD"_qs}));
}

TEST(Shell, eachStreamIsKeptUpToItsBound)
{
    const qsizetype limit = Shell::streamLimit;
    ASSERT_EQ(limit, 128 * 1024 * 1024); // the notes below name it
    const QString outputCut = u"Output cut after 128 MiB.\n"_qs;
    const QString errorCut = u"Error output cut after 128 MiB.\n"_qs;
    // `count` bytes "o" on a stream, from a shell that writes `before` and `after` around them.
    const auto os = [](qsizetype count) { return u"head -c %1 /dev/zero | tr '\\000' o"_qs.arg(count); };
    struct Case {
        const char *name;
        QString script;
        QString before; // what the output holds before the run of "o"
        qsizetype kept; // how many "o" it keeps
        QString after;  // and what follows them
    };
    const Case cases[] = {
        {"exactly the bound", os(limit), {}, limit, {}},
        {"one byte past it", os(limit + 1), {}, limit, u"\n"_qs + outputCut},
        // "é" is two bytes, its first the last within the bound: the character is left out whole.
        {"standard error, a character across the bound",
         u"echo first; { %1; printf '\\303\\251'; } >&2"_qs.arg(os(limit - 1)), u"first\n"_qs, limit - 1,
         u"\n"_qs + errorCut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult result = sh(c.script);
        EXPECT_EQ(result.status, 0);
        ASSERT_EQ(result.output.size(), c.before.size() + c.kept + c.after.size());
        const QStringView output(result.output);
        EXPECT_EQ(output.first(c.before.size()), c.before);
        EXPECT_EQ(output.sliced(c.before.size(), c.kept).count(u'o'), c.kept);
        EXPECT_EQ(output.sliced(c.before.size() + c.kept), c.after);
    }
}

TEST(Shell, runsFromSeveralThreadsAtOnce)
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    QList<QFuture<CommandResult>> runs;
    for (int i = 0; i < 8; ++i)
        runs.append(QtConcurrent::run(&pool, [i] { return sh(u"echo %1; echo e%1 >&2; exit %1"_qs.arg(i)); }));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(runs[i].result(), (CommandResult{i, u"%1\ne%1\n"_qs.arg(i)}));
}

TEST(Shell, aChildWithinItsLimitKeepsItsStatusAndOutput)
{
    EXPECT_EQ(Shell::run(u"/bin/sh"_qs, {u"-c"_qs, u"echo hi; echo err >&2; exit 3"_qs}, 30),
              (CommandResult{3, u"hi\nerr\n"_qs}));
}

TEST(Shell, aChildPastItsLimitIsStoppedWithEverythingItStarted)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pidFile = folder.filePath(u"grandchild"_qs);
    struct Case {
        const char *name;
        QString script;
        qint32 status;
        QString output;
    };
    const Case cases[] = {
        // SIGTERM is ignored by the shell and by sleep, which inherits that: only the kill ends it.
        {"ignores SIGTERM", u"trap '' TERM; echo started; sleep 30"_qs, 9, u"started\nTimed out after 1 s."_qs},
        // The child is gone at once; the grandchild it left holds both pipes open.
        {"leaves a grandchild", u"echo now; sleep 30 & echo $! > '%1'"_qs.arg(pidFile), 15,
         u"now\nTimed out after 1 s."_qs},
        {"closes its pipes and stays", u"exec >&- 2>&-; sleep 30"_qs, 15, u"Timed out after 1 s."_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        const CommandResult result = Shell::run(u"/bin/sh"_qs, {u"-c"_qs, c.script}, 1);
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(result, (CommandResult{c.status, c.output, true}));
    }

    // The pipes reached their end, so the grandchild has ended: at most a zombie its new parent
    // has not collected yet.
    QFile pidText(pidFile);
    ASSERT_TRUE(pidText.open(QIODevice::ReadOnly));
    const QByteArray grandchild = pidText.readAll().trimmed();
    ASSERT_FALSE(grandchild.isEmpty());
    QFile stat(u"/proc/%1/stat"_qs.arg(QString::fromLatin1(grandchild)));
    if (stat.open(QIODevice::ReadOnly)) {
        EXPECT_TRUE(stat.readAll().contains(") Z ")) << "the grandchild still runs";
    }
}

TEST(SystemLaunchctl, runsTheLaunchctlOfThisBuild)
{
    if (SystemLaunchctl::toolPath() == u"/bin/launchctl"_qs)
        GTEST_SKIP() << "this build runs the system's launchctl";
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    const ScopedVariable stateVariable("PELLIMORE_LAUNCHCTL_STATE", QFile::encodeName(state.path()));
    EXPECT_EQ(SystemLaunchctl().run({u"list"_qs}), (CommandResult{0, u"PID\tStatus\tLabel\n"_qs}));
    const CommandResult unknown = SystemLaunchctl().run({u"frobnicate"_qs});
    EXPECT_NE(unknown.status, 0);
    EXPECT_TRUE(unknown.output.startsWith(u"Unrecognized subcommand: frobnicate\n"_qs)) << unknown.output.toStdString();
}

TEST(SystemLaunchctl, aLaunchctlThatHangsIsStoppedAtTheLimit)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(u"launchctl"_qs);
    TestFiles::write(program, "#!/bin/sh\necho asked \"$@\"\nexec sleep 60\n");
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(SystemLaunchctl(program, 1).run({u"list"_qs}),
              (CommandResult{15, u"asked list\nTimed out after 1 s."_qs, true}));
    EXPECT_LT(clock.elapsed(), 30000);
}
