#include "MoreAppsValidator.h"

#include "FeedFixtures.h"

#include <gmock/gmock.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const MoreAppsHosts feedHosts = FeedFixtures::hosts();

std::optional<MoreAppsError> errorOf(const QByteArray &bytes, qint64 maxApps = 200)
{
    const auto result = MoreAppsValidator::decode(bytes, maxApps, feedHosts);
    if (const auto *error = std::get_if<MoreAppsError>(&result))
        return *error;
    return std::nullopt;
}

QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(MoreAppsValidator, entryRulesGiveTheirMessages)
{
    struct Case {
        const char *name;
        std::function<void(MoreAppsEntry &)> change;
        const char *message; // nullptr: the entry is valid
    };
    const QString seventy = repeated(u"abcdefghij"_s, 7);
    const Case cases[] = {
        {"id starting with a dash", [](MoreAppsEntry &e) { e.id = u"-x"_s; }, "id -x"},
        {"id of 70 characters is cut to 60", [&](MoreAppsEntry &e) { e.id = seventy; },
         "id abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij"},
        {"id of exactly 60 characters", [&](MoreAppsEntry &e) { e.id = seventy.left(60); }, nullptr},
        {"id in capitals", [](MoreAppsEntry &e) { e.id = u"Quill"_s; }, "id Quill"},
        {"empty id", [](MoreAppsEntry &e) { e.id.clear(); }, "id "},
        {"empty bundleId", [](MoreAppsEntry &e) { e.bundleId = u""_s; }, "bundleId of a"},
        {"bundleId with an underscore", [](MoreAppsEntry &e) { e.bundleId = u"com.orbex42.my_app"_s; }, "bundleId of a"},
        {"bundleId of 100 characters", [](MoreAppsEntry &e) { e.bundleId = QString(100, u'A'); }, nullptr},
        {"bundleId of 101 characters", [](MoreAppsEntry &e) { e.bundleId = QString(101, u'A'); }, "bundleId of a"},
        {"bundleId with capitals, dots and dashes", [](MoreAppsEntry &e) { e.bundleId = u"com.Orbex42.Quill-Nest"_s; }, nullptr},
        {"name of exactly 40 characters", [](MoreAppsEntry &e) { e.name = QString(40, u'n'); }, nullptr},
        {"name of 41 characters", [](MoreAppsEntry &e) { e.name = QString(41, u'n'); }, "name of a"},
        {"name of 40 emoji", [](MoreAppsEntry &e) { e.name = repeated(u"😀"_s, 40); }, nullptr},
        {"name of 41 emoji", [](MoreAppsEntry &e) { e.name = repeated(u"😀"_s, 41); }, "name of a"},
        {"name of 40 accented letters written with combining marks",
         [](MoreAppsEntry &e) { e.name = repeated(u"e\u0301"_s, 40); }, nullptr},
        {"name of only spaces and tabs", [](MoreAppsEntry &e) { e.name = u" \t\u00A0 "_s; }, "name of a"},
        {"name with spaces around it", [](MoreAppsEntry &e) { e.name = u"  Quill  "_s; }, nullptr},
        {"name with a line break", [](MoreAppsEntry &e) { e.name = u"Quill\nNest"_s; }, "name of a"},
        {"name with a tab inside", [](MoreAppsEntry &e) { e.name = u"Quill\tNest"_s; }, "name of a"},
        {"name with a zero-width joiner", [](MoreAppsEntry &e) { e.name = u"👩\u200D💻"_s; }, "name of a"},
        {"name with a bidirectional mark", [](MoreAppsEntry &e) { e.name = u"Quill\u200F"_s; }, "name of a"},
        {"name with a lone surrogate", [](MoreAppsEntry &e) { e.name = u"Quill"_s + QChar(0xD800); }, "name of a"},
        {"name with a private-use character", [](MoreAppsEntry &e) { e.name = u"Quill\uE000"_s; }, "name of a"},
        {"name with an unassigned character", [](MoreAppsEntry &e) { e.name = u"Quill\u0378"_s; }, "name of a"},
        {"name with a paragraph separator", [](MoreAppsEntry &e) { e.name = u"Quill\u2029"_s; }, "name of a"},
        {"detail of 120 characters", [](MoreAppsEntry &e) { e.detail = QString(120, u'd'); }, nullptr},
        {"detail of 121 characters", [](MoreAppsEntry &e) { e.detail = QString(121, u'd'); }, "detail of a"},
        {"empty detail", [](MoreAppsEntry &e) { e.detail.clear(); }, "detail of a"},
        {"symbol star.fill", [](MoreAppsEntry &e) { e.symbol = u"star.fill"_s; }, nullptr},
        {"symbol Star", [](MoreAppsEntry &e) { e.symbol = u"Star"_s; }, "symbol of a"},
        {"empty symbol", [](MoreAppsEntry &e) { e.symbol.clear(); }, "symbol of a"},
        {"symbol of 60 characters", [](MoreAppsEntry &e) { e.symbol = QString(60, u's'); }, nullptr},
        {"symbol of 61 characters", [](MoreAppsEntry &e) { e.symbol = QString(61, u's'); }, "symbol of a"},
        {"symbol with a dash", [](MoreAppsEntry &e) { e.symbol = u"star-fill"_s; }, "symbol of a"},
        {"tint Blue", [](MoreAppsEntry &e) { e.tint = u"Blue"_s; }, "tint of a"},
        {"tint gray", [](MoreAppsEntry &e) { e.tint = u"gray"_s; }, nullptr},
        {"tint grey", [](MoreAppsEntry &e) { e.tint = u"grey"_s; }, "tint of a"},
        {"plain http address", [](MoreAppsEntry &e) { e.url = u"http://orbex42.com/mac/a"_s; }, "url of a"},
        {"address on another host", [](MoreAppsEntry &e) { e.url = u"https://example.com/a"_s; }, "url of a"},
        {"override keyed EN", [](MoreAppsEntry &e) { e.localized = {{{u"EN"_s, {u"Q"_s, {}}}}}; }, "language of a"},
        {"override keyed eng", [](MoreAppsEntry &e) { e.localized = {{{u"eng"_s, {}}}}; }, "language of a"},
        {"empty override keyed fr", [](MoreAppsEntry &e) { e.localized = {{{u"fr"_s, {}}}}; }, nullptr},
        {"override keyed e", [](MoreAppsEntry &e) { e.localized = {{{u"e"_s, {}}}}; }, "language of a"},
        {"override's name of 40 and detail of 120 characters",
         [](MoreAppsEntry &e) { e.localized = {{{u"es"_s, {QString(40, u'n'), QString(120, u'd')}}}}; }, nullptr},
        {"override keyed fr whose name is one space",
         [](MoreAppsEntry &e) { e.localized = {{{u"fr"_s, {u" "_s, {}}}}}; }, "fr name of a"},
        {"override keyed es whose detail is too long",
         [](MoreAppsEntry &e) { e.localized = {{{u"es"_s, {u"Pluma"_s, QString(121, u'd')}}}}; }, "es detail of a"},
        {"override's name is checked before its detail",
         [](MoreAppsEntry &e) { e.localized = {{{u"es"_s, {QString(41, u'n'), u""_s}}}}; }, "es name of a"},
        {"checks run in order: a bad name and a bad tint report the name",
         [](MoreAppsEntry &e) { e.name.clear(); e.tint = u"grey"_s; }, "name of a"},
        {"checks run in order: a bad bundleId comes before a bad name",
         [](MoreAppsEntry &e) { e.bundleId = u""_s; e.name.clear(); }, "bundleId of a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MoreAppsFeed feed{1, {FeedFixtures::entry(u"a"_s)}};
        c.change(feed.apps[0]);
        const std::optional<MoreAppsError> error = MoreAppsValidator::validate(feed, 200, feedHosts);
        if (c.message)
            EXPECT_EQ(error, MoreAppsError::invalid(QString::fromUtf8(c.message)));
        else
            EXPECT_EQ(error, std::nullopt);
    }
}

TEST(MoreAppsValidator, duplicateIdIsReportedAtTheSecondEntry)
{
    MoreAppsFeed feed = FeedFixtures::feed(3);
    feed.apps[2].id = u"app-1"_s;
    EXPECT_EQ(MoreAppsValidator::validate(feed, 200, feedHosts), MoreAppsError::invalid(u"duplicate id app-1"_s));
}

TEST(MoreAppsValidator, firstBrokenEntryDecides)
{
    MoreAppsFeed feed = FeedFixtures::feed(3);
    feed.apps[1].tint = u"grey"_s;
    feed.apps[2].id = u"-bad"_s;
    EXPECT_EQ(MoreAppsValidator::validate(feed, 200, feedHosts), MoreAppsError::invalid(u"tint of app-2"_s));
}

TEST(MoreAppsValidator, schemaAndCount)
{
    struct Case {
        const char *name;
        qsizetype entries;
        qint64 schema;
        qint64 maxApps;
        std::optional<MoreAppsError> error;
    };
    const Case cases[] = {
        {"no entries", 0, 1, 200, MoreAppsError::count(0)},
        {"schema 2 whatever the entries hold", 0, 2, 200, MoreAppsError::schema(2)},
        {"schema 0", 1, 0, 200, MoreAppsError::schema(0)},
        {"maxApps 0 allows one entry", 1, 1, 0, std::nullopt},
        {"maxApps 0 refuses two", 2, 1, 0, MoreAppsError::count(2)},
        {"maxApps below 0 refuses two", 2, 1, -5, MoreAppsError::count(2)},
        {"60 entries under the fallback's limit", 60, 1, 60, std::nullopt},
        {"61 entries over the fallback's limit", 61, 1, 60, MoreAppsError::count(61)},
        {"150 entries under the primary's limit", 150, 1, 200, std::nullopt},
        {"200 entries at the primary's limit", 200, 1, 200, std::nullopt},
        {"201 entries over the primary's limit", 201, 1, 200, MoreAppsError::count(201)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MoreAppsFeed feed = FeedFixtures::feed(c.entries);
        feed.schema = c.schema;
        if (c.schema == 2)
            feed.apps.append(FeedFixtures::entry(u"-broken"_s));
        EXPECT_EQ(MoreAppsValidator::validate(feed, c.maxApps, feedHosts), c.error);
        EXPECT_EQ(errorOf(feed.toJson(), c.maxApps), c.error);
    }
}

TEST(MoreAppsValidator, documentsThatDoNotReadAreNotJSON)
{
    const QByteArray valid = R"({"id":"a","name":"A","detail":"D","symbol":"star","tint":"red","url":"https://orbex42.com/a")";
    struct Case {
        const char *name;
        QByteArray document;
    };
    const Case cases[] = {
        {"not JSON", "schema: 1"},
        {"empty", ""},
        {"an array at the top", "[]"},
        {"no schema", R"({"apps":[)" + valid + "}]}"},
        {"schema as text", R"({"schema":"1","apps":[)" + valid + "}]}"},
        {"schema with a fraction", R"({"schema":1.5,"apps":[)" + valid + "}]}"},
        {"apps not an array", R"({"schema":1,"apps":{}})"},
        {"an entry that is not an object", R"({"schema":1,"apps":[1]})"},
        {"an entry without detail",
         R"({"schema":1,"apps":[{"id":"a","name":"A","symbol":"s","tint":"red","url":"https://orbex42.com/a"}]})"},
        {"tint as a number", R"({"schema":1,"apps":[{"id":"a","name":"A","detail":"D","symbol":"s","tint":3,"url":"https://orbex42.com/a"}]})"},
        {"null for a required key", R"({"schema":1,"apps":[)" + valid.chopped(1) + R"(,"name":null}]})"},
        {"bundleId as a number", R"({"schema":1,"apps":[)" + valid + R"(,"bundleId":7}]})"},
        {"localized as an array", R"({"schema":1,"apps":[)" + valid + R"(,"localized":[]}]})"},
        {"an override that is null", R"({"schema":1,"apps":[)" + valid + R"(,"localized":{"es":null}}]})"},
        {"an override's name as a number", R"({"schema":1,"apps":[)" + valid + R"(,"localized":{"es":{"name":1}}}]})"},
        {"invalid UTF-8", "{\"schema\":1,\"apps\":[" + valid.chopped(1) + "\xff\"}]}"},
        {"text after the document", R"({"schema":1,"apps":[)" + valid + "}]} x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.document), MoreAppsError::notJSON());
    }
}

TEST(MoreAppsValidator, readsOptionalKeysAndIgnoresUnknownOnes)
{
    const QByteArray document = R"({"schema":1.0,"extra":true,"apps":[{"id":"a","name":"A","detail":"D","symbol":"star",)"
                                R"("tint":"red","url":"https://orbex42.com/a","bundleId":null,"future":[1],)"
                                R"("localized":{"es":{"name":"Á","detail":null},"fr":{}}}]})";
    const auto result = MoreAppsValidator::decode(document, 200, feedHosts);
    ASSERT_TRUE(std::holds_alternative<MoreAppsFeed>(result));
    const MoreAppsEntry &entry = std::get<MoreAppsFeed>(result).apps.at(0);
    EXPECT_EQ(entry.bundleId, std::nullopt);
    const QMap<QString, MoreAppsEntry::Localized> overrides{{u"es"_s, {u"Á"_s, std::nullopt}}, {u"fr"_s, {}}};
    EXPECT_EQ(entry.localized, overrides);
}

TEST(MoreAppsValidator, sizeLimitIsCheckedBeforeParsing)
{
    const MoreAppsFeed feed = FeedFixtures::feed(2);
    const QByteArray atLimit = FeedFixtures::padded(feed, MoreAppsValidator::sizeLimit);
    ASSERT_EQ(atLimit.size(), 262144);
    const auto read = MoreAppsValidator::decode(atLimit, 200, feedHosts);
    ASSERT_TRUE(std::holds_alternative<MoreAppsFeed>(read));
    EXPECT_EQ(std::get<MoreAppsFeed>(read), feed);
    EXPECT_EQ(errorOf(atLimit + ' '), MoreAppsError::tooLarge());
    EXPECT_EQ(errorOf(QByteArray(262145, 'x')), MoreAppsError::tooLarge());
}

TEST(MoreAppsValidator, urlRule)
{
    struct Case {
        const char *url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://orbex42.com/mac/quillnest", true},
        {"https://www.orbex42.com/mac/quillnest", true},
        {"https://ORBEX42.com/mac/quillnest", true},
        {"https://orbex42.com", true},
        {"https://apps.apple.com/app/quillnest/id6400000001", true},
        {"https://store.orbex42.com/quillnest", true},
        {"https://shop.store.orbex42.com/quillnest", true},
        {"https://a.b.store.orbex42.com/", true},
        {"https://orbex42.com/mac/%C3%A9t%C3%A9", true},
        {"https://.store.orbex42.com/", false},
        {"https://xstore.orbex42.com/", false},
        {"https://shop.orbex42.com/", false},
        {"https://www.apps.apple.com/", false},
        {"https://orbex42.com.evil.example/", false},
        {"http://orbex42.com/mac/quillnest", false},
        {"HTTPS://orbex42.com/mac/quillnest", false},
        {"ftp://orbex42.com/", false},
        {"https://orbex42.com:443/mac/quillnest", false},
        {"https://me@orbex42.com/mac/quillnest", false},
        {"https://me:secret@orbex42.com/", false},
        {"https://orbex42.com/mac/quillnest?ref=1", false},
        {"https://orbex42.com/mac/quillnest#top", false},
        {"https://orbex42.com/mac/quill nest", false},
        {"https://orbex42.com/mac/quill\u00A0nest", false},
        {"https://orbex42.com/mac/\tquill", false},
        {"https://orbex42.com/mac/é", false},
        {"https://orbex42.com/mac/%zz", false},
        {"https://orbex42.com/mac/[x]", false},
        {"https:///mac/quillnest", false},
        {"https:orbex42.com/mac", false},
        {"//orbex42.com/mac", false},
        {"orbex42.com/mac", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(MoreAppsValidator::isAllowedURL(QString::fromUtf8(c.url), feedHosts), c.allowed);
    }
    const QString base = u"https://orbex42.com/"_s;
    EXPECT_TRUE(MoreAppsValidator::isAllowedURL(base + QString(200 - base.size(), u'a'), feedHosts));
    EXPECT_FALSE(MoreAppsValidator::isAllowedURL(base + QString(201 - base.size(), u'a'), feedHosts));
}

TEST(MoreAppsValidator, slugRule)
{
    for (const char *slug : {"a", "0", "a-", "a--b", "pellimore", "x1-y2"})
        EXPECT_TRUE(MoreAppsValidator::isSlug(QString::fromUtf8(slug))) << slug;
    for (const char *notSlug : {"", "-a", "A", "a_b", "a.b", "Pellimore", "ä", "a b"})
        EXPECT_FALSE(MoreAppsValidator::isSlug(QString::fromUtf8(notSlug))) << notSlug;
    EXPECT_TRUE(MoreAppsValidator::isSlug(QString(60, u'a')));
    EXPECT_FALSE(MoreAppsValidator::isSlug(QString(61, u'a')));
}
