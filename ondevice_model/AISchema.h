#pragma once
/// The small schema language in which a request describes the shape of a structured answer, and
/// the check of a parsed answer against it.
///
/// Example:
///     const AISchema schema = AISchema::object({
///         AIField(u"time"_s, AISchema::optional(AISchema::choice({u"none"_s, u"7:30"_s}))),
///     });
///     AISchema::check(QJsonObject{{u"time"_s, u"8"_s}}, u"answer"_s, schema)
///     // gives "answer.time: “8” isn't one of the choices"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

struct AIField;

struct AISchema {
    enum class Kind { Integer, Choice, Array, Object, Optional, String, Number, Bool };

    /// A closed range of whole numbers, both bounds included.
    struct Range {
        qint64 lower = 0;
        qint64 upper = 0;
        bool operator==(const Range &) const = default;
    };

    Kind kind = Kind::String;
    std::optional<Range> range;            ///< Integer: the allowed values, if limited
    QStringList choices;                   ///< Choice: the allowed texts
    std::shared_ptr<const AISchema> inner; ///< Array: the item schema; Optional: the inner schema
    std::optional<qint64> max;             ///< Array: the most items allowed, if limited
    std::vector<AIField> fields;           ///< Object: the fields, in order

    static AISchema integer(std::optional<Range> range = std::nullopt);
    static AISchema choice(QStringList texts);
    static AISchema array(const AISchema &item, std::optional<qint64> max = std::nullopt);
    static AISchema object(std::vector<AIField> fields);
    static AISchema optional(const AISchema &inner);
    static AISchema string();
    static AISchema number();
    static AISchema boolean();

    /// Structural: same kind and equal payloads, nested schemas compared by value.
    bool operator==(const AISchema &other) const;

    /// Checks a parsed JSON value against `schema`; `path` names the value in messages (the root
    /// is "answer"). Nothing when the value is valid, otherwise the first problem found, such as
    /// "answer.time: missing", "answer: 32 is outside 1...31" or "answer[1]: not text".
    /// JSON true and false count as numbers (1 and 0); objects may carry keys the schema does not
    /// name; an empty object or list is valid.
    static std::optional<QString> check(const QJsonValue &value, const QString &path, const AISchema &schema);
};

/// One key of an object schema.
struct AIField {
    QString name;
    std::optional<QString> description; ///< guidance for the model about this field
    AISchema schema;

    AIField(QString name, AISchema schema, std::optional<QString> description = std::nullopt);

    bool operator==(const AIField &) const = default;
};
