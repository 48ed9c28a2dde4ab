#pragma once
/// What the schedule sentence reader found in one sentence: the phrases that stand, what
/// negations removed, what stays open, how the phrases group into sentence parts, and a refusal
/// when the sentence asks for something launchd cannot do.
///
/// Example: for a reading of "every weekday at 7:30", reading.times() gives the one time phrase
/// "7:30" and reading.days() the days phrase "weekday".

#include "schedule/ScheduleCue.h"
#include "schedule/SchedulePhrase.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct ScheduleReading {
    /// The phrases that stand, ordered by `start`.
    QList<SchedulePhrase> phrases;
    /// Texts of phrases that a negation removed.
    QStringList negated;
    /// A day phrase was negated: the days are open.
    bool daysUnknown = false;
    /// A time or hour-range phrase was negated: the times are open.
    bool timesUnknown = false;
    /// Negation cues that attached to no phrase, each with its surrounding words.
    QStringList unattachedNegations;
    /// For each phrase, keyed by its `start` token index, the number of its sentence part (0 first).
    QMap<qsizetype, qsizetype> groups;
    /// The text of the first date phrase that names no real day.
    std::optional<QString> impossibleDate;
    /// What the sentence asks for that launchd cannot do ("every few days").
    std::optional<QString> unsupported;
    /// Texts of time and hour-range phrases whose morning or evening is open.
    QStringList ambiguousTimes;

    /// The phrases of one kind, in phrase order.
    QList<SchedulePhrase> dates() const;
    QList<SchedulePhrase> monthDays() const;
    /// Phrases whose value is `Days` or `EveryDay`.
    QList<SchedulePhrase> days() const;
    QList<SchedulePhrase> durations() const;
    QList<SchedulePhrase> times() const;
    QList<SchedulePhrase> ranges() const;
    /// The distinct cues of the `Cue` phrases, in order of first appearance.
    QList<ScheduleCue> cues() const;

    bool operator==(const ScheduleReading &) const = default;
};
