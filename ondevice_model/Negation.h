#pragma once
/// Finds negations in a short English or Spanish sentence such as a schedule description
/// ("every day except Sunday", "weekends no", "Mondays don’t work", "todos menos el lunes"), by
/// rules on the words alone: which words negate, whether they negate what follows or what
/// precedes, and, on request, which words they negate.
///
/// Positions are UTF-16 indices into the sentence (TextRange), the same kind the schedule
/// tokenizer reports. Nothing here fails: any text, empty included, gives a result.
///
/// Example:
///   const QList<Negation::Cue> cues = Negation::cues(u"every day except Sunday"_s);
///   // one cue: range {10, 16} ("except"), reach Following, first = last = 2

#include "text/TextRange.h"

#include <QChar>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace Negation {

/// Which way a cue negates.
enum class Reach {
    Following, ///< what comes after it ("except Sunday")
    Preceding, ///< what comes before it ("Sundays excluded")
};

/// One word of the sentence.
struct Word {
    /// Case and diacritics removed, lower-cased, every "’" written "'".
    QString text;
    /// From the word's first character to just after its last.
    TextRange range;
    /// The character right after the word is ".".
    bool period = false;
    /// The first of ",;:.?!" between the end of this word and the next word (or the end).
    std::optional<QChar> breakAfter;
    /// The word's first character, as written, is an upper-case letter.
    bool capitalized = false;

    bool operator==(const Word &) const = default;
};

/// One negation cue of one or two words.
struct Cue {
    /// From the first cue word's start to the last cue word's end.
    TextRange range;
    Reach reach = Reach::Following;
    /// Indexes into words(text) of the first and last cue word (equal for a one-word cue).
    qsizetype first = 0;
    qsizetype last = 0;
    /// A "no" or "not" that ends a sentence; it negates what precedes.
    bool closing = false;

    bool operator==(const Cue &) const = default;
};

/// The words of the text, in text order. A word starts at a letter or a number and goes on over
/// letters and numbers; "'", "’" and "-" stay inside only when a letter or number follows ("9-5"
/// is one word). Characters are extended grapheme clusters.
QList<Word> words(const QString &text);

/// The negation cues of the text, in text order, never overlapping.
QList<Cue> cues(const QString &text);

/// The indexes of the words that the cues of `text` negate. `words` is words(text), supplied by
/// the caller; `ahead` and `behind` are how many words a following or preceding cue looks past;
/// with `list` a following cue negates the run of words after it up to a break or a contrast
/// word ("but", "instead", ...), at most ahead + 2 of them.
QSet<qsizetype> scopes(const QList<Word> &words, const QString &text, qsizetype ahead, qsizetype behind,
                       bool list);

/// Whether the text holds any negation cue.
bool hasNegation(const QString &text);

/// Whether a word overlapping `range` (positions in `text`) is negated; false when none does.
bool isNegated(TextRange range, const QString &text, qsizetype ahead, qsizetype behind, bool list);

/// Whether `phrase`, found as a sequence of words in `text` (its first occurrence), is negated;
/// false when the phrase has no words or does not occur.
bool isNegated(const QString &phrase, const QString &text, qsizetype ahead, qsizetype behind);

} // namespace Negation
