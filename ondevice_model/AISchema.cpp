/*
 * Builds schema trees and walks a parsed JSON value along them. The factory functions set a kind
 * and only the payload belonging to it; check then switches on the kind and calls itself for list
 * items, object fields and optional values, extending the path as it goes down. The first problem
 * found is passed straight up as the message, and an empty result means the value fits. Nested
 * schemas are held through shared pointers to const, so copies of a schema can share them.
 */
#include "ondevice_model/AISchema.h"

#include "text/Text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QVariant>
#include <cmath>

using namespace Qt::StringLiterals;

AISchema AISchema::integer(std::optional<Range> range)
{
    AISchema schema;
    schema.kind = Kind::Integer;
    schema.range = range;
    return schema;
}

AISchema AISchema::choice(QStringList texts)
{
    AISchema schema;
    schema.kind = Kind::Choice;
    schema.choices = std::move(texts);
    return schema;
}

AISchema AISchema::array(const AISchema &item, std::optional<qint64> max)
{
    AISchema schema;
    schema.kind = Kind::Array;
    // The item is copied to the heap because a struct cannot contain itself by value; later
    // changes to the caller's schema do not reach this one.
    schema.inner = std::make_shared<const AISchema>(item);
    schema.max = max;
    return schema;
}

AISchema AISchema::object(std::vector<AIField> fields)
{
    AISchema schema;
    schema.kind = Kind::Object;
    schema.fields = std::move(fields);
    return schema;
}

AISchema AISchema::optional(const AISchema &inner)
{
    AISchema schema;
    schema.kind = Kind::Optional;
    schema.inner = std::make_shared<const AISchema>(inner);
    return schema;
}

AISchema AISchema::string()
{
    return {};
}

AISchema AISchema::number()
{
    AISchema schema;
    schema.kind = Kind::Number;
    return schema;
}

AISchema AISchema::boolean()
{
    AISchema schema;
    schema.kind = Kind::Bool;
    return schema;
}

bool AISchema::operator==(const AISchema &other) const
{
    // Comparing the fields leads back to this operator through each field's own schema.
    if (kind != other.kind || range != other.range || choices != other.choices || max != other.max
        || fields != other.fields)
        return false;
    // Compares what the pointers lead to, as two schemas built separately never share an address.
    // Two absent inner schemas are equal; one absent and one present are not.
    if (!inner || !other.inner)
        return !inner && !other.inner;
    return *inner == *other.inner;
}

AIField::AIField(QString name, AISchema schema, std::optional<QString> description)
    : name(std::move(name))
    , description(std::move(description))
    , schema(std::move(schema))
{
}

// The answer came from a model, so a whole number may be written in any JSON form ("3", "3.0",
// "3e0"); it counts when its value has no fractional part. Booleans count as 1 and 0, as they do
// for `number`.
static std::optional<QString> checkInteger(const QJsonValue &value, const QString &path, const AISchema &schema)
{
    if (!value.isDouble() && !value.isBool())
        return path + u": not a whole number"_s;
    std::optional<qint64> whole;
    QString wholeText;
    if (value.isBool()) {
        whole = value.toBool() ? 1 : 0;
    } else if (value.toVariant().typeId() == QMetaType::LongLong) {
        // Read without passing through a double, which would round numbers beyond 2^53:
        // -9007199254740993 would become -9007199254740992.
        whole = value.toInteger();
    } else {
        const double number = value.toDouble();
        // 2.5 rounds to 3 and is refused; 3.0 rounds to itself and goes on.
        if (std::round(number) != number)
            return path + u": not a whole number"_s;
        // Beyond the signed 64-bit range a double has no integer to convert to; such a value lies
        // outside every range a schema can state.
        if (number >= -9223372036854775808.0 && number < 9223372036854775808.0)
            whole = static_cast<qint64>(number);
        else
            wholeText = QString::number(number, 'f', 0);
    }
    // Without a range every whole number passes, even one too large for 64 bits.
    if (!schema.range)
        return std::nullopt;
    if (whole && *whole >= schema.range->lower && *whole <= schema.range->upper)
        return std::nullopt;
    if (whole)
        wholeText = QString::number(*whole);
    return path + u": "_s + wholeText + u" is outside "_s + QString::number(schema.range->lower) + u"..."_s
        + QString::number(schema.range->upper);
}

std::optional<QString> AISchema::check(const QJsonValue &value, const QString &path, const AISchema &schema)
{
    switch (schema.kind) {
    case Kind::Integer:
        return checkInteger(value, path, schema);
    case Kind::Choice: {
        if (!value.isString())
            return path + u": not text"_s;
        const QString text = value.toString();
        for (const QString &choice : schema.choices) {
            // Canonical equivalence accepts an accented letter written as one code point or as a
            // letter plus a combining mark; a plain comparison would refuse one of them.
            if (Text::canonicallyEqual(text, choice))
                return std::nullopt;
        }
        // The quoted text is cut to 40 graphemes so that a long answer cannot swell the message.
        return path + u": \u201C"_s + Text::graphemePrefix(text, 40) + u"\u201D isn't one of the choices"_s;
    }
    case Kind::Array: {
        if (!value.isArray())
            return path + u": not a list"_s;
        const QJsonArray items = value.toArray();
        // The length is checked before the items, so [1, 2, 3] against at most two strings reports
        // the count, not item 0.
        if (schema.max && items.size() > *schema.max)
            return path + u": "_s + QString::number(items.size()) + u" items, at most "_s + QString::number(*schema.max);
        for (qsizetype i = 0; schema.inner && i < items.size(); ++i) {
            if (auto message = check(items[i], path + u'[' + QString::number(i) + u']', *schema.inner))
                return message;
        }
        return std::nullopt;
    }
    case Kind::Object: {
        if (!value.isObject())
            return path + u": not an object"_s;
        const QJsonObject object = value.toObject();
        // Walks the schema's fields, not the object's keys: the schema's order decides which
        // problem is reported first, and extra keys are never looked at.
        for (const AIField &field : schema.fields) {
            const QString fieldPath = path + u'.' + field.name;
            const auto found = object.constFind(field.name);
            if (found == object.constEnd()) {
                // Only an Optional field may be absent. A key present with null goes on to the
                // check below, where Optional accepts it and the other kinds refuse it.
                if (field.schema.kind != Kind::Optional)
                    return fieldPath + u": missing"_s;
                continue;
            }
            if (auto message = check(*found, fieldPath, field.schema))
                return message;
        }
        return std::nullopt;
    }
    case Kind::Optional:
        if (value.isNull() || !schema.inner)
            return std::nullopt;
        // The path stays as it is, because an optional wrapper adds no level to the JSON.
        return check(value, path, *schema.inner);
    case Kind::String:
        if (!value.isString())
            return path + u": not text"_s;
        return std::nullopt;
    case Kind::Number:
        if (!value.isDouble() && !value.isBool())
            return path + u": not a number"_s;
        return std::nullopt;
    case Kind::Bool:
        if (!value.isBool())
            return path + u": not true/false"_s;
        return std::nullopt;
    }
    return std::nullopt;
}
