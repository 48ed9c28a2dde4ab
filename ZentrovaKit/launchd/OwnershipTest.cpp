/*
 * Checks the sorting of launchd jobs by owner in two table-driven tests. The first ties the order
 * of the cases to their raw texts, headings and flags, and sends each raw text back through the
 * parser. The second runs folders, labels, jobs and one shared prefix list through the rules; some
 * rows satisfy several rules at once, so they pin the order of the rules as well as the outcome.
 */
#include "launchd/Ownership.h"

#include "launchd/JobSource.h"

#include <gtest/gtest.h>

TEST(Ownership, casesRawValuesAndTitles)
{
    const struct {
        Ownership ownership;
        const char *raw;
        const char *title;
        bool isOwn;
    } expected[] = {
        {Ownership::Zentrova, "zentrova", "Made in Pellimore", true},
        {Ownership::Mine, "mine", "Your jobs", true},
        {Ownership::OtherApp, "otherApp", "Other apps", false},
        {Ownership::Apple, "apple", "Apple", false},
    };
    // An assert, not an expectation: the loop uses one index for both lists, so a longer
    // `allCases` would read past the end of `expected`.
    ASSERT_EQ(Ownership::allCases().size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < Ownership::allCases().size(); ++i) {
        const auto &c = expected[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(Ownership::allCases()[i], c.ownership);
        EXPECT_EQ(c.ownership.rawValue(), QString::fromLatin1(c.raw));
        EXPECT_EQ(Ownership::fromRawValue(QString::fromLatin1(c.raw)), c.ownership);
        EXPECT_EQ(c.ownership.title(), QString::fromLatin1(c.title));
        EXPECT_EQ(c.ownership.isOwn(), c.isOwn);
        EXPECT_EQ(c.ownership.isZentrova(), c.ownership == Ownership::Zentrova);
    }
    // Near misses for an exact comparison: no text, wrong case, the start of otherApp, and a
    // trailing space.
    for (const char *other : {"", "Mine", "other", "zentrova "})
        EXPECT_EQ(Ownership::fromRawValue(QString::fromLatin1(other)), std::nullopt) << other;
    EXPECT_NE(qHash(Ownership(Ownership::Mine)), qHash(Ownership(Ownership::Apple)));
}

TEST(Ownership, ofFollowsTheFirstRuleThatHolds)
{
    const JobSource user{QUrl::fromLocalFile(QStringLiteral("/Users/me/Library/LaunchAgents")), JobSource::Place::User, false};
    const JobSource shared{QUrl::fromLocalFile(QStringLiteral("/Library/LaunchDaemons")), JobSource::Place::Shared, true};
    const JobSource apple{QUrl::fromLocalFile(QStringLiteral("/System/Library/LaunchAgents")), JobSource::Place::Apple, false};
    const LaunchJob wrapped(QStringLiteral("local.task"), std::nullopt,
                            {QStringLiteral("/bin/zsh"), QStringLiteral("/opt/zentrova-run"), QStringLiteral("--")});
    // Same label as `wrapped`, so only the arguments separate Zentrova from Mine in the rows that
    // use local.task in the user's folder.
    const LaunchJob plain(QStringLiteral("local.task"), std::nullopt, {QStringLiteral("/usr/bin/true")});
    // The empty entry stands first: were it not skipped, it would match org.task and the last row
    // would give Mine. The é here is one character, while the label in the table spells it as e
    // plus U+0301.
    const QStringList prefixes{QString(), QStringLiteral("local."), QStringLiteral("caf\u00e9.")};
    const struct {
        const char *name;
        JobSource source;
        QString label;
        std::optional<LaunchJob> job;
        Ownership expected;
    } cases[] = {
        {"an Apple folder", apple, QStringLiteral("local.task"), wrapped, Ownership::Apple},
        {"com.apple. anywhere", user, QStringLiteral("com.apple.x"), wrapped, Ownership::Apple},
        {"com.apple without the dot", shared, QStringLiteral("com.applesauce"), std::nullopt, Ownership::OtherApp},
        {"shared, even with a prefix", shared, QStringLiteral("local.backup"), wrapped, Ownership::OtherApp},
        {"wrapped wins over a prefix", user, QStringLiteral("local.task"), wrapped, Ownership::Zentrova},
        {"wrapped without a prefix", user, QStringLiteral("org.task"), wrapped, Ownership::Zentrova},
        {"a prefix", user, QStringLiteral("local.task"), plain, Ownership::Mine},
        {"a prefix, no job", user, QStringLiteral("local.broken"), std::nullopt, Ownership::Mine},
        {"a prefix by canonical equivalence", user, QStringLiteral("cafe\u0301.job"), plain, Ownership::Mine},
        {"prefixes are case-sensitive", user, QStringLiteral("LOCAL.task"), plain, Ownership::OtherApp},
        {"no rule", user, QStringLiteral("org.task"), plain, Ownership::OtherApp},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ownership::of(c.source, c.label, c.job, prefixes).rawValue(), c.expected.rawValue());
    }
    // Without a usable prefix, the same job that gave Mine above falls through to the last return.
    EXPECT_EQ(Ownership::of(user, QStringLiteral("local.task"), plain, {QString()}), Ownership::OtherApp);
}
