/*
 * Answers requests from a stored function, after an optional delay, so that callers can be run
 * without a real model. The two short constructors delegate to the full one with an available
 * model and a window of 4096. The lock guards only the request log, which may therefore be read
 * from another thread while an answer is pending.
 */
#include "ondevice_model/FakeModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <condition_variable>
#include <thread>

FakeModel::FakeModel(AIAvailability availability, qint64 contextSize, std::optional<std::chrono::milliseconds> delay,
                     bool ignoresCancellation, Reply reply)
    : m_availability(availability)
    , m_contextSize(contextSize)
    , m_delay(delay)
    , m_ignoresCancellation(ignoresCancellation)
    , m_reply(std::move(reply))
{
}

FakeModel::FakeModel(QString replyText, std::optional<std::chrono::milliseconds> delay, bool ignoresCancellation)
    : FakeModel(AIAvailability::available(), 4096, delay, ignoresCancellation,
                [text = std::move(replyText)](const AIRequest &) -> AIResult<QString> { return text; })
{
}

FakeModel::FakeModel(AIFailure failure)
    : FakeModel(AIAvailability::available(), 4096, std::nullopt, false,
                [failure = std::move(failure)](const AIRequest &) -> AIResult<QString> { return failure; })
{
}

AIAvailability FakeModel::availability() const
{
    return m_availability;
}

qint64 FakeModel::contextSize() const
{
    return m_contextSize;
}

AIResult<QString> FakeModel::respond(const AIRequest &request, std::stop_token cancel)
{
    {
        // Released before any waiting, and taken before the availability check, so refused
        // requests are logged too.
        std::lock_guard guard(m_lock);
        m_log.append(request);
    }
    if (m_availability.reason)
        return AIFailure{AIFailure::Kind::Unavailable, AIUnavailableReasons::message(*m_availability.reason)};
    // Sleeps the full time and answers even if a stop was requested meanwhile.
    if (m_delay && m_ignoresCancellation) {
        std::this_thread::sleep_for(*m_delay);
        return m_reply(request);
    }
    if (m_delay) {
        // A wait that only cancellation ends early; the predicate never holds.
        std::mutex mutex;
        // The _any variant is needed because std::condition_variable has no wait that takes a stop
        // token.
        std::condition_variable_any woken;
        std::unique_lock guard(mutex);
        woken.wait_for(guard, cancel, *m_delay, [] { return false; });
    }
    // Also applies without a delay: a token stopped beforehand means the reply function is not
    // called.
    if (cancel.stop_requested())
        return AIFailure::cancelled();
    return m_reply(request);
}

void FakeModel::prewarm(const QString &)
{
}

QList<AIRequest> FakeModel::requests() const
{
    // The copy is made while the lock is held, so the caller's list is unaffected by later
    // requests.
    std::lock_guard guard(m_lock);
    return m_log;
}

QString FakeModel::json(const QJsonValue &value)
{
    if (value.isUndefined())
        return QStringLiteral("null");
    // QJsonDocument writes only arrays and objects; write the value as the one item of a list and
    // take the brackets off again. QJsonObject keeps its keys sorted.
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The string a is written as ["a"]; dropping the first and last byte leaves "a" with its
    // quotes.
    return QString::fromUtf8(list.sliced(1, list.size() - 2));
}
