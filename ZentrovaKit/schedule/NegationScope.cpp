/*
 * Works in two passes, so that the phrase list stays unchanged while cues are still being matched
 * against it. The first pass turns each negation cue into indexes of the phrases it covers, or
 * into a report when it reaches none. The second rebuilds the list without those phrases and
 * raises the flags for open days or times. The raised flags then widen the removal to the
 * remaining phrases of that sort. The search for the nearest phrase relies on the list being
 * sorted by start.
 */
#include "schedule/NegationScope.h"

#include "ondevice_model/Negation.h"
#include "schedule/ReadingState.h"
#include "schedule/SchedulePhrases.h"

#include <QSet>

namespace {

bool isDayLike(const SchedulePhrase &phrase)
{
    return std::holds_alternative<SchedulePhrase::Days>(phrase.value)
        || std::holds_alternative<SchedulePhrase::EveryDay>(phrase.value);
}

bool isTimed(const SchedulePhrase &phrase)
{
    return std::holds_alternative<SchedulePhrase::Time>(phrase.value);
}

// A negation reaches along a run of phrases of the same sort that stand side by side or are
// linked by "and", "or" or "nor" ("not Mondays or Fridays"), never from days over to a time.
bool joined(const SchedulePhrase &a, const SchedulePhrase &b, const QStringList &words)
{
    // Phrases that are neither days nor a time, such as hour ranges and event cues, pass this test
    // with each other, so they can join too.
    if (isDayLike(a) != isDayLike(b) || isTimed(a) != isTimed(b))
        return false;
    // Token ends are exclusive, so equal positions mean no token lies between the two phrases.
    if (b.start == a.end)
        return true;
    if (b.start != a.end + 1)
        return false;
    const QString between = SchedulePhrases::word(a.end, words);
    return between == QLatin1String("and") || between == QLatin1String("or") || between == QLatin1String("nor");
}

} // namespace

void NegationScope::apply(ReadingState &state)
{
    QList<SchedulePhrase> &phrases = state.reading.phrases;
    const QStringList &words = state.words;
    const qsizetype tokenCount = state.tokens.size();
    QSet<qsizetype> negatedIndexes;

    for (const Negation::Cue &cue : Negation::cues(state.sentence)) {
        if (cue.range.isEmpty())
            continue;
        // Cue ranges are character positions with an exclusive end. The empty check above keeps
        // `end - 1` from falling before the start.
        const std::optional<qsizetype> first = SchedulePhrases::tokenIndex(cue.range.start, state.tokens);
        const std::optional<qsizetype> last = SchedulePhrases::tokenIndex(cue.range.end - 1, state.tokens);
        if (!first || !last)
            continue;
        const qsizetype a = *first;
        const qsizetype b = *last;

        // "not using", "no activity": the cue is part of a phrase that means idle.
        const bool insidePhrase = std::any_of(phrases.cbegin(), phrases.cend(), [a](const SchedulePhrase &p) {
            return p.start <= a && a < p.end;
        });
        if (insidePhrase)
            continue;

        if (cue.reach == Negation::Reach::Following) {
            qsizetype k = -1;
            // The first hit in start order is the nearest. With the cue ending at token 0, a
            // phrase may start at token 1, 2 or 3, but not at 4.
            for (qsizetype i = 0; i < phrases.size(); ++i) {
                if (b < phrases[i].start && phrases[i].start <= b + 3) {
                    k = i;
                    break;
                }
            }
            if (k < 0) {
                state.reading.unattachedNegations.append(
                    SchedulePhrases::phraseText(a, std::min(b + 4, tokenCount), state.tokens, state.sentence));
                continue;
            }
            negatedIndexes.insert(k);
            // Each step compares with the phrase just added, so a chain such as "Mondays or
            // Fridays or weekends" is followed to its end.
            while (k + 1 < phrases.size() && joined(phrases[k], phrases[k + 1], words))
                negatedIndexes.insert(++k);
        } else {
            qsizetype k = -1;
            // Searching from the back finds the nearest phrase before the cue. A gap below three
            // allows two tokens in between, the same reach as forwards.
            for (qsizetype i = phrases.size() - 1; i >= 0; --i) {
                if (phrases[i].end <= a && a - phrases[i].end < 3) {
                    k = i;
                    break;
                }
            }
            if (k < 0) {
                state.reading.unattachedNegations.append(
                    SchedulePhrases::phraseText(std::max<qsizetype>(0, a - 3), b + 1, state.tokens, state.sentence));
                continue;
            }
            negatedIndexes.insert(k);
            while (k > 0 && joined(phrases[k - 1], phrases[k], words))
                negatedIndexes.insert(--k);
        }
    }

    if (negatedIndexes.isEmpty())
        return;

    ScheduleReading &reading = state.reading;
    QList<SchedulePhrase> kept;
    // Walking the phrases instead of the set records the texts in sentence order, and just once
    // for a phrase hit by two cues.
    for (qsizetype i = 0; i < phrases.size(); ++i) {
        const SchedulePhrase &phrase = phrases[i];
        if (!negatedIndexes.contains(i)) {
            kept.append(phrase);
            continue;
        }
        reading.negated.append(phrase.text);
        if (isDayLike(phrase))
            reading.daysUnknown = true;
        if (isTimed(phrase) || std::holds_alternative<SchedulePhrase::Range>(phrase.value))
            reading.timesUnknown = true;
    }

    // Once some days or times are negated, the others of that sort are no longer trusted either:
    // "every day except Mondays" must not leave "every day" standing.
    const auto dropAll = [&](auto &&matches) {
        QList<SchedulePhrase> left;
        for (const SchedulePhrase &phrase : kept) {
            if (matches(phrase))
                reading.negated.append(phrase.text);
            else
                left.append(phrase);
        }
        // Storing the result back lets a second call, for times, continue from what the first
        // left.
        kept = left;
    };
    if (reading.daysUnknown)
        dropAll(isDayLike);
    if (reading.timesUnknown)
        dropAll(isTimed);
    phrases = kept;
}
