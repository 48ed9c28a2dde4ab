#include "platform/launchctl/JobStopper.h"

#include "platform/launchctl/ProcessIdentity.h"
#include "platform/launchctl/Stranger.h"

#include "Eventually.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace std::chrono_literals;

TEST(JobStopper, theGraceIsTheExitTimeOutWhenShorterThanTheDefault)
{
    static_assert(JobStopper::defaultGrace == 5s, "the README gives the grace");
    struct Case {
        std::optional<qint64> exitTimeOut;
        std::chrono::milliseconds grace;
    };
    const Case cases[] = {
        {std::nullopt, 5s},
        {0, 5s}, // no limit, to launchd
        {-1, 5s},
        {1, 1s},
        {4, 4s},
        {5, 5s},
        {6, 5s},
        {std::numeric_limits<qint64>::max(), 5s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exitTimeOut.value_or(-999));
        EXPECT_EQ(JobStopper::grace(c.exitTimeOut), c.grace);
    }
}

TEST(JobStopper, stopsEveryGroupWithinTheDeadline)
{
    // One job ends on SIGTERM at once; the other ignores it, and its long ExitTimeOut gives way to
    // the deadline: SIGKILL comes a kill wait before it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray ready = QFile::encodeName(folder.filePath(QStringLiteral("ready")));
    Stranger obliging(Stranger::Group::OwnSession, "exec sleep 600");
    Stranger stubborn(Stranger::Group::OwnSession, "trap '' TERM; echo > '" + ready + "'; exec sleep 600");
    ASSERT_GT(obliging.pid, 0);
    ASSERT_GT(stubborn.pid, 0);
    ASSERT_EVENTUALLY_WITHIN(QFile::exists(QFile::decodeName(ready)), 10000);

    constexpr auto limit = 2500ms;
    QElapsedTimer clock;
    clock.start();
    const QList<JobStopper::Job> jobs{{obliging.pid, ProcessIdentity::startTime(obliging.pid), std::nullopt},
                                      {stubborn.pid, ProcessIdentity::startTime(stubborn.pid), 60}};
    const QList<bool> gone = JobStopper::stop(jobs, QDeadlineTimer(limit));
    const auto took = std::chrono::milliseconds(clock.elapsed());
    EXPECT_EQ(gone, (QList<bool>{true, true}));
    EXPECT_GE(took, limit - JobStopper::killWait - 100ms);
    EXPECT_LT(took, limit + 500ms);
    EXPECT_EQ(obliging.endingSignal(), SIGTERM);
    EXPECT_EQ(stubborn.endingSignal(), SIGKILL);
}

TEST(JobStopper, aGroupThatHasEndedIsStopped)
{
    Stranger ended(Stranger::Group::OwnSession, "exit 0");
    ASSERT_GT(ended.pid, 0);
    const std::optional<qint64> start = ProcessIdentity::startTime(ended.pid);
    ASSERT_EQ(ended.endingSignal(), 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(JobStopper::stop({{ended.pid, start, std::nullopt}}, QDeadlineTimer(5s)), QList<bool>{true});
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(JobStopper, aGroupLedByAnotherThanTheRecordedProcessIsNeverSignalled)
{
    // The recorded process has been reaped, and its pid given to another that leads a group of
    // its own: the job has ended, and the other is none of its.
    Stranger stranger;
    ASSERT_GT(stranger.pid, 0);
    const std::optional<qint64> start = ProcessIdentity::startTime(stranger.pid);
    ASSERT_TRUE(start.has_value());
    const QList<JobStopper::Job> others{{stranger.pid, *start + 1, std::nullopt}, {stranger.pid, std::nullopt, std::nullopt}};
    EXPECT_EQ(JobStopper::stop(others, QDeadlineTimer(5s)), (QList<bool>{true, true}));
    EXPECT_TRUE(stranger.stillRunning());
}

} // namespace
