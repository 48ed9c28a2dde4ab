#pragma once
/// Why a model call gave no answer: the one error value of every model call.
///
/// Example: a cancelled caller always gets AIFailure::cancelled(), that is kind Cancelled with an
/// empty message; AIFailure::kindFromText(u"rateLimited") gives Kind::RateLimited.

#include <QString>
#include <QStringView>
#include <optional>
#include <variant>

struct AIFailure {
    enum class Kind {
        Refusal,     ///< the model refused to answer
        Guardrail,   ///< the platform's content guardrail stopped the request or the answer
        Context,     ///< instructions, prompt and answer do not fit the context window
        RateLimited, ///< the platform is rate-limiting this program or is busy
        Unavailable, ///< the model cannot be used
        Language,    ///< the language or locale of the request is not supported
        Decoding,    ///< the answer is not what the request asked for
        Timeout,     ///< no answer came within the time limit
        Cancelled,   ///< the caller cancelled
        Error,       ///< anything else
    };

    Kind kind = Kind::Error;
    /// For logs and display only; empty for Cancelled.
    QString message;

    /// The failure every layer reports for a cancelled caller.
    static AIFailure cancelled();

    /// The stored form of a kind, equal to its name ("rateLimited"); also its JSON string.
    static QString kindText(Kind kind);
    /// The kind whose stored form equals `text` exactly; nothing for any other text.
    static std::optional<Kind> kindFromText(QStringView text);
    /// True for the kinds after which the same request may succeed later: rate-limited, timeout,
    /// unavailable.
    static bool isTransient(Kind kind);

    bool operator==(const AIFailure &) const = default;
};

/// The outcome of a model call: the value, or the one failure.
template <typename T>
using AIResult = std::variant<T, AIFailure>;
