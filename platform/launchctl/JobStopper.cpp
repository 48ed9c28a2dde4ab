#include "platform/launchctl/JobStopper.h"

#include "platform/launchctl/ProcessIdentity.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How often a group is looked at while it is given time to go.
constexpr std::chrono::milliseconds pollInterval{20};

struct Stopping {
    JobStopper::Job job;
    Clock::time_point killAt;
    std::optional<Clock::time_point> giveUpAt; ///< set once SIGKILL is sent
    bool gone = false;
    bool givenUp = false;
};

// Whether the group's id is still the job's: its leader is the process recorded. A reaped leader
// frees the id for any process to take.
bool leaderIsJobs(const JobStopper::Job &job)
{
    return job.leaderStart && ProcessIdentity::startTime(job.group) == job.leaderStart;
}

// Sends `signal` to the group; false when it reaches none of its processes for want of the right.
// A group that has gone meanwhile is found so at the next look.
bool signalGroup(qint64 group, int signal)
{
    return ::kill(-pid_t(group), signal) == 0 || errno != EPERM;
}

} // namespace

std::chrono::milliseconds JobStopper::grace(std::optional<qint64> exitTimeOut)
{
    if (exitTimeOut && *exitTimeOut > 0 && *exitTimeOut < defaultGrace.count())
        return std::chrono::seconds(*exitTimeOut);
    return defaultGrace;
}

QList<bool> JobStopper::stop(const QList<Job> &jobs, QDeadlineTimer deadline)
{
    const Clock::time_point start = Clock::now();
    const Clock::time_point end
        = deadline.isForever() ? Clock::time_point::max() : start + deadline.remainingTimeAsDuration();
    // The latest SIGKILL that leaves its wait before the deadline.
    const Clock::time_point lastKill = end == Clock::time_point::max() ? end : end - killWait;
    QList<Stopping> stopping;
    for (const Job &job : jobs) {
        Stopping one;
        one.job = job;
        one.killAt = std::max(start, std::min(start + grace(job.exitTimeOut), lastKill));
        if (!leaderIsJobs(job))
            one.gone = true;
        else
            one.givenUp = !signalGroup(job.group, SIGTERM);
        stopping.append(one);
    }
    while (true) {
        bool waiting = false;
        const Clock::time_point now = Clock::now();
        for (Stopping &one : stopping) {
            if (one.gone || one.givenUp)
                continue;
            const qint64 group = one.job.group;
            if (one.giveUpAt) {
                // SIGKILL has gone to every member: what is still seen running is another user's.
                if (!leaderIsJobs(one.job) || !ProcessIdentity::groupRuns(group))
                    one.gone = true;
                else if (now >= *one.giveUpAt)
                    one.givenUp = true;
                else
                    waiting = true;
                continue;
            }
            // A group seen with no member running is killed at once: the look may have missed one.
            const bool looksEmpty = !ProcessIdentity::groupRuns(group);
            if (!looksEmpty && now < one.killAt) {
                waiting = true;
                continue;
            }
            if (!leaderIsJobs(one.job)) {
                one.gone = true;
                continue;
            }
            if (!signalGroup(group, SIGKILL)) {
                one.givenUp = true;
                continue;
            }
            if (looksEmpty) {
                one.gone = true;
                continue;
            }
            one.giveUpAt = std::max(end, now + killWait);
            waiting = true;
        }
        if (!waiting)
            break;
        std::this_thread::sleep_for(pollInterval);
    }
    QList<bool> gone;
    for (const Stopping &one : std::as_const(stopping))
        gone.append(one.gone);
    return gone;
}
