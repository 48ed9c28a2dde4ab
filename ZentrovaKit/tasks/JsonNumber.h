#pragma once
/// How the task files read numbers from JSON: a whole 64-bit integer, as the platform's decoder
/// gives it for an integer field.
///
/// Example: JsonNumber::wholeInteger(QJsonValue(5.0)) gives 5; QJsonValue(5.5) gives nothing.

#include <QJsonValue>
#include <optional>

namespace JsonNumber {

/// The value when it is a JSON number holding a whole 64-bit integer. Whole reals ("1.0") count;
/// fractions, NaN, numbers beyond the range and every other type give nothing.
std::optional<qint64> wholeInteger(const QJsonValue &value);

} // namespace JsonNumber
