/*
 * Accepts a JSON number as a qint64 when it is whole, taking one already stored as an integer
 * directly, because a double loses exactness above 2^53.
 */
#include "tasks/JsonNumber.h"

#include <QVariant>

std::optional<qint64> JsonNumber::wholeInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double real = value.toDouble();
    // The upper bound is exclusive: 2^63 is a valid double but one past the largest qint64.
    if (real != real || real < -9223372036854775808.0 || real >= 9223372036854775808.0 || qint64(real) != real)
        return std::nullopt;
    return qint64(real);
}
