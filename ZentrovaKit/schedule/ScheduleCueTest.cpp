/*
 * Checks that cues and their words convert both ways, and that cues work as keys in a hashed set.
 */
#include "schedule/ScheduleCue.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(ScheduleCue, rawValuesRoundTripInOrder)
{
    const QStringList raw{u"login"_s, u"wake"_s, u"network"_s, u"folder"_s, u"manual"_s, u"idle"_s};
    ASSERT_EQ(allScheduleCues().size(), raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        SCOPED_TRACE(raw[i].toStdString());
        const ScheduleCue cue = allScheduleCues()[i];
        EXPECT_EQ(rawValue(cue), raw[i]);
        EXPECT_EQ(scheduleCueFromRawValue(raw[i]), cue);
        // The seed must reach the hash of the word too, hence a value other than the default 0.
        EXPECT_EQ(qHash(cue, 7), qHash(raw[i], 7));
    }
}

TEST(ScheduleCue, otherTextsGiveNoCue)
{
    // Near misses in case, trailing space and inner space show that nothing is trimmed or folded.
    for (const char16_t *text : {u"", u"Login", u"login ", u"log in", u"sleep"}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_EQ(scheduleCueFromRawValue(text), std::nullopt);
    }
}

TEST(ScheduleCue, hashedSetsHoldEachCueOnce)
{
    // Wake is given twice, so three entries leave two.
    QSet<ScheduleCue> cues{ScheduleCue::Wake, ScheduleCue::Idle, ScheduleCue::Wake};
    EXPECT_EQ(cues.size(), 2);
    EXPECT_TRUE(cues.contains(ScheduleCue::Idle));
    EXPECT_FALSE(cues.contains(ScheduleCue::Login));
}
