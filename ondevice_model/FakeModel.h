#pragma once
/// A language model that answers from a script and logs every request, so that the session and
/// everything above it can run without the platform's model. It can be told to be unavailable,
/// to take time, and to ignore cancellation while it takes that time.
///
/// Example:
///     auto model = std::make_shared<FakeModel>(FakeModel::json(QJsonObject{{u"time"_s, u"9"_s}}));
///     AISession(model, instructions, std::chrono::seconds(15)).respond<Picks>(...);
///     model->requests().size();   // 1

#include "ondevice_model/AIModel.h"

#include <QJsonValue>
#include <QList>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

class FakeModel final : public AIModel {
public:
    /// The script: the outcome of each request.
    using Reply = std::function<AIResult<QString>(const AIRequest &)>;

    FakeModel(AIAvailability availability, qint64 contextSize, std::optional<std::chrono::milliseconds> delay,
              bool ignoresCancellation, Reply reply);
    /// Available, 4096 tokens, answering `replyText` to every request.
    explicit FakeModel(QString replyText, std::optional<std::chrono::milliseconds> delay = std::nullopt,
                       bool ignoresCancellation = false);
    /// Available, 4096 tokens, no delay, failing every request with `failure`.
    explicit FakeModel(AIFailure failure);

    FakeModel(const FakeModel &) = delete;
    FakeModel &operator=(const FakeModel &) = delete;

    AIAvailability availability() const override;
    qint64 contextSize() const override;

    /// Logs the request, then: an unavailable model fails with Unavailable and its reason's
    /// sentence; otherwise waits out the delay (cut short by `cancel` unless cancellation is
    /// ignored), fails with Cancelled when the caller cancelled (not checked after an ignored
    /// wait), and otherwise gives the script's outcome.
    AIResult<QString> respond(const AIRequest &request, std::stop_token cancel) override;

    /// Does nothing.
    void prewarm(const QString &instructions) override;

    /// Every request received, in arrival order.
    QList<AIRequest> requests() const;

    /// Compact JSON text of `value`, keys of every object sorted; "null" for a value JSON cannot
    /// hold. For building replies to requests with a schema.
    static QString json(const QJsonValue &value);

private:
    const AIAvailability m_availability;
    const qint64 m_contextSize;
    const std::optional<std::chrono::milliseconds> m_delay;
    const bool m_ignoresCancellation;
    const Reply m_reply;
    mutable std::mutex m_lock;
    QList<AIRequest> m_log;
};
