#pragma once
/// The rule-based reader of a typed schedule sentence: runs the reader's stages in a fixed order
/// over the sentence's tokens and returns the phrases it recognised, what a negation removed,
/// what stays open and how the phrases group; or, instead of phrases, a refusal when the sentence
/// asks for a schedule that launchd cannot express. It never asks the language model.
///
/// Example:
///     SchedulePhrases::read(QStringLiteral("every weekday at 7:30"), now, zone).phrases;
///     // "weekday" (Monday to Friday) and "7:30" (7:30, morning or evening open)
///     SchedulePhrases::read(QStringLiteral("every 3 days"), now, zone).unsupported;
///     // "every few days"

#include "schedule/ScheduleReading.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QTimeZone>

namespace SchedulePhrases {

/// One schedule that launchd cannot express: where the pattern matches the sentence's padded
/// lower-case words, the reading is refused with the phrase.
struct UnsupportedPattern {
    QRegularExpression pattern;
    QString phrase;
};

/// The refusals, in the order they are tried ("every few days", "every few weeks", ...).
const QList<UnsupportedPattern> &unsupportedPatterns();

/// Reads one sentence. `now` and `zone` serve only "today", "tomorrow" and "next"/"this" with a
/// weekday (the date they name) and weekday numbers. Never fails: any text gives a reading, an
/// empty one for an empty sentence. A refusal before any phrase is read (a decimal interval,
/// "every 3 days", "the first Monday") gives a reading whose only field is `unsupported`; a
/// monthly or weekly sentence without its day keeps the phrases and negations read so far, with
/// `groups` and `ambiguousTimes` empty.
ScheduleReading read(const QString &sentence, const QDateTime &now, const QTimeZone &zone);

} // namespace SchedulePhrases
