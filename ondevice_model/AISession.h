#pragma once
/// How the rest of the system asks a model a question: one stateless request at a time, raced
/// against a time limit, ended at once by the caller's cancellation, and for a structured answer
/// checked against its schema before it is decoded.
///
/// Example:
///     AISession session(model, instructions, std::chrono::seconds(15));
///     std::stop_source cancel;   // cancel.request_stop() from any thread ends the question at once
///     const AIResult<Picks> picks = session.respond<Picks>(prompt, schema, 80, &decodePicks,
///                                                          cancel.get_token());
///
/// Every call blocks the calling thread until exactly one outcome is known, and fails only with an
/// AIFailure: the model's own failure unchanged, Timeout ("no answer in 15.0 seconds"), Cancelled
/// (empty message), or Decoding for an answer that is not JSON, fails its schema or does not decode.

#include "ondevice_model/AIFailure.h"
#include "ondevice_model/AIModel.h"
#include "ondevice_model/AISchema.h"

#include <QJsonValue>
#include <QString>
#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <stop_token>
#include <variant>

/// A type that carries its own answer schema and decodes itself from a checked JSON value (the
/// error text describes why decoding failed).
template <typename T>
concept AIGenerable = requires(const QJsonValue &value) {
    { T::aiSchema() } -> std::convertible_to<AISchema>;
    { T::fromJson(value) } -> std::same_as<std::variant<T, QString>>;
};

class AISession {
public:
    /// Decodes a value that has passed the schema check; an error text says why it cannot.
    template <typename T>
    using Decoder = std::function<std::variant<T, QString>(const QJsonValue &)>;

    AISession(std::shared_ptr<AIModel> model, QString instructions, std::chrono::milliseconds timeout);

    const std::shared_ptr<AIModel> &model() const { return m_model; }
    const QString &instructions() const { return m_instructions; }
    void setInstructions(QString instructions) { m_instructions = std::move(instructions); }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    /// A free-text answer: the session's instructions, `prompt`, no schema, greedy decoding.
    [[nodiscard]] AIResult<QString> respond(const QString &prompt, qint64 maxTokens, std::stop_token cancel = {}) const;

    /// A structured answer: the request carries `schema`; the reply must parse as JSON (a bare
    /// string, number, true, false or null counts), pass the schema check and decode.
    template <typename T>
    [[nodiscard]] AIResult<T> respond(const QString &prompt, const AISchema &schema, qint64 maxTokens,
                                      const Decoder<T> &decode, std::stop_token cancel = {}) const
    {
        const AIResult<QString> reply = run(request(prompt, schema, maxTokens), std::move(cancel));
        if (const auto *failure = std::get_if<AIFailure>(&reply))
            return *failure;
        return answer<T>(std::get<QString>(reply), schema, decode);
    }

    /// As above, with the type's own schema and decoder.
    template <AIGenerable T>
    [[nodiscard]] AIResult<T> respond(const QString &prompt, qint64 maxTokens, std::stop_token cancel = {}) const
    {
        return respond<T>(prompt, T::aiSchema(), maxTokens, Decoder<T>(&T::fromJson), std::move(cancel));
    }

    /// Characters left for a prompt when `reservedA` and `reservedB` tokens are held back:
    /// (context size − reservedA − reservedB − characters of the instructions / 3 − 50) × 3, and 0
    /// when that is not positive.
    qint64 promptBudget(qint64 reservedA, qint64 reservedB) const;

    /// The core of every variant: asks the model for `request` on a thread of its own and waits for
    /// the first of the answer, the time limit and `cancel`. A caller cancelled before the call gets
    /// Cancelled and the model is not asked. When the time limit or the caller wins, the model's
    /// call is cancelled and its late answer ignored; a model that ignores cancellation finishes in
    /// the background, keeping itself alive until it returns.
    [[nodiscard]] AIResult<QString> run(const AIRequest &request, std::stop_token cancel) const;

    /// Parses a reply and checks it against `schema`: "not JSON: " + its first 120 characters, or
    /// the check's message, as Decoding failures.
    [[nodiscard]] static AIResult<QJsonValue> checkedJson(const QString &text, const AISchema &schema);

    /// checkedJson, then `decode`; a decoder's error becomes a Decoding failure with its first 200
    /// characters.
    template <typename T>
    [[nodiscard]] static AIResult<T> answer(const QString &text, const AISchema &schema, const Decoder<T> &decode)
    {
        const AIResult<QJsonValue> checked = checkedJson(text, schema);
        if (const auto *failure = std::get_if<AIFailure>(&checked))
            return *failure;
        std::variant<T, QString> decoded = decode(std::get<QJsonValue>(checked));
        if (auto *error = std::get_if<QString>(&decoded))
            return decodingFailure(*error);
        return std::get<T>(std::move(decoded));
    }

private:
    AIRequest request(const QString &prompt, std::optional<AISchema> schema, qint64 maxTokens) const;
    static AIFailure decodingFailure(const QString &decoderError);

    std::shared_ptr<AIModel> m_model;
    QString m_instructions;
    std::chrono::milliseconds m_timeout;
};
