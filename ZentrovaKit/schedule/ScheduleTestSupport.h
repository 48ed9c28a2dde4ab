#pragma once
// Phrases and a pinned zone shared by the reader's tests.

#include "schedule/SchedulePhrase.h"

#include <QString>
#include <QTimeZone>

namespace ScheduleTestSupport {

/// A phrase of `text` found at token `start`, ending at `end` (the next token when negative).
inline SchedulePhrase phrase(const QString &text, SchedulePhrase::Value value, qsizetype start, qsizetype end = -1)
{
    return SchedulePhrase{text, std::move(value), start, end < 0 ? start + 1 : end};
}

/// A zone with daylight saving, so the tests cross a change.
inline const QTimeZone &berlin()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

} // namespace ScheduleTestSupport
