/*
 * Feeds hand-built readings, and at the end real sentences, to the rule builder and compares the
 * proposals field by field. Small helpers make one phrase each and `readingOf` wraps them, so a
 * test controls the parts, ambiguity and negations that the reader would otherwise fill in. Most
 * tests pass empty picks to pin down the rules alone; the others set picks to show when a pick
 * wins and when it is dropped. The note and `missing` texts are compared literally, so rewording
 * one in the builder means changing it here too. The last test runs reader and builder together
 * against a fixed clock and zone.
 */
#include "schedule/ProposalBuilder.h"

#include "schedule/PhraseReader.h"

#include "ScheduleTestSupport.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Kind = Trigger::Kind;

using ScheduleTestSupport::berlin;
using ScheduleTestSupport::phrase;

namespace {

// `start` is the token position, which `ScheduleReading::groups` refers to. `known` false marks a
// time whose half of the day is open, but the flag alone produces no note: that comes from
// `ambiguousTimes`.
SchedulePhrase time(const QString &text, int hour, int minute, qsizetype start, bool known = true)
{
    return phrase(text, SchedulePhrase::Time{hour, minute, known}, start);
}

// Weekdays count from 0 for Sunday to 6 for Saturday, so weekends are {0, 6} and Mondays {1}.
SchedulePhrase days(const QString &text, QList<int> weekdays, qsizetype start)
{
    return phrase(text, SchedulePhrase::Days{std::move(weekdays)}, start);
}

// `every` tells a repeating length (“every 15 minutes”) from a plain one (“20 minutes idle”). The
// span of two tokens fits texts made of a number and a unit.
SchedulePhrase duration(const QString &text, qint64 minutes, bool every, qsizetype start)
{
    return phrase(text, SchedulePhrase::Duration{minutes, every}, start, start + 2);
}

SchedulePhrase cue(const QString &text, ScheduleCue value, qsizetype start)
{
    return phrase(text, SchedulePhrase::Cue{value}, start);
}

// `start` and `end` are minutes after midnight, so 540 is 9:00 and 1020 is 17:00; `token` is the
// position in the sentence. The span of four tokens fits “between 9 and 5”.
SchedulePhrase range(const QString &text, int start, int end, qsizetype token, bool known = true)
{
    return phrase(text, SchedulePhrase::Range{start, end, known}, token, token + 4);
}

// Fills in the phrases only. Groups, ambiguous times, negations and the unknown flags keep their
// defaults until a test sets them.
ScheduleReading readingOf(QList<SchedulePhrase> phrases)
{
    ScheduleReading reading;
    reading.phrases = std::move(phrases);
    return reading;
}

} // namespace

// The number counts earlier phrases with the same text, not positions in the list: the “7” in
// between is skipped over, and 21:00 shares the count with 9:00 because only the text matters.
TEST(ProposalBuilder, labelsNumberRepeatedTexts)
{
    const QList<SchedulePhrase> phrases{time(u"9"_s, 9, 0, 0), time(u"7"_s, 7, 0, 2), time(u"9"_s, 21, 0, 4),
                                        time(u"9"_s, 9, 0, 6)};
    EXPECT_EQ(ProposalBuilder::labels(phrases), (QStringList{u"9"_s, u"7"_s, u"9 (2)"_s, u"9 (3)"_s}));
}

// The bare “9” still names the first phrase even though a second one exists. A number past the
// last repeat or a trailing space finds nothing, as there is no trimming or nearest match.
TEST(ProposalBuilder, pickMatchesLabelsExactly)
{
    const QList<SchedulePhrase> phrases{time(u"9"_s, 9, 0, 0), time(u"9"_s, 21, 0, 4)};
    EXPECT_EQ(ProposalBuilder::pick(u"9 (2)"_s, phrases), phrases[1]);
    EXPECT_EQ(ProposalBuilder::pick(u"9"_s, phrases), phrases[0]);
    EXPECT_FALSE(ProposalBuilder::pick(u"none"_s, phrases));
    EXPECT_FALSE(ProposalBuilder::pick(std::nullopt, phrases));
    EXPECT_FALSE(ProposalBuilder::pick(u"9 (3)"_s, phrases));
    EXPECT_FALSE(ProposalBuilder::pick(u"9 "_s, phrases));
}

// A title that is real but not among the candidates gives nothing, and so does one that differs
// only in case.
TEST(ProposalBuilder, kindFromLabelTakesCandidatesOnly)
{
    EXPECT_EQ(ProposalBuilder::kindFromLabel(u"Every week"_s, {Kind::Daily, Kind::Weekly}), Kind::Weekly);
    EXPECT_FALSE(ProposalBuilder::kindFromLabel(u"Every week"_s, {Kind::Daily}));
    EXPECT_FALSE(ProposalBuilder::kindFromLabel(u"every week"_s, {Kind::Weekly}));
}

TEST(ProposalBuilder, picksFromJson)
{
    // Qt turns text that fails to parse into an empty object, so a typo in a JSON literal here
    // would decode as empty picks instead of failing by itself.
    const auto decode = [](const char *json) {
        return ProposalBuilder::Picks::fromJson(QJsonDocument::fromJson(json).object());
    };
    // Covers three rules at once: keys in any order, null read as absent, and an unknown key
    // ignored even though its value is a number.
    const std::optional<ProposalBuilder::Picks> picks =
        decode(R"json({"time": "9 (2)", "kind": "Every day", "between": null, "extra": 5})json");
    ASSERT_TRUE(picks);
    EXPECT_EQ(picks->time, u"9 (2)"_s);
    EXPECT_EQ(picks->kind, u"Every day"_s);
    EXPECT_FALSE(picks->between);
    EXPECT_FALSE(picks->days);
    EXPECT_EQ(decode("{}"), ProposalBuilder::Picks{});
    // The number sits under a known key, so the whole answer is refused rather than just that one
    // field.
    EXPECT_FALSE(decode(R"({"every": 15})"));
}

TEST(ProposalBuilder, weekdaysAtATime)
{
    ScheduleReading reading = readingOf({days(u"weekday"_s, {1, 2, 3, 4, 5}, 1), time(u"7:30"_s, 7, 30, 3, false)});
    ScheduleProposal expected(Kind::Weekly);
    expected.hour = 7;
    expected.minute = 30;
    expected.weekdays = QList<qint64>{1, 2, 3, 4, 5};
    // No kind is picked, so the first candidate, Weekly, is taken. Comparing whole proposals also
    // checks that no other field, note or missing entry was set.
    const ScheduleProposal proposal = ProposalBuilder::propose(reading, {Kind::Weekly, Kind::Daily}, {});
    EXPECT_EQ(proposal, expected);
    EXPECT_EQ(proposal.trigger(), Trigger::weekly({1, 2, 3, 4, 5}, 7, 30));

    // Listing the text as ambiguous adds a note and changes nothing else: the proposal keeps 7:30
    // and still has nothing missing.
    reading.ambiguousTimes = {u"7:30"_s};
    expected.notes = {u"“7:30” doesn’t say AM or PM: check the time."_s};
    EXPECT_EQ(ProposalBuilder::propose(reading, {Kind::Weekly, Kind::Daily}, {}), expected);
}

TEST(ProposalBuilder, everyMinutesWithinADay)
{
    const ScheduleProposal proposal =
        ProposalBuilder::propose(readingOf({duration(u"15 minutes"_s, 15, true, 1)}), {Kind::EveryMinutes}, {});
    EXPECT_EQ(proposal.kind, Kind::EveryMinutes);
    EXPECT_EQ(proposal.everyMinutes, 15);
    EXPECT_TRUE(proposal.missing.isEmpty());
    EXPECT_EQ(proposal.trigger(), Trigger::everyMinutes(15));

    // A day has 1440 minutes, so 1441 is the first length over the limit. It is dropped, not cut
    // down to 1440: the field stays empty, a note says why, and the missing entry keeps
    // `trigger()` from giving one.
    const ScheduleProposal tooLong =
        ProposalBuilder::propose(readingOf({duration(u"1441 minutes"_s, 1441, true, 1)}), {Kind::EveryMinutes}, {});
    EXPECT_FALSE(tooLong.everyMinutes);
    EXPECT_EQ(tooLong.notes, QStringList{u"“1441 minutes” is longer than a day; pick the minutes yourself."_s});
    EXPECT_EQ(tooLong.missing, QStringList{u"how many minutes"_s});
    EXPECT_FALSE(tooLong.trigger());
}

TEST(ProposalBuilder, idleLongerThanFourHours)
{
    // 300 minutes is five hours, over the idle limit of four. The refused length appears in its
    // own note and is not listed a second time as “Not covered”.
    const ScheduleReading reading =
        readingOf({cue(u"idle"_s, ScheduleCue::Idle, 0), duration(u"300 minutes"_s, 300, false, 2)});
    const ScheduleProposal proposal = ProposalBuilder::propose(reading, {Kind::WhenIdle}, {});
    EXPECT_EQ(proposal.kind, Kind::WhenIdle);
    EXPECT_FALSE(proposal.idleMinutes);
    EXPECT_EQ(proposal.notes, QStringList{u"“300 minutes” is over 4 hours; pick the minutes yourself."_s});
    EXPECT_EQ(proposal.missing, QStringList{u"how many idle minutes"_s});
    EXPECT_FALSE(proposal.trigger());
    // Without its minutes the summary falls back to the plain title of the kind.
    EXPECT_EQ(proposal.summary(), u"When the Mac is idle"_s);

    const ScheduleProposal fine = ProposalBuilder::propose(
        readingOf({cue(u"idle"_s, ScheduleCue::Idle, 0), duration(u"20 minutes"_s, 20, false, 2)}), {Kind::WhenIdle}, {});
    EXPECT_EQ(fine.idleMinutes, 20);
    EXPECT_TRUE(fine.notes.isEmpty());
    EXPECT_EQ(fine.trigger(), Trigger::whenIdle(20));
}

TEST(ProposalBuilder, oneLengthIsNotBothRepeatAndIdleTime)
{
    // The model named the same phrase twice; idle wins, and with no other repeat the interval is open.
    const ScheduleReading reading =
        readingOf({cue(u"idle"_s, ScheduleCue::Idle, 0), duration(u"10 minutes"_s, 10, true, 2)});
    ProposalBuilder::Picks picks;
    picks.every = u"10 minutes"_s;
    picks.idle = u"10 minutes"_s;
    picks.kind = u"Every few minutes"_s;
    const ScheduleProposal proposal = ProposalBuilder::propose(reading, {Kind::EveryMinutes, Kind::WhenIdle}, picks);
    // The picked kind stands even though its length went to the idle time; the builder does not
    // switch to WhenIdle to make the phrase fit.
    EXPECT_EQ(proposal.kind, Kind::EveryMinutes);
    EXPECT_FALSE(proposal.everyMinutes);
    EXPECT_EQ(proposal.missing, QStringList{u"how many minutes"_s});
}

// The days are kept in the proposal so that only the time is left to fill in, but until then there
// is no trigger and the summary shows just the title.
TEST(ProposalBuilder, weekdaysWithoutATimeMissTheTime)
{
    const ScheduleProposal proposal =
        ProposalBuilder::propose(readingOf({days(u"Mondays"_s, {1}, 1)}), {Kind::Weekly}, {});
    EXPECT_EQ(proposal.kind, Kind::Weekly);
    EXPECT_EQ(proposal.weekdays, QList<qint64>{1});
    EXPECT_EQ(proposal.missing, QStringList{u"the time"_s});
    EXPECT_FALSE(proposal.trigger());
    EXPECT_EQ(proposal.summary(), u"Every week"_s);
}

TEST(ProposalBuilder, negationNotes)
{
    // The two flags are independent of the list of negated texts: they choose only how the note
    // ends, that is, what the user is asked to set.
    struct Case {
        bool daysUnknown;
        bool timesUnknown;
        const char *ending;
    };
    // In the last row neither flag is set, so the note still lists what was left out but asks for
    // nothing.
    const Case cases[] = {
        {true, true, ". Set the days and times yourself."},
        {true, false, ". Set the days yourself."},
        {false, true, ". Set the time yourself."},
        {false, false, "."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ending);
        ScheduleReading reading = readingOf({time(u"9am"_s, 9, 0, 1)});
        reading.negated = {u"Mondays"_s, u"every day"_s};
        reading.daysUnknown = c.daysUnknown;
        reading.timesUnknown = c.timesUnknown;
        const ScheduleProposal proposal = ProposalBuilder::propose(reading, {Kind::Daily}, {});
        // Both negated texts share one note, quoted and joined by commas in the order of the
        // reading.
        EXPECT_EQ(proposal.notes,
                  QStringList{u"Left out because the sentence says “not”, “except” or the like: “Mondays”, “every day”"_s
                              + QString::fromUtf8(c.ending)});
    }
}

TEST(ProposalBuilder, negatedDaysLeaveTheDaysOpen)
{
    // "at 9am except Mondays": the days are gone, the time stands.
    ScheduleReading reading = readingOf({time(u"9am"_s, 9, 0, 1)});
    // The negated days are not among the phrases, only in `negated`. With `daysUnknown` set they
    // are reported as missing instead of being guessed as the other six days.
    reading.negated = {u"Mondays"_s};
    reading.daysUnknown = true;
    const ScheduleProposal proposal = ProposalBuilder::propose(reading, {Kind::Weekly}, {});
    EXPECT_EQ(proposal.kind, Kind::Weekly);
    EXPECT_EQ(proposal.hour, 9);
    EXPECT_EQ(proposal.minute, 0);
    EXPECT_EQ(proposal.missing, QStringList{u"the days"_s});
    EXPECT_EQ(proposal.notes,
              QStringList{u"Left out because the sentence says “not”, “except” or the like: “Mondays”. Set the days yourself."_s});
}

TEST(ProposalBuilder, windowNotes)
{
    // Start and end are minutes after midnight; hour and minute give the time of the run.
    struct Case {
        int windowStart;
        int windowEnd;
        int hour;
        int minute;
        const char *note; // nullptr: no note
    };
    // The start belongs to the window and the end does not: with 540 to 1020, 16:59 is minute 1019
    // and inside, 17:00 is minute 1020 and outside. 1320 to 360 runs over midnight, from 22:00 to
    // 6:00, so 23:30 (1410) and 5:59 (359) are inside while noon (720) is in neither half.
    const Case cases[] = {
        {540, 1020, 8, 0, "8:00 AM is outside “between 9 and 5”, so every run would be skipped."},
        {540, 1020, 9, 0, nullptr},
        {540, 1020, 16, 59, nullptr},
        // The run wrapper lets runs through up to, not including, the window's end.
        {540, 1020, 17, 0, "5:00 PM is outside “between 9 and 5”, so every run would be skipped."},
        {1320, 360, 23, 30, nullptr},
        {1320, 360, 5, 59, nullptr},
        {1320, 360, 6, 0, "6:00 AM is outside “between 9 and 5”, so every run would be skipped."},
        {1320, 360, 12, 0, "12:00 PM is outside “between 9 and 5”, so every run would be skipped."},
        // A window whose ends are equal always holds.
        {540, 540, 12, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowStart << "-" << c.windowEnd << " at " << c.hour << ":" << c.minute);
        // The range text stays the same in every row, so the notes quote “between 9 and 5” even
        // for the night window. The time's text is “x”, which shows that the note formats hour and
        // minute and does not quote the phrase.
        const ScheduleReading reading = readingOf(
            {range(u"between 9 and 5"_s, c.windowStart, c.windowEnd, 0), time(u"x"_s, c.hour, c.minute, 6)});
        const ScheduleProposal proposal = ProposalBuilder::propose(reading, {Kind::Daily}, {});
        // The window is kept even when the time lies outside it; the note warns but removes
        // nothing.
        EXPECT_EQ(proposal.window, HourWindow(c.windowStart, c.windowEnd));
        EXPECT_EQ(proposal.notes, c.note ? QStringList{QString::fromUtf8(c.note)} : QStringList{});
    }
}

TEST(ProposalBuilder, modelPicksTheSecondOfTwoEqualTexts)
{
    const ScheduleReading reading =
        readingOf({time(u"9"_s, 9, 0, 1, false), days(u"weekends"_s, {0, 6}, 3), time(u"9"_s, 21, 0, 5)});
    ProposalBuilder::Picks picks;
    // Without this pick the rules would take the first “9”, at 9:00. The days are not picked, so
    // the rules still add the weekends.
    picks.time = u"9 (2)"_s;
    const ScheduleProposal proposal = ProposalBuilder::propose(reading, {Kind::Weekly}, picks);
    EXPECT_EQ(proposal.hour, 21);
    EXPECT_EQ(proposal.weekdays, (QList<qint64>{0, 6}));
    // The leftover is the first “9”, quoted by its own text and not by its label.
    EXPECT_EQ(proposal.notes, QStringList{u"Not covered: “9”. A task runs on one schedule; make another task for the rest."_s});
}

TEST(ProposalBuilder, kindPickMustNameACandidate)
{
    const ScheduleReading reading = readingOf({cue(u"login"_s, ScheduleCue::Login, 1), cue(u"wakes"_s, ScheduleCue::Wake, 4)});
    ProposalBuilder::Picks picks;
    // A valid title, but not a candidate here, so it counts as no pick and the first candidate is
    // used.
    picks.kind = u"Every week"_s;
    EXPECT_EQ(ProposalBuilder::propose(reading, {Kind::AtLogin, Kind::OnWake}, picks).kind, Kind::AtLogin);
    picks.kind = u"none"_s;
    EXPECT_EQ(ProposalBuilder::propose(reading, {Kind::AtLogin, Kind::OnWake}, picks).kind, Kind::AtLogin);
    // A later candidate wins over the first once it is picked, and the login cue, now unused,
    // moves to the “Not covered” note.
    picks.kind = u"When the Mac wakes"_s;
    const ScheduleProposal proposal = ProposalBuilder::propose(reading, {Kind::AtLogin, Kind::OnWake}, picks);
    EXPECT_EQ(proposal.kind, Kind::OnWake);
    EXPECT_EQ(proposal.trigger(), Trigger::onWake());
    EXPECT_EQ(proposal.notes,
              QStringList{u"Not covered: “login”. A task runs on one schedule; make another task for the rest."_s});
}

TEST(ProposalBuilder, timesPairWithTheDaysOfTheirOwnPart)
{
    // "at 9 on weekdays, at 11 on weekends"
    ScheduleReading reading = readingOf({time(u"9"_s, 9, 0, 1, false), days(u"weekdays"_s, {1, 2, 3, 4, 5}, 3),
                                         time(u"11"_s, 11, 0, 5, false), days(u"weekends"_s, {0, 6}, 7)});
    // Each pair holds the start token of a phrase and the part it stands in: tokens 1 and 3 form
    // part 0, tokens 5 and 7 part 1. The numbers must match the starts given to the phrases above.
    reading.groups = {{1, 0}, {3, 0}, {5, 1}, {7, 1}};
    // Both times are ambiguous, but only “9” gets the note because “11” is not used by the
    // proposal.
    reading.ambiguousTimes = {u"9"_s, u"11"_s};
    const ScheduleProposal proposal = ProposalBuilder::propose(reading, {Kind::Weekly}, {});
    EXPECT_EQ(proposal.hour, 9);
    EXPECT_EQ(proposal.weekdays, (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(proposal.notes,
              (QStringList{u"“9” doesn’t say AM or PM: check the time."_s,
                           u"Not covered: “11”, “weekends”. A task runs on one schedule; make another task for the rest."_s}));

    // The model's time and days come from different parts that each have their own partner: both dropped,
    // and the rules pair the first time with its own days again.
    ProposalBuilder::Picks picks;
    picks.time = u"11"_s;
    picks.days = u"weekdays"_s;
    // “11” is in part 1 and “weekdays” in part 0. Keeping either pick would favor one half of a
    // contradictory answer, so the result equals the one without picks.
    const ScheduleProposal mixed = ProposalBuilder::propose(reading, {Kind::Weekly}, picks);
    EXPECT_EQ(mixed.hour, 9);
    EXPECT_EQ(mixed.weekdays, (QList<qint64>{1, 2, 3, 4, 5}));

    // Picked from the same part: taken as they are.
    picks.days = u"weekends"_s;
    const ScheduleProposal second = ProposalBuilder::propose(reading, {Kind::Weekly}, picks);
    EXPECT_EQ(second.hour, 11);
    EXPECT_EQ(second.weekdays, (QList<qint64>{0, 6}));
}

TEST(ProposalBuilder, daysOfAPartWithoutATime)
{
    // "at 9 and 10, on weekends": the only days stand in a part of their own.
    ScheduleReading reading =
        readingOf({time(u"9"_s, 9, 0, 1), time(u"10"_s, 10, 0, 3), days(u"weekends"_s, {0, 6}, 6)});
    // Three separate parts: “9” in 0, “10” in 1 and the weekends in 2. As no time shares a part
    // with days, the first time may borrow the weekends without breaking up a pair.
    reading.groups = {{1, 0}, {3, 1}, {6, 2}};
    const ScheduleProposal proposal = ProposalBuilder::propose(reading, {Kind::Weekly}, {});
    EXPECT_EQ(proposal.hour, 9);
    EXPECT_EQ(proposal.weekdays, (QList<qint64>{0, 6}));
    EXPECT_EQ(proposal.notes,
              QStringList{u"Not covered: “10”. A task runs on one schedule; make another task for the rest."_s});
}

TEST(ProposalBuilder, everyDayMakesDailyOrAFullWeek)
{
    // “every day” is a phrase type of its own, without a weekday list. A Daily proposal needs no
    // days from it, yet it counts as used and leaves no note.
    ScheduleReading reading = readingOf({phrase(u"every day"_s, SchedulePhrase::EveryDay{}, 0, 2), time(u"9am"_s, 9, 0, 3)});
    const ScheduleProposal daily = ProposalBuilder::propose(reading, {Kind::Daily}, {});
    EXPECT_EQ(daily.kind, Kind::Daily);
    EXPECT_TRUE(daily.notes.isEmpty());
    EXPECT_EQ(daily.summary(), u"Every day at 9:00 AM"_s);

    ProposalBuilder::Picks picks;
    // The days pick may name an “every day” phrase as well as a weekday list. For Weekly it is
    // spelled out as all seven days, and the Fridays become a leftover although those seven days
    // include them.
    picks.days = u"every day"_s;
    reading.phrases.append(days(u"Fridays"_s, {5}, 5));
    const ScheduleProposal weekly = ProposalBuilder::propose(reading, {Kind::Weekly, Kind::Daily}, picks);
    EXPECT_EQ(weekly.kind, Kind::Weekly);
    EXPECT_EQ(weekly.weekdays, (QList<qint64>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(weekly.notes,
              QStringList{u"Not covered: “Fridays”. A task runs on one schedule; make another task for the rest."_s});
}

TEST(ProposalBuilder, notCoveredListsLeftoversAndUnattachedNegations)
{
    // "every day at 9 at login, not really" read as a daily task.
    ScheduleReading reading = readingOf({phrase(u"every day"_s, SchedulePhrase::EveryDay{}, 0, 2), time(u"9"_s, 9, 0, 3),
                                         cue(u"login"_s, ScheduleCue::Login, 5)});
    // Negations that belong to no phrase join the same “Not covered” note, after the unused
    // phrases.
    reading.unattachedNegations = {u"not really"_s};
    const ScheduleProposal proposal = ProposalBuilder::propose(reading, {Kind::Daily, Kind::AtLogin}, {});
    EXPECT_EQ(proposal.kind, Kind::Daily);
    EXPECT_EQ(proposal.notes,
              QStringList{u"Not covered: “login”, “not really”. A task runs on one schedule; make another task for the rest."_s});
}

TEST(ProposalBuilder, monthlyAndOnceUseTheirFirstPhrase)
{
    // The second month day comes after the time, yet the first in the sentence is used and “15th”
    // is only noted.
    const ScheduleReading monthly = readingOf({phrase(u"1st"_s, SchedulePhrase::MonthDay{1}, 2), time(u"8am"_s, 8, 0, 4),
                                               phrase(u"15th"_s, SchedulePhrase::MonthDay{15}, 6)});
    const ScheduleProposal proposal = ProposalBuilder::propose(monthly, {Kind::Monthly}, {});
    EXPECT_EQ(proposal.kind, Kind::Monthly);
    EXPECT_EQ(proposal.monthDay, 1);
    EXPECT_EQ(proposal.trigger(), Trigger::monthly(1, 8, 0));
    EXPECT_EQ(proposal.notes,
              QStringList{u"Not covered: “15th”. A task runs on one schedule; make another task for the rest."_s});

    // The date holds a month and a day but no year. It is kept while the time is still missing.
    const ScheduleReading once = readingOf({phrase(u"March 15"_s, SchedulePhrase::Date{3, 15}, 1, 3)});
    const ScheduleProposal date = ProposalBuilder::propose(once, {Kind::Once}, {});
    EXPECT_EQ(date.date, (ScheduleProposal::Date{3, 15}));
    EXPECT_EQ(date.missing, QStringList{u"the time"_s});
}

TEST(ProposalBuilder, folderNeedsTheFolder)
{
    // The cue settles the kind but names no folder, so the folder is asked for. The cue itself is
    // used up, hence no “Not covered” note.
    const ScheduleProposal proposal =
        ProposalBuilder::propose(readingOf({cue(u"folder"_s, ScheduleCue::Folder, 3)}), {Kind::FolderChanges}, {});
    EXPECT_EQ(proposal.kind, Kind::FolderChanges);
    EXPECT_EQ(proposal.missing, QStringList{u"the folder"_s});
    EXPECT_TRUE(proposal.notes.isEmpty());
    EXPECT_FALSE(proposal.trigger());
    EXPECT_EQ(proposal.summary(), u"When a folder changes"_s);
}

TEST(ProposalBuilder, nothingAtAllGivesDailyWithoutTime)
{
    // With no candidates there is no first kind to take, and Daily is the fallback. No time is
    // made up for it, and `byRules` stays false because setting it is up to the caller.
    const ScheduleProposal proposal = ProposalBuilder::propose(ScheduleReading{}, {}, {});
    EXPECT_EQ(proposal.kind, Kind::Daily);
    EXPECT_EQ(proposal.missing, QStringList{u"the time"_s});
    EXPECT_FALSE(proposal.byRules);
}

namespace {

// Names the zone explicitly, so the expected runs do not depend on the zone of the machine running
// the tests.
QDateTime berlinAt(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin());
}

} // namespace

TEST(ProposalBuilder, fromSentencesOnAPinnedClock)
{
    // Thursday 31 December 2026, noon, in Berlin.
    const QDateTime now = berlinAt(2026, 12, 31, 12, 0);
    struct Case {
        const char *sentence;
        QList<Kind> kinds; // as the asker lists them for the reading
        const char *summary;
        QStringList notes;
        QStringList missing;
        // At most three runs. Empty where the proposal has no trigger yet, and also for the
        // interval, login and idle triggers, which have no clock time to list.
        QList<QDateTime> nextRuns;
    };
    // The clock stands at the end of a year: “tomorrow” is January 1, 2027, and a weekday run goes
    // from Friday the 1st to Monday the 4th. The 10 PM row starts on December 31 itself, since
    // 22:00 is still ahead of noon; its runs are listed although the window would skip them. A
    // Once schedule lists a single run.
    const Case cases[] = {
        {"every weekday at 7:30",
         {Kind::Weekly},
         "Every weekday at 7:30 AM",
         {u"“7:30” doesn’t say AM or PM: check the time."_s},
         {},
         {berlinAt(2027, 1, 1, 7, 30), berlinAt(2027, 1, 4, 7, 30), berlinAt(2027, 1, 5, 7, 30)}},
        {"at 9am except Mondays",
         {Kind::Weekly},
         "Every week",
         {u"Left out because the sentence says “not”, “except” or the like: “Mondays”. Set the days yourself."_s},
         {u"the days"_s},
         {}},
        {"every 15 minutes", {Kind::EveryMinutes}, "Every 15 minutes", {}, {}, {}},
        {"every 1441 minutes",
         {Kind::EveryMinutes},
         "Every few minutes",
         {u"“1441 minutes” is longer than a day; pick the minutes yourself."_s},
         {u"how many minutes"_s},
         {}},
        {"on the 1st at 8am",
         {Kind::Monthly},
         "On day 1 of every month at 8:00 AM",
         {},
         {},
         {berlinAt(2027, 1, 1, 8, 0), berlinAt(2027, 2, 1, 8, 0), berlinAt(2027, 3, 1, 8, 0)}},
        {"tomorrow at 7pm", {Kind::Once}, "Once, on January 1 at 7:00 PM", {}, {}, {berlinAt(2027, 1, 1, 19, 0)}},
        {"daily at 10pm between 9am and 5pm",
         {Kind::Daily},
         "Every day at 10:00 PM, only between 9:00 AM and 5:00 PM",
         {u"10:00 PM is outside “between 9am and 5pm”, so every run would be skipped."_s},
         {},
         {berlinAt(2026, 12, 31, 22, 0), berlinAt(2027, 1, 1, 22, 0), berlinAt(2027, 1, 2, 22, 0)}},
        {"when I log in", {Kind::AtLogin}, "At login", {}, {}, {}},
        {"after 20 minutes idle", {Kind::WhenIdle}, "When the Mac has been idle 20 minutes", {}, {}, {}},
        {"at 9 on weekdays, at 11 on weekends",
         {Kind::Weekly},
         "Every weekday at 9:00 AM",
         {u"“9” doesn’t say AM or PM: check the time."_s,
          u"Not covered: “11”, “weekends”. A task runs on one schedule; make another task for the rest."_s},
         {},
         {berlinAt(2027, 1, 1, 9, 0), berlinAt(2027, 1, 4, 9, 0), berlinAt(2027, 1, 5, 9, 0)}},
        {"when a file changes in the folder", {Kind::FolderChanges}, "When a folder changes", {}, {u"the folder"_s}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sentence);
        const ScheduleReading reading = SchedulePhrases::read(QString::fromUtf8(c.sentence), now, berlin());
        // A failed ASSERT leaves the whole test, so the rows after it are not run; the EXPECT
        // checks below let the loop go on.
        ASSERT_FALSE(reading.unsupported);
        const ScheduleProposal proposal = ProposalBuilder::propose(reading, c.kinds, {});
        EXPECT_EQ(proposal.summary(), QString::fromUtf8(c.summary));
        EXPECT_EQ(proposal.notes, c.notes);
        EXPECT_EQ(proposal.missing, c.missing);
        // The same `now` and zone go to the reader and to `nextRuns`; with different ones
        // “tomorrow” and the listed runs could refer to different days.
        EXPECT_EQ(proposal.nextRuns(now, 3, berlin()), c.nextRuns);
    }
}
