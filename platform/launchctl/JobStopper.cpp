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
    qint64 group = 0;
    Clock::time_point killAt;
    std::optional<Clock::time_point> giveUpAt; ///< set once SIGKILL is sent
    bool gone = false;
    bool givenUp = false;
};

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
        one.group = job.group;
        one.killAt = std::max(start, std::min(start + grace(job.exitTimeOut), lastKill));
        if (!ProcessIdentity::groupRuns(job.group))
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
            if (!ProcessIdentity::groupRuns(one.group)) {
                one.gone = true;
                continue;
            }
            if (!one.giveUpAt && now >= one.killAt) {
                if (!signalGroup(one.group, SIGKILL)) {
                    one.givenUp = true;
                    continue;
                }
                one.giveUpAt = std::max(end, now + killWait);
            }
            if (one.giveUpAt && now >= *one.giveUpAt) {
                one.givenUp = true;
                continue;
            }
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
