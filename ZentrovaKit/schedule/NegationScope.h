#pragma once
/// The negation stage of the schedule sentence reader: finds where the sentence negates
/// something ("not on weekends", "Mondays excluded"), takes the phrases each negation covers out
/// of the reading and records what became open.
///
/// Example: for "every day at 9 except Mondays", NegationScope::apply moves "Mondays" and
/// "every day" from `phrases` to `negated` and sets `daysUnknown`; "9" stays.

struct ReadingState;

namespace NegationScope {

/// Runs on the finished, sorted phrase list of `state`. A cue inside a recognised phrase
/// ("not using") negates nothing; a cue that reaches no phrase within three tokens is reported
/// in `unattachedNegations` with its neighbouring words. Negated phrases leave `phrases` and
/// their texts go to `negated`; a negated day phrase sets `daysUnknown` and takes every other
/// day phrase along, a negated time or hour range sets `timesUnknown` and takes every other time
/// (hour ranges stay). A sentence without cues changes nothing.
void apply(ReadingState &state);

} // namespace NegationScope
