/*
 * Binds each piece of work to m_context, as the context of a queued call or of a timer, so Qt
 * drops the work once that object is gone.
 */
#include "PellimoreAgent/QtScheduler.h"

#include <QTimer>

QDateTime QtScheduler::now() const
{
    return QDateTime::currentDateTimeUtc();
}

void QtScheduler::post(std::function<void()> work)
{
    // Queued explicitly, since the default connection type would run the work inside this call
    // when made on the same thread.
    QMetaObject::invokeMethod(&m_context, std::move(work), Qt::QueuedConnection);
}

void QtScheduler::postAfter(std::chrono::milliseconds delay, std::function<void()> work)
{
    QTimer::singleShot(delay, Qt::PreciseTimer, &m_context, std::move(work));
}

void QtScheduler::repeat(std::chrono::milliseconds interval, std::function<void()> work)
{
    auto *timer = new QTimer(&m_context);
    timer->setTimerType(Qt::CoarseTimer);
    timer->setInterval(interval);
    QObject::connect(timer, &QTimer::timeout, &m_context, std::move(work));
    timer->start();
}
