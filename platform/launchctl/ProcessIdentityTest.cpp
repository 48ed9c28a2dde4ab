#include "platform/launchctl/ProcessIdentity.h"

#include "platform/launchctl/Stranger.h"

#include "Eventually.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

bool isZombie(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
}

TEST(ProcessIdentity, onlyTheLeaderOfAGroupOfItsOwnCanBeAJob)
{
    struct Case {
        const char *name;
        qint64 pid;
        std::optional<qint64> group; ///< getpgid's answer
        bool job;
    };
    const Case cases[] = {
        {"every process (-1)", 1, 1, false},
        {"the first pid past it", 2, 2, true},
        {"no process", 0, 0, false},
        {"a member of another group", 300, 299, false},
        {"a process that is gone", 300, std::nullopt, false},
        {"the leader of a group of its own", 300, 300, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProcessIdentity::couldBeJob(c.pid, c.group), c.job);
    }
}

TEST(ProcessIdentity, aGroupRunsUntilEveryMemberHasEnded)
{
    // Its leader ended but not yet reaped (a zombie), a member still running: it runs. Once the
    // member ends too, the unreaped leader alone does not make it run.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString memberFile = folder.filePath(QStringLiteral("member"));
    Stranger leader(Stranger::Group::OwnSession, "sleep 600 & echo $! > '" + QFile::encodeName(memberFile) + "'; wait");
    ASSERT_GT(leader.pid, 0);
    ASSERT_EVENTUALLY_WITHIN(QFile(memberFile).size() > 0, 10000);
    EXPECT_TRUE(ProcessIdentity::groupRuns(leader.pid));

    ASSERT_EQ(::kill(leader.pid, SIGKILL), 0);
    ASSERT_EVENTUALLY(isZombie(leader.pid));
    EXPECT_TRUE(ProcessIdentity::groupRuns(leader.pid));
    ASSERT_EQ(::kill(-leader.pid, SIGKILL), 0);
    ASSERT_EVENTUALLY(!ProcessIdentity::groupRuns(leader.pid));
    EXPECT_EQ(leader.endingSignal(), SIGKILL);
    EXPECT_FALSE(ProcessIdentity::groupRuns(leader.pid));
    EXPECT_FALSE(ProcessIdentity::groupRuns(1));
    EXPECT_FALSE(ProcessIdentity::groupRuns(0));
}

TEST(ProcessIdentity, aGroupWhoseLastMemberIsReapedWhileItIsLookedAtHasEnded)
{
    // Its one member has ended and is reaped at any moment of the look, between kill finding it
    // and /proc being read: the group never counts as running.
    int ran = 0;
    for (int round = 0; round < 50; ++round) {
        Stranger ended(Stranger::Group::OwnSession, "exit 0");
        ASSERT_GT(ended.pid, 0);
        ASSERT_EVENTUALLY(isZombie(ended.pid));
        std::atomic<bool> reaped = false;
        std::thread reaper([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(100 * (round % 20)));
            ended.endingSignal();
            reaped = true;
        });
        while (!reaped)
            ran += ProcessIdentity::groupRuns(ended.pid) ? 1 : 0;
        reaper.join();
    }
    EXPECT_EQ(ran, 0);
}

TEST(ProcessIdentity, aGroupRunsWhileAMemberRunsInAnyShape)
{
    // The leader has ended and is not reaped; the one member left runs in a shape that a single
    // look at /proc takes for ended: its first thread has ended while another runs on, or it
    // forks and ends every 20 ms, each time under a pid the look's listing did not hold. No look
    // may miss it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray beat = QFile::encodeName(folder.filePath(QStringLiteral("beat")));
    const struct {
        const char *name;
        QByteArray script; ///< starts the member, and ends once it is in that shape
    } cases[] = {
        {"its first thread ended",
         "'" FIRST_THREAD_PROBE "' '" + beat + "' & until grep -q ') Z ' /proc/$!/stat; do sleep 0.01; done"},
        {"it moves to new pids",
         "(move() { echo >> '" + beat + "'; sleep 0.02; move & exit 0; }; move) & until [ -s '" + beat
             + "' ]; do sleep 0.01; done"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QFile::decodeName(beat));
        Stranger leader(Stranger::Group::OwnSession, c.script);
        ASSERT_GT(leader.pid, 0);
        ASSERT_EVENTUALLY_WITHIN(isZombie(leader.pid), 10000);
        int missed = 0;
        for (int look = 0; look < 300; ++look)
            missed += ProcessIdentity::groupRuns(leader.pid) ? 0 : 1;
        EXPECT_EQ(missed, 0);
        ASSERT_EQ(::kill(-leader.pid, SIGKILL), 0);
        ASSERT_EVENTUALLY(!ProcessIdentity::groupRuns(leader.pid));
    }
}

} // namespace
