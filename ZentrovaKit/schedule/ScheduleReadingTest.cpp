/*
 * Checks that a reading sorts its phrases by kind without losing their order, that cues come out
 * once, and that equality notices a change in its fields. Phrases are built by hand with token
 * positions, so no sentence is parsed and a failure points at the reading itself.
 */
#include "schedule/ScheduleReading.h"

#include "ScheduleTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using ScheduleTestSupport::berlin;
using ScheduleTestSupport::phrase;

TEST(ScheduleReading, accessorsKeepPhraseOrderByKind)
{
    ScheduleReading reading;
    // The two day phrases and the two times are kept apart by other kinds, so an accessor that
    // stopped at the first match or reordered its results would fail.
    reading.phrases = {
        phrase(u"daily"_s, SchedulePhrase::EveryDay{}, 0),
        phrase(u"7"_s, SchedulePhrase::Time{7, 0, false}, 2),
        phrase(u"Mondays"_s, SchedulePhrase::Days{{1}}, 3),
        phrase(u"1st"_s, SchedulePhrase::MonthDay{1}, 4),
        phrase(u"June 31"_s, SchedulePhrase::Date{6, 31}, 5),
        phrase(u"15 minutes"_s, SchedulePhrase::Duration{15, true}, 7),
        phrase(u"9-5"_s, SchedulePhrase::Range{540, 1020, false}, 9),
        phrase(u"9"_s, SchedulePhrase::Time{9, 0, false}, 11),
    };
    // Comparing texts is enough, because the phrases in this reading have different texts.
    const auto texts = [](const QList<SchedulePhrase> &phrases) {
        QStringList out;
        for (const SchedulePhrase &p : phrases)
            out.append(p.text);
        return out;
    };
    EXPECT_EQ(texts(reading.days()), (QStringList{u"daily"_s, u"Mondays"_s}));
    EXPECT_EQ(texts(reading.times()), (QStringList{u"7"_s, u"9"_s}));
    EXPECT_EQ(texts(reading.monthDays()), QStringList{u"1st"_s});
    EXPECT_EQ(texts(reading.dates()), QStringList{u"June 31"_s});
    EXPECT_EQ(texts(reading.durations()), QStringList{u"15 minutes"_s});
    EXPECT_EQ(texts(reading.ranges()), QStringList{u"9-5"_s});
    EXPECT_TRUE(reading.cues().isEmpty());
}

TEST(ScheduleReading, cuesAreDistinctInOrderOfFirstAppearance)
{
    ScheduleReading reading;
    // Wake comes first and both cues come back later, so the result must be neither sorted nor
    // repeated.
    reading.phrases = {
        phrase(u"wake"_s, SchedulePhrase::Cue{ScheduleCue::Wake}, 0),
        phrase(u"login"_s, SchedulePhrase::Cue{ScheduleCue::Login}, 2),
        phrase(u"wakes"_s, SchedulePhrase::Cue{ScheduleCue::Wake}, 4),
        phrase(u"login"_s, SchedulePhrase::Cue{ScheduleCue::Login}, 6),
    };
    EXPECT_EQ(reading.cues(), (QList<ScheduleCue>{ScheduleCue::Wake, ScheduleCue::Login}));
}

TEST(ScheduleReading, equalityLooksAtEveryField)
{
    ScheduleReading base;
    base.phrases = {phrase(u"7"_s, SchedulePhrase::Time{7, 0, false}, 1)};
    // Puts the phrase starting at token 1 into sentence part 0; one change below moves it to part
    // 1.
    base.groups = {{1, 0}};
    EXPECT_EQ(base, base);

    // Each function changes one thing in a reading equal to the base. A field added to the reading
    // needs its own entry here to be covered.
    const std::function<void(ScheduleReading &)> changes[] = {
        [](ScheduleReading &r) { r.phrases[0].value = SchedulePhrase::Time{7, 0, true}; },
        [](ScheduleReading &r) { r.phrases[0].end = 3; },
        [](ScheduleReading &r) { r.negated.append(u"x"_s); },
        [](ScheduleReading &r) { r.daysUnknown = true; },
        [](ScheduleReading &r) { r.timesUnknown = true; },
        [](ScheduleReading &r) { r.unattachedNegations.append(u"not x"_s); },
        [](ScheduleReading &r) { r.groups[1] = 1; },
        [](ScheduleReading &r) { r.impossibleDate = u""_s; },
        [](ScheduleReading &r) { r.unsupported = u"twice"_s; },
        [](ScheduleReading &r) { r.ambiguousTimes.append(u"7"_s); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        // A new copy for each change keeps the earlier ones from hiding a field that equality
        // ignores.
        ScheduleReading changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base);
    }
}

TEST(SchedulePhrase, valuesCompareByCaseAndPayload)
{
    using V = SchedulePhrase::Value;
    EXPECT_EQ(V(SchedulePhrase::Days{{1, 3}}), V(SchedulePhrase::Days{{1, 3}}));
    // The order of the days counts in the comparison, so code that makes day lists must settle on
    // one order.
    EXPECT_NE(V(SchedulePhrase::Days{{1, 3}}), V(SchedulePhrase::Days{{3, 1}}));
    EXPECT_NE(V(SchedulePhrase::MonthDay{5}), V(SchedulePhrase::Date{5, 5}));
    // Both values stand for 7:00, as 420 is 7 * 60, yet a time and a range stay different cases.
    EXPECT_NE(V(SchedulePhrase::Time{7, 0, false}), V(SchedulePhrase::Range{420, 420, false}));
    EXPECT_EQ(V(SchedulePhrase::EveryDay{}), V(SchedulePhrase::EveryDay{}));
}
