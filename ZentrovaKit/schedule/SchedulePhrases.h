#pragma once
/// The words of a schedule sentence and the small operations every stage of the sentence reader
/// uses to look at them: the tokenizer, the fixed word tables, recording a phrase and ordering
/// phrases. Everything here is pure; the tables are built once, on first use, and are safe to
/// read from several threads.
///
/// Example:
///   const QList<SchedulePhrases::Token> tokens = SchedulePhrases::tokens(u"Every weekday at 7:30"_s);
///   const QStringList words = SchedulePhrases::lowerWords(tokens); // every, weekday, at, 7:30
///   SchedulePhrases::weekdays().value(u"mon"_s)                     // 1

#include "schedule/SchedulePhrase.h"
#include "text/TextRange.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <optional>

struct ReadingState;

namespace SchedulePhrases {

/// One word of the sentence, or one of the stand-alone marks "-", "–" and "&".
struct Token {
    /// The characters as typed.
    QString text;
    /// The form every comparison uses: fully lower-cased, with "’" as "'"; "–" reads "-", "&" "and".
    QString lower;
    /// Where the token stands in the sentence (UTF-16 positions, as the negation finder reports).
    TextRange range;
};

/// Splits a sentence into tokens, in sentence order. A word starts at a letter or a number (a
/// character whose first Unicode scalar is one) and goes on over letters and numbers; ":", "'"
/// and "’" stay inside a word only when a letter or number follows ("7:30", "don’t"; "7:" is
/// "7"). "-", "–" and "&" are tokens of their own; every other character only separates.
/// Characters are extended grapheme clusters. Any text gives a result; empty text none.
QList<Token> tokens(const QString &sentence);

/// The `lower` forms of the tokens (written W in the reader: W[i] is token i).
QStringList lowerWords(const QList<Token> &tokens);

/// W[index], or the empty text when the index is negative or not below the count.
QString word(qsizetype index, const QStringList &words);

/// Whether `word` is exactly one of `choices`. Example: isOneOf(u"and"_s, {u"and", u"or"}) is true.
bool isOneOf(const QString &word, std::initializer_list<const char16_t *> choices);

/// The sentence as typed from token `start`'s first position to token `end - 1`'s last position
/// (the spaces and punctuation between them included). Empty when the span names no tokens.
QString phraseText(qsizetype start, qsizetype end, const QList<Token> &tokens, const QString &sentence);

/// Records the phrase over tokens [start, end) in the state: a date that names no real day
/// (month outside 1-12, or day above the month's longest) becomes `impossibleDate` when none is
/// noted yet, and is recorded all the same; the tokens become used. A span that names no
/// existing tokens (negative start, empty, or past the last token) records nothing.
void addPhrase(qsizetype start, qsizetype end, const SchedulePhrase::Value &value, ReadingState &state);

/// A morning or evening mark following a time: "am", "pm" (one token), "a" "m" or "p" "m" (two
/// tokens, as in "a.m."); `length` is the number of tokens it took.
struct Meridiem {
    bool pm = false;
    qsizetype length = 0;
    bool operator==(const Meridiem &) const = default;
};

/// The meridiem that starts at W[index]; nothing when none does (out-of-range reads as empty).
std::optional<Meridiem> meridiem(qsizetype index, const QStringList &words);

/// The 12-hour conversion of an hour 1-12: with pm 12 stays 12 and h becomes h + 12; with am
/// 12 becomes 0 and h stays.
int twelveHourConversion(int hour, bool pm);

/// Minutes in one unit: 1 for "minute", "minutes", "min", "mins"; 60 for "hour", "hours", "hr",
/// "hrs"; nothing for any other word.
std::optional<int> unitMinutes(QStringView word);

/// Whether the duration whose number stands at W[index] repeats: W[index-1] is "every" or
/// "each", or W[index-2] is and W[index-1] is not "day" ("every day 30 minutes" does not repeat).
bool isEvery(qsizetype index, const QStringList &words);

/// The index of the token whose range holds the position, or nothing (between tokens, outside).
std::optional<qsizetype> tokenIndex(qsizetype position, const QList<Token> &tokens);

/// The longest prefix made of number characters ("15th" gives "15"; "th" gives "").
QString leadingDigits(QStringView text);

/// The rest of the text after leadingDigits ("15th" gives "th").
QString afterLeadingDigits(QStringView text);

/// Whether any word is an evening word ("evening", "tonight", "afternoons", ...).
bool hasEveningWord(const QStringList &words);

/// Orders phrases by `start` only; phrases with equal starts keep their order.
void sortByStart(QList<SchedulePhrase> &phrases);

// Word tables; every key is a lower form.

/// Weekday words to weekday numbers, 0 = Sunday: "sunday", "sundays", "sun" 0, "monday", "mon" 1, ...
const QHash<QString, int> &weekdays();
/// Month words to month numbers 1-12: "january", "jan" 1, ... "sept" 9, ...
const QHash<QString, int> &months();
/// Number words: "a", "an", "one" 1, ... "twelve" 12, "fifteen" 15, ... "fortyfive" 45, "ninety" 90.
const QHash<QString, int> &numberWords();
/// Ordinal words to day numbers: "first" 1, ... "twelfth" 12, "fifteenth" 15, "twentieth" 20.
const QHash<QString, int> &ordinalWords();
/// "sat", "sun", "wed", "mon": ordinary words too, so one of them alone is no day.
const QSet<QString> &ambiguousDayAbbreviations();
/// "evening", "evenings", "night", "nights", "tonight", "afternoon", "afternoons".
const QSet<QString> &eveningWords();
/// "morning", "mornings".
const QSet<QString> &morningWords();
/// Whether the word is a repeat word: "every" or "each".
bool isRepeatWord(QStringView word);
/// The longest day of a month (February 29, since a year is never given); nothing for a month
/// outside 1-12.
std::optional<int> longestDayOfMonth(int month);

} // namespace SchedulePhrases
