#pragma once
/// One StartCalendarInterval dictionary of a launchd job: five optional numbers, an absent one
/// meaning "any". Values are kept as written, without a range check (launchd's weekday is 0 or 7
/// for Sunday; the readers of the entry decide what that means).
///
/// Example: CalendarEntry{.minute = 30, .hour = 7}.plistDictionary() gives {Minute = 30; Hour = 7}.

#include "launchd/PlistValue.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <optional>

struct CalendarEntry
{
    std::optional<qint64> minute = std::nullopt;
    std::optional<qint64> hour = std::nullopt;
    std::optional<qint64> day = std::nullopt;
    std::optional<qint64> weekday = std::nullopt;
    std::optional<qint64> month = std::nullopt;

    bool operator==(const CalendarEntry &) const = default;

    /// One integer under "Minute", "Hour", "Day", "Weekday", "Month" for each field present; an
    /// entry with no field gives an empty dictionary.
    PlistDictionary plistDictionary() const;

    /// Reads the five keys: an integer, a real (cut toward zero; one outside the 64-bit range or
    /// not a number is absent) or a boolean (1 or 0) counts; any other type is absent. Other keys
    /// are ignored.
    static CalendarEntry fromPlist(const PlistDictionary &dictionary);

    /// The JSON form, under "minute", "hour", "day", "weekday", "month"; absent fields are left out.
    QJsonObject toJson() const;

    /// Reads the JSON form: a missing key, or one whose value is not a whole number, is absent.
    static CalendarEntry fromJson(const QJsonObject &object);
};

/// Field by field, so entries can key a QHash or QSet.
size_t qHash(const CalendarEntry &entry, size_t seed = 0);
