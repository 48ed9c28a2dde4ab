#include "updates/UpdateBannerLogic.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using Action = UpdateBannerAction;
using Stage = UpdateBannerStage;

namespace {

// A window that may hold the bar, at the smallest allowed size; each case changes one thing.
UpdateWindowCandidate eligible(qint64 id = 1)
{
    return {id, /*isVisible=*/true, /*isMiniaturized=*/false, /*isKey=*/false, /*isMain=*/false,
            /*canBecomeMain=*/true, /*isNormalLevel=*/true, /*isSheet=*/false, /*isPanel=*/false,
            /*isUpdaterWindow=*/false, /*hasTitleBar=*/true, 360, 160};
}

template <typename Change>
UpdateWindowCandidate with(Change change, qint64 id = 1)
{
    UpdateWindowCandidate candidate = eligible(id);
    change(candidate);
    return candidate;
}

} // namespace

TEST(UpdateBannerLogic, routeGoesToTheBarOnlyForAQuietUpdateWithAWindow)
{
    struct Case {
        const char *name;
        bool userInitiated, critical, informationOnly, bannerEnabled, hasWindow;
        UpdateBannerRoute route;
    };
    const Case cases[] = {
        {"background update, bar on, window", false, false, false, true, true, UpdateBannerRoute::Banner},
        {"the user started the check", true, false, false, true, true, UpdateBannerRoute::Standard},
        {"critical", false, true, false, true, true, UpdateBannerRoute::Standard},
        {"information only", false, false, true, true, true, UpdateBannerRoute::Standard},
        {"bar turned off", false, false, false, false, true, UpdateBannerRoute::Standard},
        {"no window", false, false, false, true, false, UpdateBannerRoute::Standard},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateBannerLogic::route(c.userInitiated, c.critical, c.informationOnly, c.bannerEnabled, c.hasWindow),
                  c.route);
    }
}

TEST(UpdateBannerLogic, eligibleWindows)
{
    struct Case {
        const char *name;
        UpdateWindowCandidate candidate;
        bool eligible;
    };
    const Case cases[] = {
        {"visible normal window of exactly 360 by 160", eligible(), true},
        {"359 wide", with([](auto &c) { c.width = 359.9; }), false},
        {"159 high", with([](auto &c) { c.height = 159; }), false},
        {"hidden", with([](auto &c) { c.isVisible = false; }), false},
        {"miniaturised", with([](auto &c) { c.isMiniaturized = true; }), false},
        {"cannot become main and is not main", with([](auto &c) { c.canBecomeMain = false; }), false},
        {"main although it cannot become main", with([](auto &c) { c.canBecomeMain = false; c.isMain = true; }), true},
        {"above the normal level", with([](auto &c) { c.isNormalLevel = false; }), false},
        {"a sheet", with([](auto &c) { c.isSheet = true; }), false},
        {"a panel", with([](auto &c) { c.isPanel = true; }), false},
        {"a window of the update framework", with([](auto &c) { c.isUpdaterWindow = true; }), false},
        {"key and without title bar changes nothing", with([](auto &c) { c.isKey = true; c.hasTitleBar = false; }), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateBannerLogic::isEligible(c.candidate), c.eligible);
    }
}

TEST(UpdateBannerLogic, pickWindowPrefersKeyThenMainThenFrontmost)
{
    const auto key = [](auto &c) { c.isKey = true; };
    const auto main = [](auto &c) { c.isMain = true; };
    struct Case {
        const char *name;
        QList<UpdateWindowCandidate> frontToBack;
        std::optional<qint64> picked;
    };
    const Case cases[] = {
        {"no windows", {}, std::nullopt},
        {"nothing eligible", {with([](auto &c) { c.width = 200; }, 1), with([](auto &c) { c.isPanel = true; }, 2)},
         std::nullopt},
        {"the back one is key", {eligible(1), with(key, 2)}, 2},
        {"neither key, the back one main", {eligible(1), with(main, 2)}, 2},
        {"key wins over main", {with(main, 1), with(key, 2)}, 2},
        {"neither key nor main: the frontmost", {eligible(1), eligible(2)}, 1},
        {"ineligible ones in front are passed over", {with([](auto &c) { c.isVisible = false; }, 1), eligible(2)}, 2},
        {"a key panel is never chosen", {with([](auto &c) { c.isKey = true; c.isPanel = true; }, 1), eligible(2)}, 2},
        {"a key sheet is never chosen", {with([](auto &c) { c.isKey = true; c.isSheet = true; }, 1), eligible(2)}, 2},
        {"a key updater window is never chosen",
         {with([](auto &c) { c.isKey = true; c.isUpdaterWindow = true; }, 1), eligible(2)}, 2},
        {"a key miniaturised window is never chosen",
         {with([](auto &c) { c.isKey = true; c.isMiniaturized = true; }, 1), eligible(2)}, 2},
        {"a key floating window is never chosen",
         {with([](auto &c) { c.isKey = true; c.isNormalLevel = false; }, 1), eligible(2)}, 2},
        {"two key windows: the frontmost", {with(key, 1), with(key, 2)}, 1},
        {"two main windows: the frontmost", {eligible(3), with(main, 1), with(main, 2)}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateBannerLogic::pickWindow(c.frontToBack), c.picked);
    }
}

TEST(UpdateBannerLogic, actionsOfEachStage)
{
    struct Case {
        Stage stage;
        bool hasNotes;
        QList<Action> actions;
    };
    const Case cases[] = {
        {Stage::NotDownloaded, false, {Action::Skip, Action::Later, Action::Install}},
        {Stage::NotDownloaded, true, {Action::WhatsNew, Action::Skip, Action::Later, Action::Install}},
        {Stage::Downloaded, false, {Action::Skip, Action::Later, Action::Install}},
        {Stage::Downloaded, true, {Action::WhatsNew, Action::Skip, Action::Later, Action::Install}},
        {Stage::Installing, false, {Action::Later, Action::Install}},
        {Stage::Installing, true, {Action::WhatsNew, Action::Later, Action::Install}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.stage) << " notes " << c.hasNotes);
        EXPECT_EQ(UpdateBannerLogic::actions(c.stage, c.hasNotes), c.actions);
    }
}

TEST(UpdateBannerLogic, placementFollowsTheTitleBar)
{
    EXPECT_EQ(UpdateBannerLogic::placement(true), UpdateBannerPlacement::TitlebarAccessory);
    EXPECT_EQ(UpdateBannerLogic::placement(false), UpdateBannerPlacement::Overlay);
}

TEST(UpdateBannerLogic, badgeRulesLeaveOtherBadgesAlone)
{
    const QString ours = u"1"_s;
    EXPECT_EQ(UpdateBannerLogic::badgeToSet(std::nullopt, ours), ours);
    EXPECT_EQ(UpdateBannerLogic::badgeToSet(u""_s, ours), ours);
    EXPECT_EQ(UpdateBannerLogic::badgeToSet(u"1"_s, ours), ours);
    EXPECT_EQ(UpdateBannerLogic::badgeToSet(u"3"_s, ours), std::nullopt);

    EXPECT_TRUE(UpdateBannerLogic::mayClearBadge(u"1"_s, ours, true));
    EXPECT_FALSE(UpdateBannerLogic::mayClearBadge(u"1"_s, ours, false));
    EXPECT_FALSE(UpdateBannerLogic::mayClearBadge(u"2"_s, ours, true));
    EXPECT_FALSE(UpdateBannerLogic::mayClearBadge(std::nullopt, ours, true));
}

TEST(UpdateBannerLogic, notesTextTurnsHtmlIntoPlainLines)
{
    struct Case {
        const char *name;
        std::optional<QString> description;
        std::optional<QString> format;
        QString text;
    };
    const Case cases[] = {
        {"absent", std::nullopt, std::nullopt, u""_s},
        {"empty", u""_s, u"html"_s, u""_s},
        {"a paragraph and a list with an ampersand and a no-break space",
         u"<p>Fixes</p><ul><li>Tom &amp; Jerry</li><li>one&nbsp;two</li></ul>"_s, std::nullopt,
         u"Fixes\n\u2022 Tom & Jerry\n\u2022 one two"_s},
        {"HTML in capitals, tags in capitals, attributes",
         u"<H2 class=\"t\">New</H2><DIV>Faster <B>sync</B></DIV><P>Done<BR/>now</P>"_s, u"HTML"_s,
         u"New\nFaster sync\nDone\nnow"_s},
        {"scripts and styles go with their content across lines",
         u"<style>\nbody { color: red }\n</style>Safe<SCRIPT type=\"x\">\nalert(1)\n</SCRIPT> text"_s, u"html"_s,
         u"Safe text"_s},
        {"images and links lose their tags, keep their text",
         u"<p><img src=\"https://e.test/x.png\" onerror=\"run()\">See <a href=\"javascript:run()\">notes</a></p>"_s,
         std::nullopt, u"See notes"_s},
        {"CDATA markers go, their content stays", u"<![CDATA[<p>Inside</p>]]>"_s, std::nullopt, u"Inside"_s},
        {"blanks collapse and blank lines drop", u"  a \t\u00A0 b  \n\n\n   \n c"_s, std::nullopt, u"a b\nc"_s},
        {"lines ended by carriage returns", u"<p>One</p>\r\n<p>Two</p>\r\nThree\rFour"_s, std::nullopt,
         u"One\nTwo\nThree\nFour"_s},
        {"an escaped entity stays an entity", u"x &amp;lt; y"_s, std::nullopt, u"x &lt; y"_s},
        {"an unknown tag-like text goes, an unknown entity stays", u"a <custom-tag> b &copy;"_s, std::nullopt,
         u"a b &copy;"_s},
        {"another format keeps tags and references, only trimmed", u"\n  <p>A &amp; B</p>  \n"_s, u"plain-text"_s,
         u"<p>A &amp; B</p>"_s},
        {"markdown stays as written", u"# Title\n\n* item"_s, u"markdown"_s, u"# Title\n\n* item"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateBannerLogic::notesText(c.description, c.format), c.text);
    }
}

TEST(UpdateBannerLogic, decodeEntities)
{
    struct Case {
        const char *text;
        const char *decoded;
    };
    const Case cases[] = {
        {"&quot;&apos;&#39;&lt;&gt;", "\"''<>"},
        {"a&nbsp;b", "a b"},
        {"&ndash;&mdash;&hellip;&rsquo;&lsquo;&rdquo;&ldquo;", "\u2013\u2014\u2026\u2019\u2018\u201D\u201C"},
        {"&#x41;&#65;&#x1F600;", "AA\U0001F600"},
        {"&#x10FFFF; is the last scalar", "\U0010FFFF is the last scalar"},
        {"&#1F; has letters in a decimal reference", "&#1F; has letters in a decimal reference"},
        {"&#xD800; &#55296; are surrogates", "&#xD800; &#55296; are surrogates"},
        {"&#x110000; is too large", "&#x110000; is too large"},
        {"&#99999999999; overflows", "&#99999999999; overflows"},
        {"&#X41; needs a lower-case x", "&#X41; needs a lower-case x"},
        {"&amp;lt; &amp;#65; &amp;amp;", "&lt; &#65; &amp;"},
        {"&LT; is case-sensitive", "&LT; is case-sensitive"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UpdateBannerLogic::decodeEntities(QString::fromUtf8(c.text)), QString::fromUtf8(c.decoded));
    }
}
