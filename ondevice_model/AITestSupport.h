#pragma once
// Shared by the model layer's tests: printers for failures and results, a bounded wait for a
// condition reached on another thread, and a model whose calls the test holds and releases.

#include "ondevice_model/AIModel.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <thread>

inline void PrintTo(const AIFailure &failure, std::ostream *out)
{
    *out << "AIFailure(" << AIFailure::kindText(failure.kind).toStdString() << ", \"" << failure.message.toStdString()
         << "\")";
}

/// Polls `condition` until it holds or 10 seconds have passed; true when it held.
inline bool eventually(const std::function<bool()> &condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// A model whose every call waits until the test releases it: it answers then. Unless it ignores
/// cancellation, the caller's cancellation ends the wait with Cancelled. It notes calls started and
/// finished and whether each saw the cancellation, and reports its own destruction.
class HeldModel final : public AIModel {
public:
    HeldModel(bool ignoresCancellation, std::promise<void> destroyed)
        : m_ignoresCancellation(ignoresCancellation)
        , m_destroyed(std::move(destroyed))
    {
    }
    ~HeldModel() override { m_destroyed.set_value(); }

    AIAvailability availability() const override { return AIAvailability::available(); }
    qint64 contextSize() const override { return 4096; }
    void prewarm(const QString &) override {}

    AIResult<QString> respond(const AIRequest &, std::stop_token cancel) override
    {
        std::unique_lock guard(m_lock);
        ++m_started;
        m_changed.notify_all();
        if (m_ignoresCancellation)
            m_changed.wait(guard, [this] { return m_released; });
        else
            m_changed.wait(guard, cancel, [this] { return m_released; });
        m_sawCancellation = cancel.stop_requested();
        ++m_finished;
        m_changed.notify_all();
        if (!m_released)
            return AIFailure::cancelled();
        return QStringLiteral("held answer");
    }

    bool waitUntilStarted()
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(10), [this] { return m_started > 0; });
    }

    bool waitUntilFinished()
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(10), [this] { return m_finished > 0; });
    }

    void release()
    {
        std::lock_guard guard(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

    int finished() const
    {
        std::lock_guard guard(m_lock);
        return m_finished;
    }

    bool sawCancellation() const
    {
        std::lock_guard guard(m_lock);
        return m_sawCancellation;
    }

private:
    const bool m_ignoresCancellation;
    std::promise<void> m_destroyed;
    mutable std::mutex m_lock;
    std::condition_variable_any m_changed;
    int m_started = 0;
    int m_finished = 0;
    bool m_released = false;
    bool m_sawCancellation = false;
};
