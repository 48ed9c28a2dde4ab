#include "platform/launchctl/ProcessIdentity.h"

#include "platform/launchctl/Stranger.h"

#include "Eventually.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ProcessIdentity, onlyAGroupLeaderNoneOfTheCallersCanBeAJob)
{
    // Every process and group of the caller has a number of its own, so each rule shows alone.
    const ProcessIdentity::Caller caller{100, 90, 50, 40};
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
        {"the caller itself", 100, 100, false},
        {"the caller's group", 90, 90, false},
        {"the program that ran the caller", 50, 50, false},
        {"that program's group", 40, 40, false},
        {"a member of another group", 300, 299, false},
        {"a process that is gone", 300, std::nullopt, false},
        {"the leader of a group of its own", 300, 300, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProcessIdentity::couldBeJob(c.pid, c.group, caller), c.job);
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
    const auto isZombie = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(leader.pid));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
    };
    ASSERT_EVENTUALLY(isZombie());
    EXPECT_TRUE(ProcessIdentity::groupRuns(leader.pid));
    ASSERT_EQ(::kill(-leader.pid, SIGKILL), 0);
    ASSERT_EVENTUALLY(!ProcessIdentity::groupRuns(leader.pid));
    EXPECT_EQ(leader.endingSignal(), SIGKILL);
    EXPECT_FALSE(ProcessIdentity::groupRuns(leader.pid));
    EXPECT_FALSE(ProcessIdentity::groupRuns(1));
    EXPECT_FALSE(ProcessIdentity::groupRuns(0));
}

} // namespace
