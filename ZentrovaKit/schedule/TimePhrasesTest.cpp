/*
 * Runs sentences through the stage that reads times, dates, hour windows and weekdays, and
 * compares the phrases that come out. In the table tests expectPhrases passes each row to readAt,
 * which tokenizes, reads and sorts, then checks texts and values in order. Relative dates are
 * counted from a fixed clock, so results do not depend on the day the tests run. The other tests
 * cover what a table row cannot hold: other clocks and zones, tokens already taken, token spans,
 * running time, damaged text and first use from several threads.
 */
#include "schedule/TimePhrases.h"

#include "schedule/ReadingState.h"
#include "schedule/SchedulePhrases.h"

#include <QElapsedTimer>
#include <latch>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::Literals::StringLiterals;
using P = SchedulePhrase;

// Failures show the phrase, not its bytes.
void PrintTo(const SchedulePhrase &phrase, std::ostream *out)
{
    *out << '"' << phrase.text.toStdString() << "\" [" << phrase.start << ',' << phrase.end << ") ";
    // The lambda is instantiated once for each alternative of the value, so the branches must be
    // chosen at compile time: v.hour would not compile for an alternative without that member.
    std::visit(
        [out](const auto &v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, P::Time>)
                *out << "time " << v.hour << ':' << v.minute << (v.ampmKnown ? " known" : " open");
            else if constexpr (std::is_same_v<V, P::Days>) {
                *out << "days";
                // Days are numbered from Sunday as 0 to Saturday as 6, so "sat and sun" prints as
                // "days 0 6".
                for (const int day : v.days)
                    *out << ' ' << day;
            }
            else if constexpr (std::is_same_v<V, P::MonthDay>)
                *out << "monthDay " << v.day;
            else if constexpr (std::is_same_v<V, P::Date>)
                *out << "date " << v.month << '/' << v.day;
            else if constexpr (std::is_same_v<V, P::Range>)
                *out << "range " << v.start << '-' << v.end << (v.ampmKnown ? " known" : " open");
            else if constexpr (std::is_same_v<V, P::EveryDay>)
                *out << "everyDay";
            else
                *out << "other";
        },
        phrase.value);
}

namespace {

// Monday 29 December 2025, noon in New York.
const QTimeZone newYork("America/New_York");
// Two days before the year ends, so a weekday later in the week already falls in January: "next
// Friday" is 2 January.
const QDateTime mondayNoon(QDate(2025, 12, 29), QTime(12, 0), newYork);

// The day walk runs after the time walk and appends its phrases, so "workdays at 9" yields "9"
// before "workdays". Without the final sort the tables, which list phrases in sentence order,
// would not match by index.
ReadingState readAt(const QString &sentence, const QDateTime &now = mondayNoon, const QTimeZone &zone = newYork)
{
    ReadingState state = ReadingState::start(sentence);
    TimePhrases::read(state, now, zone);
    SchedulePhrases::sortByStart(state.reading.phrases); // as the reader's driver does next
    return state;
}

// Holds no token span. expectPhrases checks the span indirectly, by rebuilding the text from it.
struct Expected {
    QString text;
    P::Value value;
};

struct Case {
    QString sentence;
    QList<Expected> phrases;
};

// A failed size check returns from this function only, so the caller's loop still goes on to the
// next sentence. The trace adds the sentence to each failure, since all rows of a table share the
// same assertion lines.
void expectPhrases(const Case &c)
{
    SCOPED_TRACE(c.sentence.toStdString());
    const ReadingState state = readAt(c.sentence);
    const QList<SchedulePhrase> &found = state.reading.phrases;
    // Has to stop here on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(found.size(), c.phrases.size()) << testing::PrintToString(found);
    for (qsizetype i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].text, c.phrases[i].text);
        EXPECT_EQ(found[i].value, c.phrases[i].value) << testing::PrintToString(found[i]);
        // The text is always the sentence between the phrase's first and last token.
        EXPECT_EQ(found[i].text, SchedulePhrases::phraseText(found[i].start, found[i].end, state.tokens, c.sentence));
    }
}

} // namespace

TEST(TimePhrases, timesOfDay)
{
    // An hour of 0 or from 13 up settles morning or evening by itself, while 1 to 12 stays open
    // until a meridiem is found. A bare 24 is midnight, but "24:00" is no time. Minutes need two
    // digits below 60, and split by a space they must follow exactly one: "7 30" is read, "7, 30"
    // is not. In "at 7 30 minutes" the 30 belongs to its unit, so only the 7 is a time. A phrase
    // ends with its last token, which is why "p.m." loses its final dot.
    const Case cases[] = {
        {u"at 7"_s, {{u"7"_s, P::Time{7, 0, false}}}},
        {u"at 7pm"_s, {{u"7pm"_s, P::Time{19, 0, true}}}},
        {u"12am"_s, {{u"12am"_s, P::Time{0, 0, true}}}},
        {u"12pm"_s, {{u"12pm"_s, P::Time{12, 0, true}}}},
        {u"13pm"_s, {}},
        {u"at 24"_s, {{u"24"_s, P::Time{0, 0, true}}}},
        {u"at 25"_s, {}},
        {u"at 0"_s, {{u"0"_s, P::Time{0, 0, true}}}},
        {u"noon, midday or midnight"_s,
         {{u"noon"_s, P::Time{12, 0, true}}, {u"midday"_s, P::Time{12, 0, true}}, {u"midnight"_s, P::Time{0, 0, true}}}},
        {u"7:30"_s, {{u"7:30"_s, P::Time{7, 30, false}}}},
        {u"7:30 p.m."_s, {{u"7:30 p.m"_s, P::Time{19, 30, true}}}},
        {u"7:30pm"_s, {{u"7:30pm"_s, P::Time{19, 30, true}}}},
        {u"12:30 am"_s, {{u"12:30 am"_s, P::Time{0, 30, true}}}},
        {u"19:30"_s, {{u"19:30"_s, P::Time{19, 30, true}}}},
        {u"0:15"_s, {{u"0:15"_s, P::Time{0, 15, true}}}},
        {u"12:30:15"_s, {{u"12:30:15"_s, P::Time{12, 30, false}}}},
        {u"7:30:15"_s, {{u"7:30:15"_s, P::Time{7, 30, false}}}},
        {u"7:30 pm"_s, {{u"7:30 pm"_s, P::Time{19, 30, true}}}},
        {u"7:5"_s, {}},
        {u"7:60"_s, {}},
        {u"24:00"_s, {}},
        {u"13:30 pm"_s, {}},
        {u"7:300"_s, {}},
        {u"7.30"_s, {{u"7.30"_s, P::Time{7, 30, false}}}},
        {u"7 30"_s, {{u"7 30"_s, P::Time{7, 30, false}}}},
        {u"7, 30"_s, {}},
        {u"7  30"_s, {}},
        {u"19 45"_s, {{u"19 45"_s, P::Time{19, 45, true}}}},
        {u"7.30 pm"_s, {{u"7.30 pm"_s, P::Time{19, 30, true}}}},
        {u"13.30 pm"_s, {}},
        {u"at 7 30 minutes"_s, {{u"7"_s, P::Time{7, 0, false}}}},
        {u"7 pm"_s, {{u"7 pm"_s, P::Time{19, 0, true}}}},
        {u"7 p.m."_s, {{u"7 p.m"_s, P::Time{19, 0, true}}}},
        {u"7 a m"_s, {{u"7 a m"_s, P::Time{7, 0, true}}}},
        {u"5 tasks"_s, {}},
        {u"\U0001F389 at 7\U0001F389"_s, {{u"7"_s, P::Time{7, 0, false}}}},
    };
    for (const Case &c : cases)
        expectPhrases(c);
}

TEST(TimePhrases, datesAndDaysOfTheMonth)
{
    // A numbered day beside a month name becomes a Date, and alone it becomes a MonthDay whose
    // text leaves out "the". Numbers outside 1 to 31, such as "32nd" and "0th", give no phrase at
    // all. From Monday 29 December, "next Monday" is seven days on, 5 January, and "next sun" is
    // six days on, 4 January.
    const Case cases[] = {
        {u"March 15th"_s, {{u"March 15th"_s, P::Date{3, 15}}}},
        {u"15th March"_s, {{u"15th March"_s, P::Date{3, 15}}}},
        {u"15th of March"_s, {{u"15th of March"_s, P::Date{3, 15}}}},
        {u"March 15"_s, {{u"March 15"_s, P::Date{3, 15}}}},
        {u"15 March"_s, {{u"15 March"_s, P::Date{3, 15}}}},
        {u"15 mar"_s, {{u"15 mar"_s, P::Date{3, 15}}}},
        {u"on the 1st"_s, {{u"1st"_s, P::MonthDay{1}}}},
        {u"the 15th"_s, {{u"15th"_s, P::MonthDay{15}}}},
        {u"the 22nd and 23rd"_s, {{u"22nd"_s, P::MonthDay{22}}, {u"23rd"_s, P::MonthDay{23}}}},
        {u"32nd"_s, {}},
        {u"0th"_s, {}},
        {u"day 15"_s, {{u"day 15"_s, P::MonthDay{15}}}},
        {u"today"_s, {{u"today"_s, P::Date{12, 29}}}},
        {u"tomorrow"_s, {{u"tomorrow"_s, P::Date{12, 30}}}},
        // Read on a Monday: "next" and "this" mean the coming one, never today.
        {u"next Monday"_s, {{u"next Monday"_s, P::Date{1, 5}}}},
        {u"this Monday"_s, {{u"this Monday"_s, P::Date{1, 5}}}},
        {u"this Tuesday"_s, {{u"this Tuesday"_s, P::Date{12, 30}}}},
        {u"next Friday"_s, {{u"next Friday"_s, P::Date{1, 2}}}},
        {u"next sun"_s, {{u"next sun"_s, P::Date{1, 4}}}},
        {u"next week"_s, {}},
    };
    for (const Case &c : cases)
        expectPhrases(c);
}

TEST(TimePhrases, todayAndTomorrowCountInTheGivenZone)
{
    // 20:00 in New York on 31 December is 01:00 UTC and 10:00 in Tokyo on 1 January 2026, a
    // Thursday. The two zones therefore disagree on the day, the month and the year.
    const QDateTime lastEvening(QDate(2025, 12, 31), QTime(20, 0), newYork);
    // QList::value gives a default-constructed phrase when nothing was found, where plain indexing
    // would run out of range. The result is a copy, so it outlives the temporary state passed in.
    auto dateOf = [](const ReadingState &state) { return state.reading.phrases.value(0).value; };
    EXPECT_EQ(dateOf(readAt(u"tomorrow"_s, lastEvening)), P::Value(P::Date{1, 1}));
    EXPECT_EQ(dateOf(readAt(u"today"_s, lastEvening)), P::Value(P::Date{12, 31}));
    // The same instant is already 1 January in Tokyo.
    const QTimeZone tokyo("Asia/Tokyo");
    EXPECT_EQ(dateOf(readAt(u"today"_s, lastEvening, tokyo)), P::Value(P::Date{1, 1}));
    EXPECT_EQ(dateOf(readAt(u"tomorrow"_s, lastEvening, tokyo)), P::Value(P::Date{1, 2}));
    EXPECT_EQ(dateOf(readAt(u"next Friday"_s, lastEvening, tokyo)), P::Value(P::Date{1, 2}));
    // Today is already Thursday in Tokyo, so the next one is a full week later, 1 + 7 = 8 January.
    // Counted in New York it would have been 1 January.
    EXPECT_EQ(dateOf(readAt(u"next Thursday"_s, lastEvening, tokyo)), P::Value(P::Date{1, 8}));
    // "this Tuesday" read on a Tuesday is a week ahead, as is "next Tuesday".
    const QDateTime tuesdayMorning(QDate(2025, 12, 30), QTime(9, 0), newYork);
    EXPECT_EQ(dateOf(readAt(u"this Tuesday"_s, tuesdayMorning)), P::Value(P::Date{1, 6}));
    EXPECT_EQ(dateOf(readAt(u"next Tuesday"_s, tuesdayMorning)), P::Value(P::Date{1, 6}));
    // A clock that gives nothing still gives a date rather than stopping the reading.
    EXPECT_EQ(dateOf(readAt(u"tomorrow"_s, QDateTime(), tokyo)), P::Value(P::Date{1, 1}));
    // With an invalid zone the clock keeps its own, so the day is New York's.
    EXPECT_EQ(dateOf(readAt(u"today"_s, lastEvening, QTimeZone())), P::Value(P::Date{12, 31}));
}

TEST(TimePhrases, impossibleDatesAreRecordedAndNoted)
{
    // Both dates are impossible, yet both stay in the phrase list, and the note keeps the first
    // one's text instead of being overwritten by the second.
    const ReadingState state = readAt(u"June 31st or February 30"_s);
    ASSERT_EQ(state.reading.phrases.size(), 2);
    EXPECT_EQ(state.reading.phrases[0].value, P::Value(P::Date{6, 31}));
    EXPECT_EQ(state.reading.impossibleDate, u"June 31st"_s);
    // Dates carry no year, so 29 February counts as possible although the clock stands in 2025,
    // which has no such day.
    EXPECT_EQ(readAt(u"February 29"_s).reading.impossibleDate, std::nullopt);
}

TEST(TimePhrases, morningAndEvening)
{
    // An evening word moves an open time by twelve hours, 8 to 20, and a morning word settles it
    // where it is. Times already known are left alone, so "9am in the evening" stays 9:00. When
    // the sentence names both parts of the day, neither wins and the 7 stays open. The word may
    // also sit inside an everyday phrase: "every night" turns 10:30 into 22:30.
    const Case cases[] = {
        {u"at 8 in the evening"_s, {{u"8"_s, P::Time{20, 0, true}}}},
        {u"at 8 in the morning"_s, {{u"8"_s, P::Time{8, 0, true}}}},
        {u"at 12 at night"_s, {{u"12"_s, P::Time{12, 0, true}}}},
        {u"at 7 and 9 tonight"_s, {{u"7"_s, P::Time{19, 0, true}}, {u"9"_s, P::Time{21, 0, true}}}},
        {u"every morning and evening at 7"_s,
         {{u"every morning"_s, P::EveryDay{}}, {u"7"_s, P::Time{7, 0, false}}}},
        {u"at 19 in the evening"_s, {{u"19"_s, P::Time{19, 0, true}}}},
        {u"at 9am in the evening"_s, {{u"9am"_s, P::Time{9, 0, true}}}},
        {u"every night at 10:30"_s, {{u"every night"_s, P::EveryDay{}}, {u"10:30"_s, P::Time{22, 30, true}}}},
    };
    for (const Case &c : cases)
        expectPhrases(c);
}

TEST(TimePhrases, hourRanges)
{
    // Bounds are minutes after midnight: 9 is 9 * 60 = 540. An open end that is not later than the
    // start moves to the afternoon, so in "from 9 to 5" the 5 becomes 17 * 60 = 1020, while "from
    // 10 to 11" stays as written. Known times are not moved, and "from 11pm to 2am" keeps an end
    // below its start, across midnight. The window counts as known only if both times are. A "to"
    // joins only after a word like "from", a dash joins by itself. In "between 7 and 9 tonight"
    // the evening adjustment comes first, giving 19:00 and 21:00.
    const Case cases[] = {
        {u"from 9 to 5"_s, {{u"from 9 to 5"_s, P::Range{540, 1020, false}}}},
        {u"between 9am and 5pm"_s, {{u"between 9am and 5pm"_s, P::Range{540, 1020, true}}}},
        {u"between 9 and 5"_s, {{u"between 9 and 5"_s, P::Range{540, 1020, false}}}},
        {u"between 9 and 17"_s, {{u"between 9 and 17"_s, P::Range{540, 1020, false}}}},
        {u"9-17"_s, {{u"9-17"_s, P::Range{540, 1020, false}}}},
        {u"9\u201317"_s, {{u"9\u201317"_s, P::Range{540, 1020, false}}}},
        {u"at 9 to 5"_s, {{u"9"_s, P::Time{9, 0, false}}, {u"5"_s, P::Time{5, 0, false}}}},
        {u"from 10 to 11"_s, {{u"from 10 to 11"_s, P::Range{600, 660, false}}}},
        {u"from 9:30 until 17:00"_s, {{u"from 9:30 until 17:00"_s, P::Range{570, 1020, false}}}},
        {u"from 11pm to 2am"_s, {{u"from 11pm to 2am"_s, P::Range{1380, 120, true}}}},
        {u"between 7 and 9 tonight"_s, {{u"between 7 and 9 tonight"_s.chopped(8), P::Range{1140, 1260, true}}}},
        {u"from 8 to 12"_s, {{u"from 8 to 12"_s, P::Range{480, 720, false}}}},
        // After a window the next time is compared with its own successor.
        {u"9-5 and 6-8"_s, {{u"9-5"_s, P::Range{540, 1020, false}}, {u"6-8"_s, P::Range{360, 480, false}}}},
        {u"from 9 to 5 to 7"_s, {{u"from 9 to 5"_s, P::Range{540, 1020, false}}, {u"7"_s, P::Time{7, 0, false}}}},
    };
    for (const Case &c : cases)
        expectPhrases(c);
}

TEST(TimePhrases, days)
{
    const QList<int> workdays{1, 2, 3, 4, 5};
    // Spans run forward through the week and wrap past Saturday: "fri - mon" covers 5, 6, 0 and 1,
    // stored in ascending order. A short name alone, "mon" or "Sun", is not taken as a day, but it
    // counts in a list or span, and a full name counts alone. A connector with no day after it
    // stays outside the phrase, as in "Monday and".
    const Case cases[] = {
        {u"weekdays"_s, {{u"weekdays"_s, P::Days{workdays}}}},
        {u"Monday through Friday"_s, {{u"Monday through Friday"_s, P::Days{workdays}}}},
        {u"fri - mon"_s, {{u"fri - mon"_s, P::Days{{0, 1, 5, 6}}}}},
        {u"Fri\u2013Mon"_s, {{u"Fri\u2013Mon"_s, P::Days{{0, 1, 5, 6}}}}},
        {u"mon and wed"_s, {{u"mon and wed"_s, P::Days{{1, 3}}}}},
        {u"mon-wed and fri"_s, {{u"mon-wed and fri"_s, P::Days{{1, 2, 3, 5}}}}},
        {u"mon, wed, fri"_s, {{u"mon, wed, fri"_s, P::Days{{1, 3, 5}}}}},
        {u"Tuesdays or Thursdays"_s, {{u"Tuesdays or Thursdays"_s, P::Days{{2, 4}}}}},
        {u"sat and sun"_s, {{u"sat and sun"_s, P::Days{{0, 6}}}}},
        {u"mon"_s, {}},
        {u"Sun"_s, {}},
        {u"Monday"_s, {{u"Monday"_s, P::Days{{1}}}}},
        {u"Monday and"_s, {{u"Monday"_s, P::Days{{1}}}}},
        {u"weekends"_s, {{u"weekends"_s, P::Days{{0, 6}}}}},
        {u"every day"_s, {{u"every day"_s, P::EveryDay{}}}},
        {u"everyday"_s, {{u"everyday"_s, P::EveryDay{}}}},
        {u"Daily"_s, {{u"Daily"_s, P::EveryDay{}}}},
        {u"nightly"_s, {{u"nightly"_s, P::EveryDay{}}}},
        {u"every one day"_s, {{u"every one day"_s, P::EveryDay{}}}},
        {u"each 1 day"_s, {{u"each 1 day"_s, P::EveryDay{}}}},
        {u"every afternoon"_s, {{u"every afternoon"_s, P::EveryDay{}}}},
        {u"work days"_s, {{u"work days"_s, P::Days{workdays}}}},
        {u"business days"_s, {{u"business days"_s, P::Days{workdays}}}},
        {u"working day"_s, {{u"working day"_s, P::Days{workdays}}}},
        {u"workdays at 9"_s, {{u"workdays"_s, P::Days{workdays}}, {u"9"_s, P::Time{9, 0, false}}}},
    };
    for (const Case &c : cases)
        expectPhrases(c);
}

TEST(TimePhrases, usedTokensAreSkipped)
{
    // A phrase an earlier stage recorded keeps its tokens: "7" and "daily" are not read again.
    ReadingState state = ReadingState::start(u"at 7 daily"_s);
    // Tokens are numbered from 0 and the end is exclusive: "at" is 0, "7" is 1 and "daily" is 2.
    SchedulePhrases::addPhrase(1, 2, P::MonthDay{7}, state);
    SchedulePhrases::addPhrase(2, 3, P::Duration{1440, true}, state);
    TimePhrases::read(state, mondayNoon, newYork);
    ASSERT_EQ(state.reading.phrases.size(), 2);
    EXPECT_EQ(state.reading.phrases[0].value, P::Value(P::MonthDay{7}));
    EXPECT_EQ(state.reading.phrases[1].value, P::Value(P::Duration{1440, true}));

    // Only the first day of a list must be free; the later ones may be taken.
    ReadingState list = ReadingState::start(u"mon and wed"_s);
    SchedulePhrases::addPhrase(2, 3, P::MonthDay{3}, list);
    // Calls the day walk directly, so nothing is sorted: the list found now comes second although
    // it starts at token 0, before the phrase recorded at token 2.
    TimePhrases::walkDays(list);
    ASSERT_EQ(list.reading.phrases.size(), 2);
    EXPECT_EQ(list.reading.phrases[1], (P{u"mon and wed"_s, P::Days{{1, 3}}, 0, 3}));
}

TEST(TimePhrases, spansOfPhrases)
{
    const ReadingState state = readAt(u"every weekday from 9 to 5:30 pm, and 7:30 p.m."_s);
    // "5:30" is one token but "p.m." is two, so the window covers tokens 2 to 6 and the last time
    // 8 to 10. The end 5:30 pm is 17 * 60 + 30 = 1050, and the open 9 keeps the whole window open.
    const QList<SchedulePhrase> expected{
        {u"weekday"_s, P::Days{{1, 2, 3, 4, 5}}, 1, 2},
        {u"from 9 to 5:30 pm"_s, P::Range{540, 1050, false}, 2, 7},
        {u"7:30 p.m"_s, P::Time{19, 30, true}, 8, 11},
    };
    EXPECT_EQ(state.reading.phrases, expected);
    // The "from" of a window is not marked used; the times' tokens and the meridiem are.
    EXPECT_EQ(state.used, (QSet<qsizetype>{1, 3, 5, 6, 9, 10, 8}));
}

TEST(TimePhrases, longSentencesStayLinear)
{
    QString sentence;
    // Each round adds 53 UTF-16 units, so about 1,887 copies are needed, each with a window and a
    // day span.
    while (sentence.size() < 100'000)
        sentence += u"from 9 to 5 mon-fri at 7:30 pm, 15th of March \u2013 12 \u0301 "_s;
    QElapsedTimer timer;
    timer.start();
    const ReadingState state = readAt(sentence);
    // The counts make sure the time was spent on real phrases; a reader that gave up early would
    // otherwise pass as fast.
    EXPECT_GT(state.reading.ranges().size(), 1000);
    EXPECT_GT(state.reading.days().size(), 1000);
    // Generous for a loaded machine: a quadratic pass over 100,000 characters takes minutes.
    EXPECT_LT(timer.elapsed(), 20'000);
}

TEST(TimePhrases, damagedTextStillReads)
{
    // A lone surrogate and a control character from a paste separate words like spaces do.
    const QString sentence = u"at 7"_s + QChar(0xD800) + u"\u0007pm, mon"_s + QChar(0xDC00) + u"wed"_s;
    const ReadingState state = readAt(sentence);
    ASSERT_EQ(state.reading.phrases.size(), 2);
    EXPECT_EQ(state.reading.phrases[0].value, P::Value(P::Time{19, 0, true}));
    // The phrase runs from the 7 at index 3 through the surrogate, the control character and "pm",
    // five units in all, and its text keeps the damaged units as they were.
    EXPECT_EQ(state.reading.phrases[0].text, sentence.sliced(3, 5));
    EXPECT_EQ(state.reading.phrases[1].value, P::Value(P::Days{{1, 3}}));
    EXPECT_TRUE(readAt(QString()).reading.phrases.isEmpty());
}

TEST(TimePhrases, firstUseFromSeveralThreadsAtOnce)
{
    // Each test runs in a process of its own, so the word tables are first built right here,
    // by whichever of these threads gets there first.
    constexpr int threads = 8;
    // Holds the threads back until all eight have arrived, so that their first reads overlap as
    // much as possible.
    std::latch start(threads);
    QList<QList<SchedulePhrase>> results(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The index is captured by value because the loop changes t while the threads run. Each
        // thread writes only its own element, and the list has its full size beforehand, so it
        // never grows under them.
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            results[t] = readAt(u"Mondays and Fridays between 9 and 5 at 7:30 pm on March 15th"_s).reading.phrases;
        });
    }
    // Joining comes before any check: the results are complete only then, and leaving the test
    // with a joinable std::thread would terminate the process.
    for (std::thread &worker : workers)
        worker.join();
    // The four are the day list, the window, the time and the date. Checking the count first keeps
    // eight equally empty results from passing.
    ASSERT_EQ(results[0].size(), 4);
    for (int t = 1; t < threads; ++t)
        EXPECT_EQ(results[t], results[0]);
}
