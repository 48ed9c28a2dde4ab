#pragma once
/// The agent's scheduler on the Qt event loop of the thread that creates it: one-shot QTimers for
/// delayed work (precise, since the network check must come after the 5-second quiet time),
/// coarse repeating QTimers for the periodic tick, and the system clock for `now`. Work still
/// pending when the scheduler is destroyed never runs.
///
/// Example: QtScheduler scheduler; scheduler.repeat(std::chrono::seconds(30), tick);

#include "PellimoreAgent/Scheduler.h"

#include <QObject>

class QtScheduler final : public Scheduler {
public:
    QtScheduler() = default;
    QtScheduler(const QtScheduler &) = delete;
    QtScheduler &operator=(const QtScheduler &) = delete;

    QDateTime now() const override;
    void post(std::function<void()> work) override;
    void postAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
    void repeat(std::chrono::milliseconds interval, std::function<void()> work) override;

private:
    QObject m_context; ///< owns the timers; work is bound to it so it dies with the scheduler
};
