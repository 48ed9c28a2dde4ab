/*
 * Keeps pending work in an unsorted list and searches it for the earliest item at each step of
 * advance, so work added by running work still runs in the same call if it falls due by the
 * target.
 */
#include "PellimoreAgent/VirtualClock.h"

#include <algorithm>

VirtualClock::VirtualClock(QDateTime start) : m_start(std::move(start)) {}

QDateTime VirtualClock::now() const
{
    return m_start.addMSecs(m_elapsed);
}

void VirtualClock::post(std::function<void()> work)
{
    schedule(m_elapsed, std::move(work), 0);
}

void VirtualClock::postAfter(std::chrono::milliseconds delay, std::function<void()> work)
{
    schedule(m_elapsed + delay.count(), std::move(work), 0);
}

void VirtualClock::repeat(std::chrono::milliseconds interval, std::function<void()> work)
{
    schedule(m_elapsed + interval.count(), std::move(work), interval.count());
}

void VirtualClock::schedule(qint64 due, std::function<void()> work, qint64 every)
{
    m_items.append(Item{due, m_nextOrder++, std::move(work), every});
}

void VirtualClock::advance(std::chrono::milliseconds step)
{
    const qint64 target = m_elapsed + step.count();
    while (true) {
        const auto next = std::min_element(m_items.begin(), m_items.end(), [](const Item &a, const Item &b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == m_items.end() || next->due > target)
            break;
        // Copied out and erased before it runs, because the work may schedule more and so
        // reallocate m_items.
        Item item = *next;
        m_items.erase(next);
        m_elapsed = item.due;
        // With a 20 ms interval, advance(50ms) from zero runs the work at 20 and 40 and leaves the
        // next run at 60.
        if (item.every > 0)
            schedule(item.due + item.every, item.work, item.every);
        item.work();
    }
    m_elapsed = target;
}
