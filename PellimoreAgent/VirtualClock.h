#pragma once
/// A Scheduler for tests: its clock stands still until the test moves it with `advance`, which
/// runs every piece of work that falls due on the way, in order of due time (work due at the same
/// moment in the order it was scheduled), each with the clock set to its own due time.
///
/// Example:
///     VirtualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc()));
///     agent.handlePower(PowerMessage::systemHasPoweredOn, 0);
///     clock.advance(std::chrono::milliseconds(7999)); // nothing yet
///     clock.advance(std::chrono::milliseconds(1));    // the wake rules run now

#include "PellimoreAgent/Scheduler.h"

#include <QList>

class VirtualClock final : public Scheduler {
public:
    explicit VirtualClock(QDateTime start);
    VirtualClock(const VirtualClock &) = delete;
    VirtualClock &operator=(const VirtualClock &) = delete;

    QDateTime now() const override;
    void post(std::function<void()> work) override;
    void postAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
    void repeat(std::chrono::milliseconds interval, std::function<void()> work) override;

    /// Moves the clock `step` forward, running what falls due; `advance(0ms)` runs what is due now.
    void advance(std::chrono::milliseconds step);

    /// How many pieces of work wait, repeating ones included.
    qsizetype pending() const { return m_items.size(); }

private:
    struct Item {
        qint64 due = 0;   ///< milliseconds since the start
        quint64 order = 0;
        std::function<void()> work;
        qint64 every = 0; ///< repeat interval in milliseconds; 0 for work that runs once
    };

    void schedule(qint64 due, std::function<void()> work, qint64 every);

    QDateTime m_start;
    qint64 m_elapsed = 0;
    quint64 m_nextOrder = 0;
    QList<Item> m_items;
};
