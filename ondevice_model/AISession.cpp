#include "ondevice_model/AISession.h"

#include "text/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Joins one question's parties: the model's thread, the caller's cancellation handler and the
// waiting caller, whose deadline is the time limit. The first result offered is the outcome; later
// ones are ignored. Racing work is cancelled only after the lock is released, so no callback (a
// model's own cancellation handling, say) ever runs under it.
class Race final {
public:
    Race() = default;
    Race(const Race &) = delete;
    Race &operator=(const Race &) = delete;

    void finish(AIResult<QString> result)
    {
        {
            std::lock_guard guard(m_lock);
            if (m_done)
                return;
            m_done = true;
            m_result = std::move(result);
        }
        m_resumed.notify_all();
        cancelAll();
    }

    // Registers racing work so that the outcome can cancel it; work added after the outcome is
    // cancelled at once.
    void add(std::stop_source task)
    {
        {
            std::lock_guard guard(m_lock);
            if (!m_done) {
                m_tasks.push_back(std::move(task));
                return;
            }
        }
        task.request_stop();
    }

    void cancelAll()
    {
        std::vector<std::stop_source> tasks;
        {
            std::lock_guard guard(m_lock);
            tasks.swap(m_tasks);
        }
        for (std::stop_source &task : tasks)
            task.request_stop();
    }

    // Waits for the outcome. The time limit is this wait's deadline on the monotonic clock rather
    // than a timer task: nothing else has to get a thread for it to fire, so a machine busy with
    // other work cannot starve it.
    AIResult<QString> wait(std::chrono::steady_clock::time_point deadline, const AIFailure &timeout)
    {
        {
            std::unique_lock guard(m_lock);
            if (m_resumed.wait_until(guard, deadline, [this] { return m_done; }))
                return *m_result;
        }
        finish(timeout);
        std::lock_guard guard(m_lock);
        return *m_result;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_resumed;
    bool m_done = false;
    std::optional<AIResult<QString>> m_result;
    std::vector<std::stop_source> m_tasks;
};

// A duration as the platform writes one: seconds with at least one decimal, "15.0 seconds",
// "0.25 seconds".
QString secondsText(std::chrono::milliseconds duration)
{
    const qint64 total = duration.count();
    const qint64 magnitude = total < 0 ? -total : total;
    QString fraction = QString::number(magnitude % 1000).rightJustified(3, u'0');
    while (fraction.size() > 1 && fraction.endsWith(u'0'))
        fraction.chop(1);
    return (total < 0 ? u"-"_s : u""_s) + QString::number(magnitude / 1000) + u'.' + fraction + u" seconds"_s;
}

} // namespace

AISession::AISession(std::shared_ptr<AIModel> model, QString instructions, std::chrono::milliseconds timeout)
    : m_model(std::move(model))
    , m_instructions(std::move(instructions))
    , m_timeout(timeout)
{
}

AIResult<QString> AISession::respond(const QString &prompt, qint64 maxTokens, std::stop_token cancel) const
{
    return run(request(prompt, std::nullopt, maxTokens), std::move(cancel));
}

qint64 AISession::promptBudget(qint64 reservedA, qint64 reservedB) const
{
    const qint64 tokens = m_model->contextSize() - reservedA - reservedB - Text::graphemeCount(m_instructions) / 3 - 50;
    return tokens > 0 ? tokens * 3 : 0;
}

AIResult<QString> AISession::run(const AIRequest &request, std::stop_token cancel) const
{
    if (cancel.stop_requested())
        return AIFailure::cancelled();
    const auto deadline = std::chrono::steady_clock::now() + m_timeout;
    const auto race = std::make_shared<Race>();
    // Runs on whichever thread cancels the caller; removed when this function returns, after
    // waiting for a run already under way.
    const std::stop_callback onCancel(cancel, [race] { race->finish(AIFailure::cancelled()); });

    std::stop_source modelTask;
    race->add(modelTask);
    if (!modelTask.stop_requested()) {
        try {
            // The thread holds the model, the request and the race itself, so a model that ignores
            // cancellation may outlive this call and the session without pointing at anything gone.
            std::thread([model = m_model, request, race, token = modelTask.get_token()] {
                race->finish(model->respond(request, token));
            }).detach();
        } catch (const std::system_error &error) {
            race->finish(AIFailure{AIFailure::Kind::Error,
                                   u"could not start the model: "_s + QString::fromLocal8Bit(error.what())});
        }
    }
    return race->wait(deadline, AIFailure{AIFailure::Kind::Timeout, u"no answer in "_s + secondsText(m_timeout)});
}

AIResult<QJsonValue> AISession::checkedJson(const QString &text, const AISchema &schema)
{
    // QJsonDocument reads only arrays and objects at the top; a bare string, number or literal is
    // read as the one item of a list around it.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + text.toUtf8() + ']', &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return AIFailure{AIFailure::Kind::Decoding, u"not JSON: "_s + Text::graphemePrefix(text, 120)};
    const QJsonValue value = document.array().first();
    if (auto message = AISchema::check(value, QStringLiteral("answer"), schema))
        return AIFailure{AIFailure::Kind::Decoding, *message};
    return value;
}

AIRequest AISession::request(const QString &prompt, std::optional<AISchema> schema, qint64 maxTokens) const
{
    return AIRequest{m_instructions, prompt, std::move(schema), maxTokens, /*greedy=*/true};
}

AIFailure AISession::decodingFailure(const QString &decoderError)
{
    return AIFailure{AIFailure::Kind::Decoding, Text::graphemePrefix(decoderError, 200)};
}
