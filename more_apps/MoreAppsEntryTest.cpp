/*
 * Checks how an entry classifies its address, builds the link its row opens, picks its texts by
 * language and survives being written and read as JSON. The address tests run tables of cases over
 * entries from FeedFixtures, all against the same hosts. Link building is tested both for what it
 * adds to maker-site addresses and for the addresses it must refuse.
 */
#include "MoreAppsEntry.h"

#include "FeedFixtures.h"
#include "MoreAppsFeed.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {
const MoreAppsHosts entryHosts = FeedFixtures::hosts();
const QString tracking = u"utm_source=pellimore&utm_medium=mac-app&utm_campaign=more-apps"_s;
} // namespace

TEST(MoreAppsEntry, kindOfLink)
{
    struct Case {
        const char *url;
        bool appStore;
        bool makerSite;
    };
    const Case cases[] = {
        {"https://apps.apple.com/app/quillnest/id6400000001", true, false},
        {"https://APPS.apple.com/app/quillnest/id6400000001", true, false},
        {"https://orbex42.com/mac/quillnest", false, true},
        {"https://www.Orbex42.com/mac/quillnest", false, true},
        {"https://shop.store.orbex42.com/quillnest", false, false},
        {"not a url at all: %%", false, false},
        {"/mac/quillnest", false, false},
    };
    for (const Case &c : cases) {
        // Names the failing row's address in the output.
        SCOPED_TRACE(c.url);
        const MoreAppsEntry entry = FeedFixtures::entry(u"a"_s, QString::fromUtf8(c.url));
        EXPECT_EQ(entry.isAppStore(entryHosts), c.appStore);
        EXPECT_EQ(entry.isMakerSite(entryHosts), c.makerSite);
    }
}

TEST(MoreAppsEntry, linkURLAddsTrackingOnlyToMakerSiteLinks)
{
    struct Case {
        const char *url;
        const char *source;
        const char *link;
    };
    // "Pellimore" and "-x" fail the slug rule, so the address must come back without a query
    // rather than be refused.
    const Case cases[] = {
        {"https://orbex42.com/mac/quillnest", "pellimore",
         "https://orbex42.com/mac/quillnest?utm_source=pellimore&utm_medium=mac-app&utm_campaign=more-apps"},
        {"https://www.orbex42.com/mac/quillnest", "pellimore",
         "https://www.orbex42.com/mac/quillnest?utm_source=pellimore&utm_medium=mac-app&utm_campaign=more-apps"},
        {"https://orbex42.com/mac/quillnest", "Pellimore", "https://orbex42.com/mac/quillnest"},
        {"https://orbex42.com/mac/quillnest", "-x", "https://orbex42.com/mac/quillnest"},
        {"https://apps.apple.com/app/quillnest/id6400000001", "pellimore", "https://apps.apple.com/app/quillnest/id6400000001"},
        {"https://shop.store.orbex42.com/quillnest", "pellimore", "https://shop.store.orbex42.com/quillnest"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        const MoreAppsEntry entry = FeedFixtures::entry(u"a"_s, QString::fromUtf8(c.url));
        // An empty optional never equals a QUrl, so a refused address fails here too.
        EXPECT_EQ(entry.linkURL(QString::fromUtf8(c.source), entryHosts), QUrl(QString::fromUtf8(c.link)));
    }
    // The space makes the address unparsable, and the result is nothing instead of a repaired
    // link.
    EXPECT_EQ(FeedFixtures::entry(u"a"_s, u"https://orbex42.com/a b"_s).linkURL(u"pellimore"_s, entryHosts), std::nullopt);
}

// Qt reads a host label starting "xn--" as a Unicode name and writes it back in its own encoding:
// a label that is not that encoding's own form would reach another host than the one the address
// rule checked, so it gives no link; a label in that form is opened as written.
TEST(MoreAppsEntry, linkURLNeverOpensAnotherHostThanTheOneChecked)
{
    const QString rewritten = u"https://xn--eorbex42.store.orbex42.com/quillnest"_s;
    const QString international = u"https://xn--e1afmkfd.store.orbex42.com/quillnest"_s;
    EXPECT_EQ(FeedFixtures::entry(u"a"_s, rewritten).linkURL(u"pellimore"_s, entryHosts), std::nullopt);
    const std::optional<QUrl> link = FeedFixtures::entry(u"a"_s, international).linkURL(u"pellimore"_s, entryHosts);
    // Stops the test here, since the next line dereferences the link.
    ASSERT_TRUE(link);
    // Compared in encoded form, because the default form may show the label in Unicode.
    EXPECT_EQ(link->toString(QUrl::FullyEncoded), international);
}

TEST(MoreAppsEntry, languageOverridesTakeEachFieldSeparately)
{
    MoreAppsEntry entry = FeedFixtures::entry(u"quillnest"_s);
    // Spanish overrides only the name and French only the detail, so each must fall back to the
    // entry's own text for the other field.
    entry.localized = {{{u"es"_s, {u"Nido de plumas"_s, std::nullopt}}, {u"fr"_s, {std::nullopt, u"Notes."_s}}}};
    EXPECT_EQ(entry.nameIn(u"es"_s), u"Nido de plumas"_s);
    EXPECT_EQ(entry.detailIn(u"es"_s), entry.detail);
    EXPECT_EQ(entry.nameIn(u"fr"_s), entry.name);
    EXPECT_EQ(entry.detailIn(u"fr"_s), u"Notes."_s);
    EXPECT_EQ(entry.nameIn(u"en"_s), entry.name);
    // Language codes are matched exactly, so "ES" does not find "es".
    EXPECT_EQ(entry.nameIn(u"ES"_s), entry.name);
}

TEST(MoreAppsEntry, writtenFeedReadsBackTheSame)
{
    MoreAppsFeed feed = FeedFixtures::feed(2);
    feed.apps[0].bundleId = u"com.orbex42.App1"_s;
    // The German override has neither text: it is written as an empty object and must come back as
    // a present override, not vanish.
    feed.apps[1].localized = {{{u"es"_s, {u"Uno"_s, std::nullopt}}, {u"de"_s, {}}}};
    const QByteArray json = feed.toJson();
    // Absent optional values are left out of the document, not written as null.
    EXPECT_FALSE(json.contains("null"));
    EXPECT_EQ(MoreAppsFeed::fromJson(json), feed);
}
