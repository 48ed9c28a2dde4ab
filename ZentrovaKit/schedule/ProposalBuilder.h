#pragma once
/// The rule builder of schedule proposals: from the rule reading of a sentence, the candidate
/// trigger kinds and the model's picks (possibly all empty) it decides every field of a
/// `ScheduleProposal` by fixed rules, using a pick only where it names one of the listed phrases.
///
/// Example:
///     const ScheduleReading reading = SchedulePhrases::read(u"every weekday at 7:30"_s, now, zone);
///     const ScheduleProposal proposal =
///         ProposalBuilder::propose(reading, {Trigger::Kind::Weekly}, ProposalBuilder::Picks{});
///     // kind Weekly, 7:30, weekdays [1, 2, 3, 4, 5], no notes, nothing missing

#include "schedule/SchedulePhrase.h"
#include "schedule/ScheduleProposal.h"
#include "schedule/ScheduleReading.h"
#include "tasks/Trigger.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ProposalBuilder {

/// The model's answer: one optional pick per field, each a phrase label (a kind title for `kind`).
struct Picks {
    std::optional<QString> kind;    ///< JSON "kind": a title of a candidate kind
    std::optional<QString> time;    ///< "time": a label of a time phrase
    std::optional<QString> days;    ///< "days": a label of a days phrase
    std::optional<QString> every;   ///< "every": a label of a repeating duration
    std::optional<QString> idle;    ///< "idle": a label of any duration
    std::optional<QString> between; ///< "between": a label of an hour range

    /// Reads the answer object: every key is optional, a null value counts as absent and other
    /// keys are ignored. A known key holding anything but a text makes the whole answer unreadable
    /// (nothing), as any other malformed answer.
    static std::optional<Picks> fromJson(const QJsonObject &object);

    bool operator==(const Picks &) const = default;
};

/// One label per phrase: its text, with " (2)", " (3)" ... added to later phrases of the same
/// text, so every label names exactly one phrase of the list.
QStringList labels(const QList<SchedulePhrase> &phrases);

/// The phrase whose label equals `text` exactly; nothing for no text, for "none" and for a text
/// that names no phrase of the list.
std::optional<SchedulePhrase> pick(const std::optional<QString> &text, const QList<SchedulePhrase> &phrases);

/// The first kind of `kinds` whose title (`Trigger::title`) equals `text` exactly, or nothing.
std::optional<Trigger::Kind> kindFromLabel(const QString &text, const QList<Trigger::Kind> &kinds);

/// The proposal for a reading (see the header comment); `byRules` is left false for the caller
/// to set. Never fails: what cannot be decided becomes an entry of `missing` or a note.
ScheduleProposal propose(const ScheduleReading &reading, const QList<Trigger::Kind> &kinds, const Picks &picks);

} // namespace ProposalBuilder
