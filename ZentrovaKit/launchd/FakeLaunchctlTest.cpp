/*
 * Checks the fake that stands in for launchctl in other tests: which answer a call gets, what the
 * log keeps, and that both hold up under several threads. Answers are set first, calls are then
 * made through `run`, and the log is read last.
 */
#include "launchd/FakeLaunchctl.h"

#include <QtConcurrent>
#include <gtest/gtest.h>

// Only the first argument selects the answer, so "print" gives the same result for two different
// targets. Calls without an answer, the empty list included, get status 0 and no output.
TEST(FakeLaunchctl, answersByFirstArgument)
{
    FakeLaunchctl launchctl;
    const CommandResult printed{0, u"state = running"_qs};
    launchctl.answer(u"print"_qs, printed);
    EXPECT_EQ(launchctl.run({u"print"_qs, u"gui/501/a"_qs}), printed);
    EXPECT_EQ(launchctl.run({u"print"_qs, u"system"_qs}), printed);
    EXPECT_EQ(launchctl.run({u"kickstart"_qs, u"gui/501/a"_qs}), CommandResult{});
    EXPECT_EQ(launchctl.run({}), CommandResult{});

    const CommandResult failed{113, u"Could not find service"_qs};
    launchctl.answer(u"print"_qs, failed);
    EXPECT_EQ(launchctl.run({u"print"_qs}), failed);
    // The empty key is the one an empty argument list looks up.
    launchctl.answer(QString(), failed);
    EXPECT_EQ(launchctl.run({}), failed);
}

// A caller may run one subcommand twice and must hear two answers: a refused bootstrap, then one
// that loads.
TEST(FakeLaunchctl, answersGivenOnceComeBeforeTheTableInTheirOrder)
{
    FakeLaunchctl launchctl;
    const CommandResult table{0, u"loaded"_qs};
    const CommandResult refused{37, u"Bootstrap failed: 37: Operation already in progress"_qs};
    const CommandResult failed{5, u"Bootstrap failed: 5: Input/output error"_qs};
    launchctl.answer(u"bootstrap"_qs, table);
    launchctl.answerOnce(u"bootstrap"_qs, refused);
    launchctl.answerOnce(u"bootstrap"_qs, failed);
    // A call for another subcommand does not use up the answers waiting for "bootstrap".
    EXPECT_EQ(launchctl.run({u"bootout"_qs, u"gui/501/a"_qs}), CommandResult{});
    EXPECT_EQ(launchctl.run({u"bootstrap"_qs, u"gui/501"_qs, u"/a.plist"_qs}), refused);
    EXPECT_EQ(launchctl.run({u"bootstrap"_qs, u"gui/501"_qs, u"/a.plist"_qs}), failed);
    EXPECT_EQ(launchctl.run({u"bootstrap"_qs, u"gui/501"_qs, u"/a.plist"_qs}), table);
    EXPECT_EQ(launchctl.run({u"bootstrap"_qs}), table);

    // Without a table answer, a used-up answer leaves the default behind.
    launchctl.answerOnce(u"print"_qs, failed);
    EXPECT_EQ(launchctl.run({u"print"_qs, u"gui/501/a"_qs}), failed);
    EXPECT_EQ(launchctl.run({u"print"_qs, u"gui/501/a"_qs}), CommandResult{});
}

// The expected changes are enable, the empty list, "Print" and bootstrap. "Print" counts because
// the comparison is case-sensitive.
TEST(FakeLaunchctl, recordsCallsAndChanges)
{
    FakeLaunchctl launchctl;
    const QList<QStringList> calls{
        {u"list"_qs},
        {u"enable"_qs, u"gui/501/a"_qs},
        {u"print"_qs, u"gui/501/a"_qs},
        {},
        {u"print-disabled"_qs, u"system"_qs},
        {u"Print"_qs},
        {u"bootstrap"_qs, u"gui/501"_qs, u"/Users/me/Library/LaunchAgents/a.plist"_qs},
    };
    for (const QStringList &call : calls)
        launchctl.run(call);
    EXPECT_EQ(launchctl.calls(), calls);
    EXPECT_EQ(launchctl.changes(), (QList<QStringList>{calls[1], calls[3], calls[5], calls[6]}));

    const CommandResult answer{0, u"kept"_qs};
    launchctl.answer(u"list"_qs, answer);
    // Clears the log but not the answers, which the next "list" call confirms.
    launchctl.reset();
    EXPECT_TRUE(launchctl.calls().isEmpty());
    EXPECT_EQ(launchctl.run({u"list"_qs}), answer);
    EXPECT_EQ(launchctl.calls(), QList<QStringList>{{u"list"_qs}});
}

TEST(FakeLaunchctl, isSafeToShareBetweenThreads)
{
    FakeLaunchctl launchctl;
    const CommandResult answer{0, u"listed"_qs};
    constexpr int threads = 8;
    constexpr int callsPerThread = 300;
    QList<QFuture<bool>> runs;
    // A pool of its own allows eight threads at once however few cores the machine has.
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    for (int t = 0; t < threads; ++t) {
        runs.append(QtConcurrent::run(&pool, [&launchctl, &answer, t] {
            bool allAnswered = true;
            for (int i = 0; i < callsPerThread; ++i) {
                // Each thread sets the answer before its own first "list" call, so that call finds
                // it whichever thread starts first.
                if (i == 0)
                    launchctl.answer(u"list"_qs, answer);
                launchctl.run({u"kickstart"_qs, QString::number(t), QString::number(i)});
                // The call stands left of && so that it still runs after a mismatch; otherwise the
                // log would come out short and the count below would fail as well.
                allAnswered = launchctl.run({u"list"_qs}) == answer && allAnswered;
                // Readers copy the whole log: now and then is enough to race with the writers.
                if (i % 25 == 0)
                    launchctl.changes();
            }
            return allAnswered;
        }));
    }
    // result() waits for each thread, so the log is complete before it is read.
    for (QFuture<bool> &run : runs)
        EXPECT_TRUE(run.result());

    const QList<QStringList> calls = launchctl.calls();
    // 8 threads × 300 rounds × 2 calls make 4800 entries. Half of them are "kickstart", so
    // `changes` must hold 2400.
    ASSERT_EQ(calls.size(), threads * callsPerThread * 2);
    // Each thread's calls arrive whole and in that thread's order.
    QList<int> next(threads, 0);
    for (const QStringList &call : calls) {
        if (call.first() != u"kickstart")
            continue;
        const int t = call[1].toInt();
        // next[t] is the round expected from thread t; a lost, repeated or reordered call breaks
        // the sequence.
        EXPECT_EQ(call[2].toInt(), next[t]);
        ++next[t];
    }
    EXPECT_EQ(next, QList<int>(threads, callsPerThread));
    EXPECT_EQ(launchctl.changes().size(), threads * callsPerThread);
}
