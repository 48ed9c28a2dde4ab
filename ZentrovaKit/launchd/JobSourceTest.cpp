/*
 * Checks the standard folder list against a table, the stored texts of a place in both directions,
 * and JobSource as a member of a set.
 */
#include "launchd/JobSource.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(JobSource, standardFoldersInScanOrder)
{
    const QList<JobSource> folders = JobSource::standard(QStringLiteral("/Users/me"));
    const struct {
        const char *path;
        JobSource::Place place;
        bool isDaemon;
        const char *title;
    } expected[] = {
        {"/Users/me/Library/LaunchAgents", JobSource::Place::User, false, "Your LaunchAgents"},
        {"/Library/LaunchAgents", JobSource::Place::Shared, false, "LaunchAgents for all users"},
        {"/Library/LaunchDaemons", JobSource::Place::Shared, true, "LaunchDaemons (system-wide)"},
        {"/System/Library/LaunchAgents", JobSource::Place::Apple, false, "Apple LaunchAgents"},
        {"/System/Library/LaunchDaemons", JobSource::Place::Apple, true, "Apple LaunchDaemons"},
    };
    // The loop below indexes `expected` by the size of `folders`, so a differing size has to end
    // the test here.
    ASSERT_EQ(folders.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(folders[i].url, QUrl::fromLocalFile(QString::fromLatin1(expected[i].path)));
        EXPECT_TRUE(folders[i].url.isLocalFile());
        EXPECT_EQ(folders[i].place, expected[i].place);
        EXPECT_EQ(folders[i].isDaemon, expected[i].isDaemon);
        EXPECT_EQ(folders[i].title(), QString::fromLatin1(expected[i].title));
    }
    // A trailing slash on the home folder changes nothing.
    EXPECT_EQ(JobSource::standard(QStringLiteral("/Users/me/")), folders);
    // The title follows place and isDaemon alone.
    const JobSource elsewhere{QUrl::fromLocalFile(QStringLiteral("/tmp/agents")), JobSource::Place::User, true};
    // The source is marked as a daemon folder and lies outside the standard paths, yet for User
    // neither changes the title.
    EXPECT_EQ(elsewhere.title(), u"Your LaunchAgents");
}

TEST(JobSource, placeRawValues)
{
    for (const auto &[place, raw] : {std::pair{JobSource::Place::User, "user"}, std::pair{JobSource::Place::Shared, "shared"},
                                     std::pair{JobSource::Place::Apple, "apple"}}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(JobSource::rawValue(place), QString::fromLatin1(raw));
        EXPECT_EQ(JobSource::placeFromRawValue(QString::fromLatin1(raw)), place);
    }
    // Near misses: the empty text, another case, a trailing space and an unknown word. None is
    // trimmed or folded into a match.
    for (const char *other : {"", "User", "apple ", "system"})
        EXPECT_EQ(JobSource::placeFromRawValue(QString::fromLatin1(other)), std::nullopt) << other;
}

TEST(JobSource, equalityAndHashFieldByField)
{
    const QList<JobSource> folders = JobSource::standard(QStringLiteral("/Users/me"));
    QSet<JobSource> set(folders.cbegin(), folders.cend());
    // The second set holds equal copies of the same five sources. The union stays at five only if
    // copies both hash and compare equal; a hash that differed between equal sources would let
    // duplicates in.
    set.unite(QSet<JobSource>(folders.cbegin(), folders.cend()));
    EXPECT_EQ(set.size(), 5);
    // folders[2] is "/Library/LaunchDaemons", whose flag is true. Clearing it leaves the URL and
    // place as they were, so the two checks below depend on isDaemon alone.
    JobSource changed = folders[2];
    changed.isDaemon = false;
    EXPECT_NE(changed, folders[2]);
    EXPECT_FALSE(set.contains(changed));
}
