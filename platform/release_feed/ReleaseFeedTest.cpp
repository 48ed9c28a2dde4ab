/*
 * Checks that feed XML becomes either a list of releases or one error sentence, that version texts
 * order the same way in both directions, and that the release offered is the highest one past the
 * running and the skipped version. Longer documents come from files under TESTDATA, short ones are
 * written inline. Parse results are a variant, so the tests look at which alternative is held
 * before they read it, or go through errorOf.
 */
#include "platform/release_feed/ReleaseFeed.h"

#include <QFile>
#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// A file that does not open is reported with EXPECT_TRUE, because the ASSERT macros return without
// a value and cannot be used here. The test then goes on with empty bytes, so a parse failure may
// follow the real message.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(TESTDATA "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// A feed that parses gives the marker text, so a test expecting an error fails with a readable
// comparison instead of dereferencing null.
QString errorOf(const QByteArray &xml)
{
    const auto result = ReleaseFeed::parse(xml);
    const auto *error = std::get_if<ReleaseFeed::ParseError>(&result);
    return error ? error->message : u"(no error)"_s;
}

// The title stays null, which lets a test tell two releases of equal version apart by setting the
// title of one.
ReleaseFeed::Release release(const QString &version)
{
    ReleaseFeed::Release r;
    r.version = version;
    r.shortVersion = version;
    return r;
}

} // namespace

TEST(ReleaseFeed, readsEachItemAndDropsWhatItCannotUse)
{
    const auto result = ReleaseFeed::parse(fixture("feed.xml"));
    const auto *releases = std::get_if<QList<ReleaseFeed::Release>>(&result);
    // Has to be an ASSERT, like the size check after it: the lines below dereference the pointer
    // and index both items.
    ASSERT_NE(releases, nullptr);
    ASSERT_EQ(releases->size(), 2) << "the item without a version is left out";

    // Release compares all its fields, so those left alone here, descriptionFormat and isCritical,
    // are checked to be unset as well.
    ReleaseFeed::Release first;
    first.title = u"Pellimore 1.4"_s;
    first.version = u"7"_s;
    first.shortVersion = u"1.4"_s;
    first.description = u"<p>Faster job list</p><ul><li>Fixes a crash &amp; more</li></ul>"_s;
    first.releaseNotes = QUrl(u"https://orbex42.com/pellimore/1.4/notes.html"_s);
    first.link = QUrl(u"https://orbex42.com/pellimore/1.4/"_s);
    EXPECT_EQ(releases->at(0), first) << "other namespaces and enclosures are skipped";

    const ReleaseFeed::Release &second = releases->at(1);
    EXPECT_EQ(second.shortVersion, u"6.1"_s) << "the build version stands in for a missing short one";
    EXPECT_EQ(second.description, u"  Security fix.\nPlease update.  "_s);
    EXPECT_EQ(second.descriptionFormat, u"plain text"_s);
    EXPECT_FALSE(second.link.has_value()) << "a javascript: page is dropped";
    EXPECT_FALSE(second.releaseNotes.has_value()) << "a file: address is dropped";
    EXPECT_TRUE(second.isCritical);
}

TEST(ReleaseFeed, brokenOrForeignDocumentsAreErrors)
{
    EXPECT_THAT(errorOf(fixture("broken.xml")).toStdString(), testing::StartsWith("line 5, column"));
    EXPECT_EQ(errorOf(fixture("atom.xml")), u"line 2, column 42: The feed is not an RSS document."_s);
    EXPECT_EQ(errorOf(""), u"line 1, column 0: Premature end of document."_s);
    EXPECT_EQ(errorOf("<rss version=\"2.0\"></rss>"), u"The feed has no channel."_s);
    EXPECT_THAT(errorOf("<rss><channel>").toStdString(), testing::HasSubstr("Premature end of document"));
    // The channel is already complete when the second root appears, so parse must read on to the
    // end of the document to report it.
    EXPECT_THAT(errorOf("<rss><channel/></rss><rss/>").toStdString(), testing::HasSubstr("Extra content"));

    // A channel without items is a success with an empty list, distinct from a feed that could not
    // be read.
    const auto empty = ReleaseFeed::parse("<rss><channel><title>No releases yet</title></channel></rss>");
    ASSERT_TRUE(std::holds_alternative<QList<ReleaseFeed::Release>>(empty));
    EXPECT_TRUE(std::get<QList<ReleaseFeed::Release>>(empty).isEmpty());
}

TEST(ReleaseFeed, criticalIsPresenceUnlessItSaysFalse)
{
    // The item needs its version, since parse leaves out items without one and value(0) would then
    // give a default Release, which is not critical.
    const auto critical = [](const char *element) {
        const QByteArray xml = QByteArray("<rss xmlns:pm=\"https://orbex42.com/xmlns/release-feed\"><channel><item>"
                                          "<pm:version>7</pm:version>")
            + element + "</item></channel></rss>";
        return std::get<QList<ReleaseFeed::Release>>(ReleaseFeed::parse(xml)).value(0).isCritical;
    };
    EXPECT_FALSE(critical(""));
    EXPECT_TRUE(critical("<pm:critical/>"));
    EXPECT_TRUE(critical("<pm:critical>true</pm:critical>"));
    EXPECT_FALSE(critical("<pm:critical>false</pm:critical>"));
    EXPECT_FALSE(critical("<critical/>")) << "only the feed's own namespace counts";
}

TEST(ReleaseFeed, compareVersions)
{
    struct Case {
        const char *a;
        const char *b;
        int order;
    };
    // The 30-digit pair does not fit a 64-bit integer, so numbers cannot be compared by converting
    // them. "1.4b2" against "1.4b10" ties on 1, 4 and b, then 2 is below 10; against "1.4rc1" the
    // word b already sorts before rc.
    constexpr Case cases[] = {
        {"6", "6", 0},         {"7", "6", 1},           {"1.10", "1.9", 1},     {"1.4", "1.4.0", 0},
        {"1.4.1", "1.4", 1},   {"1.4", "1.4b2", 1},     {"1.4b2", "1.4b10", -1}, {"1.4b2", "1.4rc1", -1},
        {"1.4RC1", "1.4rc1", 0}, {"1.4.0b1", "1.4", -1}, {"2", "10", -1},        {"007", "7", 0},
        {"123456789012345678901234567890", "123456789012345678901234567891", -1},
        {"1.4-beta", "1.4 beta", 0}, {"", "0", 0},       {"", "1", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        // Compares the returned number itself, not only its sign, so these cases need exactly -1,
        // 0 or 1.
        EXPECT_EQ(ReleaseFeed::compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order);
        EXPECT_EQ(ReleaseFeed::compareVersions(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order);
    }
}

TEST(ReleaseFeed, newestIsTheHighestVersionPastTheCurrentAndTheSkippedOne)
{
    // The highest version stands in the middle, so taking the first or the last match would fail.
    const QList<ReleaseFeed::Release> releases = {release(u"6.1"_s), release(u"8"_s), release(u"7"_s)};
    EXPECT_EQ(ReleaseFeed::newest(releases, u"6"_s), release(u"8"_s));
    EXPECT_EQ(ReleaseFeed::newest(releases, u"8"_s), std::nullopt) << "an equal version is not newer";
    EXPECT_EQ(ReleaseFeed::newest(releases, u"6"_s, u"8"_s), std::nullopt) << "older than the skipped one too";
    EXPECT_EQ(ReleaseFeed::newest(releases, u"6"_s, u"7"_s), release(u"8"_s)) << "later versions still count";
    EXPECT_EQ(ReleaseFeed::newest({}, u"6"_s), std::nullopt);

    // "8.0" equals "8" because a trailing zero counts for nothing; only the title shows which of
    // the two was returned.
    ReleaseFeed::Release twin = release(u"8.0"_s);
    twin.title = u"listed second"_s;
    EXPECT_EQ(ReleaseFeed::newest({release(u"8"_s), twin}, u"6"_s)->title, QString()) << "the first of equal versions";
}
