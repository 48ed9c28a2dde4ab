/*
 * Checks the negation stage without the stages that normally find the phrases: each case gives a
 * sentence and places its phrases by hand as token spans. The helper records and sorts them,
 * applies the negation and returns the whole state. The cases then compare the remaining texts,
 * the negated texts, the flags and the unattached reports. Token numbers are counted by hand, and
 * commas do not count as tokens.
 */
#include "schedule/NegationScope.h"

#include "schedule/ReadingState.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Token indexes with an exclusive end: in "every day at 9 except Mondays", 5 to 6 is the single
// word "Mondays".
struct NegatedSpan {
    qsizetype start;
    qsizetype end;
    SchedulePhrase::Value value;
};

// The sentence with the phrases recorded as the reader's earlier stages would, then negated.
ReadingState negated(const QString &sentence, const QList<NegatedSpan> &spans)
{
    ReadingState state = ReadingState::start(sentence);
    for (const NegatedSpan &span : spans)
        SchedulePhrases::addPhrase(span.start, span.end, span.value, state);
    // NegationScope::apply takes the first phrase within reach as the nearest, so the list must be
    // sorted even if a case lists its spans in another order.
    SchedulePhrases::sortByStart(state.reading.phrases);
    NegationScope::apply(state);
    return state;
}

QStringList textsOf(const QList<SchedulePhrase> &phrases)
{
    QStringList texts;
    for (const SchedulePhrase &phrase : phrases)
        texts.append(phrase.text);
    return texts;
}

// Weekday numbers start with Sunday as 0, so Monday is 1, Friday is 5 and a weekend is 0 and 6.
const SchedulePhrase::Value mondays = SchedulePhrase::Days{{1}};
const SchedulePhrase::Value nine = SchedulePhrase::Time{9, 0, false};

} // namespace

TEST(NegationScope, negatedDaysTakeEveryDayPhraseAlong)
{
    const ReadingState state = negated(u"every day at 9 except Mondays"_s,
                                       {{0, 2, SchedulePhrase::EveryDay{}}, {3, 4, nine}, {5, 6, mondays}});
    EXPECT_EQ(textsOf(state.reading.phrases), QStringList{u"9"_s});
    // "Mondays" comes first because the cue hits it directly; "every day" is added by the later
    // sweep, although it stands earlier in the sentence.
    EXPECT_EQ(state.reading.negated, (QStringList{u"Mondays"_s, u"every day"_s}));
    EXPECT_TRUE(state.reading.daysUnknown);
    EXPECT_FALSE(state.reading.timesUnknown);
    EXPECT_TRUE(state.reading.unattachedNegations.isEmpty());
}

TEST(NegationScope, reachRunsThroughJoinedPhrasesOfOneSort)
{
    // "or" joins the two day phrases; the time after them is of another sort and stays.
    const ReadingState state = negated(u"not on Mondays or Fridays at 9"_s,
                                       {{2, 3, mondays}, {4, 5, SchedulePhrase::Days{{5}}}, {6, 7, nine}});
    EXPECT_EQ(state.reading.negated, (QStringList{u"Mondays"_s, u"Fridays"_s}));
    EXPECT_EQ(textsOf(state.reading.phrases), QStringList{u"9"_s});

    // The 9 starts at token 3, still within three tokens of the cue at 0, but the search stops at
    // "Mondays" and a time does not join a day.
    const ReadingState direct = negated(u"not Mondays at 9"_s, {{1, 2, mondays}, {3, 4, nine}});
    EXPECT_EQ(direct.reading.negated, QStringList{u"Mondays"_s});
    EXPECT_EQ(textsOf(direct.reading.phrases), QStringList{u"9"_s});
}

TEST(NegationScope, precedingCue)
{
    // The cue is token 4. Both phrases are in reach, with gaps of 0 for "weekends" and 2 for "9",
    // and the nearer one wins.
    const ReadingState state = negated(u"at 9 on weekends excluded"_s, {{1, 2, nine}, {3, 4, SchedulePhrase::Days{{0, 6}}}});
    EXPECT_EQ(state.reading.negated, QStringList{u"weekends"_s});
    EXPECT_TRUE(state.reading.daysUnknown);
    EXPECT_EQ(textsOf(state.reading.phrases), QStringList{u"9"_s});
}

TEST(NegationScope, negatedRangeTakesTimesButNotOtherRanges)
{
    // Range ends are minutes from midnight: 9 is 540, and 5 in the afternoon is 17 * 60 = 1020.
    const ReadingState state = negated(u"from 1 to 2 at 7, not between 9 and 5"_s,
                                       {{0, 4, SchedulePhrase::Range{60, 120, false}},
                                        {5, 6, SchedulePhrase::Time{7, 0, false}},
                                        {7, 11, SchedulePhrase::Range{540, 1020, false}}});
    EXPECT_EQ(state.reading.negated, (QStringList{u"between 9 and 5"_s, u"7"_s}));
    EXPECT_TRUE(state.reading.timesUnknown);
    EXPECT_FALSE(state.reading.daysUnknown);
    EXPECT_EQ(textsOf(state.reading.phrases), QStringList{u"from 1 to 2"_s});
}

TEST(NegationScope, unattachedCuesAreReportedWithTheirWords)
{
    // The phrase begins four tokens after the cue: too far.
    const ReadingState far = negated(u"not that I care, Mondays"_s, {{4, 5, mondays}});
    EXPECT_TRUE(far.reading.negated.isEmpty());
    EXPECT_EQ(far.reading.unattachedNegations, QStringList{u"not that I care"_s});
    EXPECT_EQ(textsOf(far.reading.phrases), QStringList{u"Mondays"_s});

    // The cue is token 2 and looks backwards. Three tokens before it would be -1, so the quoted
    // words start at token 0.
    const ReadingState before = negated(u"run it, skipped"_s, {});
    EXPECT_EQ(before.reading.unattachedNegations, QStringList{u"run it, skipped"_s});

    // With one token in the sentence, the quoted span is cut from 4 to 1.
    const ReadingState end = negated(u"except"_s, {});
    EXPECT_EQ(end.reading.unattachedNegations, QStringList{u"except"_s});
}

TEST(NegationScope, cueInsideAnIdlePhraseNegatesNothing)
{
    // The cue at token 2 lies inside the phrase from 2 to 4. It is skipped before the search, so
    // it is not reported as unattached either.
    const ReadingState state = negated(u"when I'm not using the Mac"_s, {{2, 4, SchedulePhrase::Cue{ScheduleCue::Idle}}});
    EXPECT_EQ(textsOf(state.reading.phrases), QStringList{u"not using"_s});
    EXPECT_TRUE(state.reading.negated.isEmpty());
    EXPECT_TRUE(state.reading.unattachedNegations.isEmpty());
}

TEST(NegationScope, sentenceWithoutCuesChangesNothing)
{
    const ReadingState state = negated(u"every Monday at 9"_s, {{1, 2, mondays}, {3, 4, nine}});
    EXPECT_EQ(textsOf(state.reading.phrases), (QStringList{u"Monday"_s, u"9"_s}));
    EXPECT_TRUE(state.reading.negated.isEmpty());
    EXPECT_FALSE(state.reading.daysUnknown || state.reading.timesUnknown);
}
