#pragma once
/// When the agent's work runs: now, after a delay, or again and again, always on the agent's
/// thread. The program uses QtScheduler (QTimer on the event loop, the system clock); tests use a
/// virtual clock that they advance by hand, so no test waits for the 8-second wake delay or the
/// 30-second tick.
///
/// Example:
///     scheduler.postAfter(std::chrono::seconds(8), [this] { runWakeRules(); });
///     scheduler.repeat(std::chrono::seconds(30), [this] { idleTick(); });

#include <QDateTime>

#include <chrono>
#include <functional>

class Scheduler {
public:
    virtual ~Scheduler() = default;

    /// The current moment on this scheduler's clock.
    virtual QDateTime now() const = 0;

    /// Runs `work` once, as a separate item, when the thread is next free.
    virtual void post(std::function<void()> work) = 0;

    /// Runs `work` once, `delay` from now. Nothing cancels it.
    virtual void postAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;

    /// Runs `work` every `interval`, the first time one interval from now, for as long as the
    /// scheduler lives.
    virtual void repeat(std::chrono::milliseconds interval, std::function<void()> work) = 0;

protected:
    Scheduler() = default;
    Scheduler(const Scheduler &) = default;
    Scheduler &operator=(const Scheduler &) = default;
};
