#pragma once
/// The group stage of the schedule sentence reader: splits the sentence into parts at commas,
/// semicolons and joining words, and tells for every phrase which part it stands in, so that a
/// time can be paired with the days of its own part.
///
/// Example: in "at 9 on weekdays, at 11 on weekends" the phrases "9" and "weekdays" stand in
/// part 0, "11" and "weekends" in part 1.

struct ReadingState;

namespace PhraseGroups {

/// Fills `groups` of the reading: for every phrase, keyed by its start token index, the number of
/// the part its first token stands in (0 for the first part). A part ends after a token that is
/// followed by "," or ";" or by one of "and", "or", "plus", "also", "then" (which starts the new
/// part), unless one phrase covers both tokens ("between 9 and 5" stays whole). No phrases give
/// an empty map.
void fill(ReadingState &state);

} // namespace PhraseGroups
