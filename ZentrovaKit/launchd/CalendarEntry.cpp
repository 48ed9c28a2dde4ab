/*
 * Converts calendar entries to and from property lists and JSON, and hashes them. One table pairs
 * each member with its two keys, and the conversions and the hash loop over it, so a field without
 * a row would be silently left out of them. When reading, an unusable value leaves its field
 * absent instead of failing the whole entry.
 */
#include "launchd/CalendarEntry.h"

#include <QJsonValue>
#include <QVariant>
#include <cmath>

namespace {

struct Field
{
    std::optional<qint64> CalendarEntry::*member;
    const char16_t *plistKey;
    const char16_t *jsonKey;
};

constexpr Field fields[] = {
    {&CalendarEntry::minute, u"Minute", u"minute"},
    {&CalendarEntry::hour, u"Hour", u"hour"},
    {&CalendarEntry::day, u"Day", u"day"},
    {&CalendarEntry::weekday, u"Weekday", u"weekday"},
    {&CalendarEntry::month, u"Month", u"month"},
};

// A real cut toward zero, when the result fits: converting anything else is undefined.
std::optional<qint64> truncated(double value)
{
    // 2^63 is exact as a double but one too large for qint64, so the upper bound is excluded,
    // while -2^63 itself fits.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(value) || value >= limit || value < -limit)
        return std::nullopt;
    return qint64(std::trunc(value));
}

// The launchd number rule: integers as they are, reals cut toward zero, booleans as 1 and 0.
std::optional<qint64> launchdNumber(const PlistValue *value)
{
    if (!value)
        return std::nullopt;
    if (const auto integer = value->asInteger())
        return integer;
    if (const auto real = value->asReal())
        return truncated(*real);
    if (const auto flag = value->asBoolean())
        return *flag ? 1 : 0;
    return std::nullopt;
}

} // namespace

PlistDictionary CalendarEntry::plistDictionary() const
{
    PlistDictionary dictionary;
    for (const Field &field : fields) {
        // Tests presence, not the number, so a minute of 0 is still written.
        if (const auto &value = this->*field.member)
            dictionary.insert(QString::fromUtf16(field.plistKey), PlistValue::integer(*value));
    }
    return dictionary;
}

CalendarEntry CalendarEntry::fromPlist(const PlistDictionary &dictionary)
{
    CalendarEntry entry;
    for (const Field &field : fields)
        entry.*field.member = launchdNumber(dictionary.value(QString::fromUtf16(field.plistKey)));
    return entry;
}

QJsonObject CalendarEntry::toJson() const
{
    QJsonObject object;
    for (const Field &field : fields) {
        if (const auto &value = this->*field.member)
            object.insert(QString::fromUtf16(field.jsonKey), *value);
    }
    return object;
}

CalendarEntry CalendarEntry::fromJson(const QJsonObject &object)
{
    CalendarEntry entry;
    for (const Field &field : fields) {
        const QJsonValue value = object.value(QString::fromUtf16(field.jsonKey));
        if (!value.isDouble())
            continue;
        // Whole numbers arrive as 64-bit integers; anything with a fraction is not a calendar value.
        const QVariant number = value.toVariant();
        // The integer branch keeps numbers above 2^53 exact, which a double can't promise. 7.5
        // matches neither branch, and 1e19 is whole but too large, so both leave the field absent.
        if (number.typeId() == QMetaType::LongLong || number.typeId() == QMetaType::Int)
            entry.*field.member = number.toLongLong();
        else if (const double real = value.toDouble(); std::trunc(real) == real)
            entry.*field.member = truncated(real);
    }
    return entry;
}

size_t qHash(const CalendarEntry &entry, size_t seed)
{
    QtPrivate::QHashCombine combine;
    for (const Field &field : fields) {
        const auto &value = entry.*field.member;
        // An absent field and a 0 both give 0 in the next step; mixing in the presence flag tells
        // them apart.
        seed = combine(seed, value.has_value());
        seed = combine(seed, value.value_or(0));
    }
    return seed;
}
