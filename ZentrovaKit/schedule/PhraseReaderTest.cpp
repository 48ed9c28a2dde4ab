/*
 * Pins down how typed schedule sentences become readings, using one fixed moment and time zone so
 * that results depend on the sentence alone. The tests call the reader through a small helper and
 * compare its phrases, negations, sentence parts and refusals with values written out by hand.
 * Phrase positions count tokens from 0, with the start included and the end excluded, and the same
 * start positions serve as keys in the map of sentence parts. Refusals and single phrases come
 * first, then whole sentences with negations, parts and dates; the last tests feed in malformed
 * text and read from several threads at once.
 */
#include "schedule/PhraseReader.h"

#include "schedule/SchedulePhrases.h"

#include "ScheduleTestSupport.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using ScheduleTestSupport::berlin;
using ScheduleTestSupport::phrase;

namespace {

// Thursday 31 December 2026, noon.
const QDateTime &now()
{
    // Built on the first call and kept; C++ runs this initialisation once even if several threads
    // arrive together, which matters because the worker threads in the last test come through here
    // too.
    static const QDateTime moment(QDate(2026, 12, 31), QTime(12, 0), berlin());
    return moment;
}

// Tests that read a sentence go through this helper, so changing the pinned moment or zone here
// shifts the expected dates everywhere.
ScheduleReading readOf(const QString &sentence)
{
    return SchedulePhrases::read(sentence, now(), berlin());
}

// A reading with nothing but the refusal set. Comparing against it is stricter than checking
// `unsupported` alone, because phrases, negations or groups left behind by an early refusal would
// make the two differ.
ScheduleReading refusal(const QString &phrase)
{
    ScheduleReading reading;
    reading.unsupported = phrase;
    return reading;
}

} // namespace

TEST(PhraseReader, refusalsBeforeAnyPhrase)
{
    // Tail shared by the decimal refusals. The opening bracket and the quoted number stand in each
    // case, and the closing bracket stands here, so the message repeats the user's own spelling,
    // "1.5 Hours" or "2,5 min" included.
    const QString decimal = u"); use whole minutes, like every 90 minutes"_s;
    struct Case {
        const char *sentence;
        QString unsupported;
    };
    // Several neighbours pin which refusal wins when more than one could fit: "every other day"
    // must say "every few days", while "every other Tuesday" says "every other". Matching ignores
    // case, yet the weekday is quoted as typed, so "the First MONDAY" gives "the first MONDAY of
    // the month".
    const Case cases[] = {
        {"every 1.5 hours", u"an interval with a decimal (1.5 hours"_s + decimal},
        {"Every 1.5 Hours", u"an interval with a decimal (1.5 Hours"_s + decimal},
        {"every 2,5 min", u"an interval with a decimal (2,5 min"_s + decimal},
        // Lower-casing "İ" gives two characters; the quoted part is still the typed one.
        {"İİİ every 1.5 hours", u"an interval with a decimal (1.5 hours"_s + decimal},
        {"İİİİİİ 1.5 hrs", u"an interval with a decimal (1.5 hrs"_s + decimal},
        {"every 3 days", u"every few days"_s},
        {"Every 2 Days!", u"every few days"_s},
        {"every few weeks", u"every few weeks"_s},
        {"every 2 months", u"every few months"_s},
        {"every ten years", u"every few years"_s},
        {"3 times a day", u"several times a day"_s},
        {"twice daily", u"twice"_s},
        {"thrice a week", u"three times"_s},
        {"every other Tuesday", u"every other"_s},
        {"every other day", u"every few days"_s},
        {"every second day", u"every few days"_s},
        {"every second Monday", u"every second"_s},
        {"every other Monday", u"every other"_s},
        {"bi-weekly on Mondays", u"biweekly"_s},
        {"biweekly", u"biweekly"_s},
        {"bi–monthly", u"bimonthly"_s},
        {"fortnightly", u"every two weeks"_s},
        {"yearly", u"yearly"_s},
        {"annually at 9", u"yearly"_s},
        {"every year", u"yearly"_s},
        {"quarterly", u"quarterly"_s},
        {"on the last day", u"the last day of the month"_s},
        {"the last day", u"the last day of the month"_s},
        {"at the end of each month", u"the end of the month"_s},
        {"every 30 seconds", u"seconds"_s},
        {"in one second", u"seconds"_s},
        {"on the last Friday", u"the last Friday of the month"_s},
        {"the First MONDAY", u"the first MONDAY of the month"_s},
        {"the first Monday of the month", u"the first Monday of the month"_s},
    };
    // The sentences are UTF-8 bytes, some with characters outside ASCII such as "İ" and the long
    // dash, hence fromUtf8 below. The trace names the failing sentence, since the cases share one
    // assertion.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(readOf(QString::fromUtf8(c.sentence)), refusal(c.unsupported));
    }
}

TEST(PhraseReader, monthlyOrWeeklyWithoutTheirDay)
{
    // These two refusals come later than the ones above: the reader must first know whether the
    // sentence names a day at all, so phrases may already exist when it refuses.
    const QString monthly = u"monthly with no day of the month (say which day, like the 1st)"_s;
    const QString weekly = u"weekly with no day (say which days, like every Monday)"_s;
    EXPECT_EQ(readOf(u"monthly"_s), refusal(monthly));
    EXPECT_EQ(readOf(u"each month"_s), refusal(monthly));
    EXPECT_EQ(readOf(u"every week"_s), refusal(weekly));
    EXPECT_EQ(readOf(u"once a week"_s).unsupported, weekly);

    // Phrases and negations read so far stay; groups and open times are not made.
    const ScheduleReading late = readOf(u"weekly, every day at 7"_s);
    // The comma takes no position: "weekly" is 0, "every" 1, "day" 2, "at" 3 and "7" is 4, which
    // gives the spans 1 to 3 and 4 to 5.
    EXPECT_EQ(late.unsupported, weekly);
    EXPECT_EQ(late.phrases, (QList<SchedulePhrase>{phrase("every day", SchedulePhrase::EveryDay{}, 1, 3),
                                                   phrase("7", SchedulePhrase::Time{7, 0, false}, 4, 5)}));
    EXPECT_TRUE(late.groups.isEmpty());
    EXPECT_TRUE(late.ambiguousTimes.isEmpty());
    // An every-day phrase is no day of the week.
    const ScheduleReading everyDay = readOf(u"weekly, every day"_s);
    EXPECT_EQ(everyDay.unsupported, weekly);
    EXPECT_EQ(everyDay.phrases, QList<SchedulePhrase>{phrase("every day", SchedulePhrase::EveryDay{}, 1, 3)});

    // The counterparts that must not be refused. A day makes "monthly" or "every week" complete,
    // and a count of one, as a word or a digit, is plain daily rather than "every few days".
    EXPECT_FALSE(readOf(u"monthly on the 1st"_s).unsupported);
    EXPECT_FALSE(readOf(u"every week on Monday"_s).unsupported);
    EXPECT_FALSE(readOf(u"every one day at 9"_s).unsupported);
    EXPECT_FALSE(readOf(u"every 1 day at 9"_s).unsupported);
    // Negated days leave them open rather than missing.
    EXPECT_FALSE(readOf(u"weekly at 9 except Mondays"_s).unsupported);
}

TEST(PhraseReader, phrasesOfTheReadersOwnStages)
{
    struct Case {
        const char *sentence;
        QList<SchedulePhrase> phrases;
    };
    // The flag in a duration tells a repeat from a plain length: "every 15 minutes" sets it
    // although the phrase text leaves out "every", and in "every day 30 minutes" the "every"
    // belongs to the day. The last row is the largest count of hours that fits: 153722867280912930
    // × 60 = 9223372036854775800, just 7 below the 64-bit maximum; one hour more would overflow.
    const Case cases[] = {
        {"on the fifth", {phrase("fifth", SchedulePhrase::MonthDay{5}, 2, 3)}},
        {"the fifth of every month", {phrase("fifth of every month", SchedulePhrase::MonthDay{5}, 1, 5)}},
        {"the first week", {}},
        {"the second time", {}},
        {"the first of the month", {phrase("first of the month", SchedulePhrase::MonthDay{1}, 1, 5)}},
        {"start of the month", {phrase("start of the month", SchedulePhrase::MonthDay{1}, 0, 4)}},
        {"first day of each month", {phrase("first day of each month", SchedulePhrase::MonthDay{1}, 0, 5)}},
        {"when I log in", {phrase("log in", SchedulePhrase::Cue{ScheduleCue::Login}, 2, 4)}},
        {"when I'm not using the Mac", {phrase("not using", SchedulePhrase::Cue{ScheduleCue::Idle}, 2, 4)}},
        {"when the wi-fi connects",
         {phrase("wi-fi", SchedulePhrase::Cue{ScheduleCue::Network}, 2, 5),
          phrase("connects", SchedulePhrase::Cue{ScheduleCue::Network}, 5, 6)}},
        {"every 15 minutes", {phrase("15 minutes", SchedulePhrase::Duration{15, true}, 1, 3)}},
        {"for half an hour", {phrase("half an hour", SchedulePhrase::Duration{30, false}, 1, 4)}},
        {"every half hour", {phrase("half hour", SchedulePhrase::Duration{30, true}, 1, 3)}},
        {"forty-five minutes", {phrase("forty-five minutes", SchedulePhrase::Duration{45, false}, 0, 4)}},
        {"2 hrs", {phrase("2 hrs", SchedulePhrase::Duration{120, false}, 0, 2)}},
        {"an hour", {phrase("an hour", SchedulePhrase::Duration{60, false}, 0, 2)}},
        {"each minute", {phrase("each minute", SchedulePhrase::Duration{1, true}, 0, 2)}},
        {"every hour", {phrase("every hour", SchedulePhrase::Duration{60, true}, 0, 2)}},
        {"hourly", {phrase("hourly", SchedulePhrase::Duration{60, true}, 0, 1)}},
        {"every day 30 minutes",
         {phrase("every day", SchedulePhrase::EveryDay{}, 0, 2), phrase("30 minutes", SchedulePhrase::Duration{30, false}, 2, 4)}},
        {"0 minutes", {}},
        // Counts beyond any clock give no length of time rather than an overflow.
        {"every 99999999999999999999 minutes", {}},
        {"every 9223372036854775807 hours", {}},
        {"every 153722867280912930 hours", {phrase("153722867280912930 hours",
                                                   SchedulePhrase::Duration{9223372036854775800, true}, 1, 3)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sentence);
        const ScheduleReading reading = readOf(QString::fromUtf8(c.sentence));
        // Without this check a refused sentence would pass the rows that expect no phrases.
        EXPECT_FALSE(reading.unsupported);
        EXPECT_EQ(reading.phrases, c.phrases);
    }
}

TEST(PhraseReader, wholeSentences)
{
    ScheduleReading weekday;
    // Weekday numbers start at Sunday as 0, so Monday to Friday is 1 to 5 and a weekend is 0 and
    // 6.
    weekday.phrases = {phrase("weekday", SchedulePhrase::Days{{1, 2, 3, 4, 5}}, 1, 2),
                       phrase("7:30", SchedulePhrase::Time{7, 30, false}, 3, 4)};
    // Maps the token where a phrase starts to the number of its sentence part; both phrases stand
    // in part 0.
    weekday.groups = {{1, 0}, {3, 0}};
    // "7:30" names neither morning nor evening, so its time carries false and its text is listed
    // here. A time such as "8am" carries true and is not listed.
    weekday.ambiguousTimes = {u"7:30"_s};
    EXPECT_EQ(readOf(u"every weekday at 7:30"_s), weekday);

    // A cue named twice is one cue.
    const ScheduleReading login = readOf(u"at login or login"_s);
    EXPECT_EQ(login.phrases, (QList<SchedulePhrase>{phrase("login", SchedulePhrase::Cue{ScheduleCue::Login}, 1, 2),
                                                    phrase("login", SchedulePhrase::Cue{ScheduleCue::Login}, 3, 4)}));
    EXPECT_EQ(login.cues(), QList<ScheduleCue>{ScheduleCue::Login});

    // days() returns every-day phrases next to weekday lists, in sentence order, so its callers
    // must tell the two apart themselves.
    const ScheduleReading both = readOf(u"daily on Mondays"_s);
    EXPECT_EQ(both.days(), (QList<SchedulePhrase>{phrase("daily", SchedulePhrase::EveryDay{}, 0, 1),
                                                  phrase("Mondays", SchedulePhrase::Days{{1}}, 2, 3)}));
}

TEST(PhraseReader, everyEventWordGivesItsCue)
{
    struct Case {
        ScheduleCue cue;
        QStringList sequences;
    };
    const Case cases[] = {
        {ScheduleCue::Login,
         {u"log in"_s, u"login"_s, u"logs in"_s, u"logging in"_s, u"sign in"_s, u"signs in"_s, u"log on"_s, u"logon"_s,
          u"sign on"_s, u"startup"_s, u"start up"_s, u"starts up"_s, u"boot"_s, u"boots"_s, u"restart"_s, u"restarts"_s}},
        {ScheduleCue::Wake, {u"wake"_s, u"wakes"_s, u"waking"_s, u"woken"_s, u"lid"_s, u"from sleep"_s}},
        {ScheduleCue::Network,
         {u"network"_s, u"wifi"_s, u"wi-fi"_s, u"internet"_s, u"online"_s, u"ethernet"_s, u"vpn"_s, u"connect"_s,
          u"connects"_s, u"connected"_s}},
        {ScheduleCue::Folder, {u"folder"_s, u"directory"_s, u"files"_s, u"file"_s}},
        {ScheduleCue::Manual, {u"manually"_s, u"by hand"_s, u"on demand"_s, u"run now"_s, u"myself"_s}},
        {ScheduleCue::Idle,
         {u"idle"_s, u"inactive"_s, u"away"_s, u"afk"_s, u"not using"_s, u"no activity"_s, u"not touched"_s}},
    };
    for (const Case &c : cases) {
        for (const QString &sequence : c.sequences) {
            SCOPED_TRACE(sequence.toStdString());
            // Typed in capitals between other words: the phrase keeps the typed text.
            const QString typed = sequence.toUpper();
            // Asks the tokenizer for the length, because a sequence may span several tokens:
            // "LOGIN" ends at 3 but "WI-FI" at 5. Both start at 2, after "run" and "it".
            const qsizetype length = SchedulePhrases::tokens(typed).size();
            const ScheduleReading reading = readOf(u"run it "_s + typed + u" please"_s);
            const SchedulePhrase expected{typed, SchedulePhrase::Cue{c.cue}, 2, 2 + length};
            EXPECT_EQ(reading.phrases, QList<SchedulePhrase>{expected});
            // "not using", "no activity" and "not touched" begin with negating words; they must be
            // read as idle cues before the negation handling can claim them.
            EXPECT_TRUE(reading.negated.isEmpty());
        }
    }
}

TEST(PhraseReader, dayOfTheMonthWithATime)
{
    // The day of the month and the time each keep their own words, in one sentence part.
    const ScheduleReading reading = readOf(u"on the first of the month at 8am"_s);
    EXPECT_EQ(reading.phrases, (QList<SchedulePhrase>{phrase("first of the month", SchedulePhrase::MonthDay{1}, 2, 6),
                                                      phrase("8am", SchedulePhrase::Time{8, 0, true}, 7, 8)}));
    // The keys equal the phrase starts 2 and 7. "on the" in front of the day and "at" in front of
    // the time belong to no phrase.
    EXPECT_EQ(reading.groups, (QMap<qsizetype, qsizetype>{{2, 0}, {7, 0}}));
    EXPECT_TRUE(reading.ambiguousTimes.isEmpty());
}

TEST(PhraseReader, negationsRemoveWhatTheyCover)
{
    ScheduleReading expected;
    expected.phrases = {phrase("9am", SchedulePhrase::Time{9, 0, true}, 1, 2)};
    expected.negated = {u"Mondays"_s};
    // Taking Mondays out does not say which days remain, so the reading flags the days as open
    // instead of guessing the other six.
    expected.daysUnknown = true;
    expected.groups = {{1, 0}};
    EXPECT_EQ(readOf(u"at 9am except Mondays"_s), expected);

    const ScheduleReading everyDay = readOf(u"every day except Sunday"_s);
    EXPECT_TRUE(everyDay.phrases.isEmpty());
    // "every day" no longer holds once Sunday is excluded, so it is removed as well. The words
    // named by the negation come first in the list, followed by the phrases that fell with them.
    EXPECT_EQ(everyDay.negated, (QStringList{u"Sunday"_s, u"every day"_s}));
    EXPECT_TRUE(everyDay.daysUnknown);

    const ScheduleReading login = readOf(u"half an hour after login, not on weekends"_s);
    EXPECT_EQ(login.phrases, (QList<SchedulePhrase>{phrase("half an hour", SchedulePhrase::Duration{30, false}, 0, 3),
                                                    phrase("login", SchedulePhrase::Cue{ScheduleCue::Login}, 4, 5)}));
    EXPECT_EQ(login.negated, QStringList{u"weekends"_s});
    EXPECT_TRUE(login.daysUnknown);
    // Groups cover the surviving phrases only; the negated "weekends" has no entry.
    EXPECT_EQ(login.groups, (QMap<qsizetype, qsizetype>{{0, 0}, {4, 0}}));

    const ScheduleReading times = readOf(u"at 7 and 9 but not between 8 and 10"_s);
    // A negated range takes all clock times with it, even 7, which lies outside 8 to 10: the
    // reader compares no hours here and leaves the times open.
    EXPECT_TRUE(times.timesUnknown);
    EXPECT_TRUE(times.phrases.isEmpty());
    EXPECT_EQ(times.negated, (QStringList{u"between 8 and 10"_s, u"7"_s, u"9"_s}));
}

TEST(PhraseReader, groupsAndOpenTimes)
{
    const ScheduleReading reading = readOf(u"at 9 on weekdays, at 11 on weekends"_s);
    EXPECT_EQ(reading.phrases,
              (QList<SchedulePhrase>{phrase("9", SchedulePhrase::Time{9, 0, false}, 1, 2),
                                     phrase("weekdays", SchedulePhrase::Days{{1, 2, 3, 4, 5}}, 3, 4),
                                     phrase("11", SchedulePhrase::Time{11, 0, false}, 5, 6),
                                     phrase("weekends", SchedulePhrase::Days{{0, 6}}, 7, 8)}));
    // The comma separates two schedules: the phrases starting at 1 and 3 belong together in part
    // 0, those at 5 and 7 in part 1. This is what keeps 9 o'clock from being paired with the
    // weekend.
    EXPECT_EQ(reading.groups, (QMap<qsizetype, qsizetype>{{1, 0}, {3, 0}, {5, 1}, {7, 1}}));
    EXPECT_EQ(reading.ambiguousTimes, (QStringList{u"9"_s, u"11"_s}));

    // The joining word after the comma starts the second part.
    EXPECT_EQ(readOf(u"at 9 on weekdays, and at 11 on weekends"_s).groups,
              (QMap<qsizetype, qsizetype>{{1, 0}, {3, 0}, {6, 1}, {8, 1}}));

    // A range is one phrase that begins at "between", hence key 0. It is also listed once, under
    // its whole text, when its hours leave morning or evening open.
    const ScheduleReading range = readOf(u"between 9 and 5 on Mondays"_s);
    EXPECT_EQ(range.groups, (QMap<qsizetype, qsizetype>{{0, 0}, {5, 0}}));
    EXPECT_EQ(range.ambiguousTimes, QStringList{u"between 9 and 5"_s});
}

TEST(PhraseReader, datesOnThePinnedClock)
{
    // The pinned day is the last of the year, so "tomorrow" has to roll over both month and year
    // and give 1 January.
    const ScheduleReading tomorrow = readOf(u"tomorrow at 7pm"_s);
    EXPECT_EQ(tomorrow.phrases, (QList<SchedulePhrase>{phrase("tomorrow", SchedulePhrase::Date{1, 1}, 0, 1),
                                                       phrase("7pm", SchedulePhrase::Time{19, 0, true}, 2, 3)}));

    const ScheduleReading impossible = readOf(u"on February 30 and April 31"_s);
    // Just the first impossible date is named, yet both dates stay among the phrases.
    EXPECT_EQ(impossible.impossibleDate, u"February 30"_s);
    EXPECT_EQ(impossible.dates().size(), 2);
}

TEST(PhraseReader, emptyAndOddSentences)
{
    EXPECT_EQ(readOf(QString()), ScheduleReading{});
    EXPECT_EQ(readOf(u"   "_s), ScheduleReading{});

    // Nothing here may stop the reader.
    const QString odd[] = {
        u"İ"_s,
        QString(QChar(0xD800)),
        u"\0 at 9"_s,
        u"- – & -"_s,
        u"not not not"_s,
        u"the the the first"_s,
        u"every"_s,
        u"forty -"_s,
        QString(5000, u'9') + u" minutes"_s,
        u"1.5"_s.repeated(1000),
        u"every day at 9, "_s.repeated(200),
    };
    // Checks no particular meaning, only that each sentence returns a reading and that its phrases
    // cover at least one token.
    for (const QString &sentence : odd) {
        // One sentence holds 5000 digits, so the trace is cut short.
        SCOPED_TRACE(sentence.left(40).toStdString());
        const ScheduleReading reading = readOf(sentence);
        for (const SchedulePhrase &p : reading.phrases)
            EXPECT_LT(p.start, p.end);
    }
}

TEST(PhraseReader, readsOnSeveralThreadsAlike)
{
    const QStringList sentences{u"every 1.5 hours"_s, u"every weekday at 7:30"_s, u"at 9am except Mondays"_s,
                                u"monthly"_s,         u"every 3 days"_s,          u"between 9 and 5 on Mondays"_s};
    // Read on the main thread beforehand, as the yardstick for what the workers produce.
    QList<ScheduleReading> expected;
    for (const QString &sentence : sentences)
        expected.append(readOf(sentence));

    // Sized before any thread starts and never resized, so the references held by the threads stay
    // valid. Each thread appends to its own list, which needs no lock.
    std::vector<QList<ScheduleReading>> results(4);
    std::vector<std::thread> threads;
    for (QList<ScheduleReading> &result : results) {
        // `result` is itself a reference to a vector element, so the captured reference stays
        // bound to that element after the loop moves on.
        threads.emplace_back([&sentences, &result] {
            for (int round = 0; round < 20; ++round) {
                for (const QString &sentence : sentences)
                    result.append(readOf(sentence));
            }
        });
    }
    // Joining must come before the results are read, and destroying a thread that is still
    // joinable would end the program.
    for (std::thread &thread : threads)
        thread.join();
    for (const QList<ScheduleReading> &result : results) {
        // ASSERT rather than EXPECT: with a wrong count the comparison below would mean little.
        // Here 20 rounds of 6 sentences give 120 readings, and index 7 is compared with expected
        // reading 7 % 6 = 1.
        ASSERT_EQ(result.size(), 20 * sentences.size());
        for (qsizetype i = 0; i < result.size(); ++i)
            EXPECT_EQ(result[i], expected[i % sentences.size()]);
    }
}
