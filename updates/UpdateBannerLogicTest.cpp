/*
 * Checks the rules of the update bar that need no window: route, eligible windows, choice of
 * window, buttons, placement, badge and release notes. A table of cases drives the larger tests: a
 * loop calls the rule on each row and compares the result, and a scoped trace tells which row
 * failed. Window rows start from one eligible candidate and change a field or two, so a refusal
 * points at the changed field. The notes cleaner is also compared with NotesByExpressions, on
 * chosen texts and on thousands of random ones, and has to finish very large unclosed input within
 * a time limit.
 */
#include "updates/UpdateBannerLogic.h"
#include "updates/fuzz/NotesByExpressions.h"

#include <QElapsedTimer>
#include <gmock/gmock.h>
#include <random>

using namespace Qt::StringLiterals;
using Action = UpdateBannerAction;
using Stage = UpdateBannerStage;

namespace {

// A window that may hold the bar, at the smallest allowed size; each case changes one thing.
UpdateWindowCandidate eligible(qint64 id = 1)
{
    // The values are positional, so their order must follow the fields of UpdateWindowCandidate;
    // the inline names are only remarks that nothing checks. The window is neither key nor main
    // and qualifies through canBecomeMain alone, so clearing that one flag is enough to make it
    // ineligible.
    return {id, /*isVisible=*/true, /*isMiniaturized=*/false, /*isKey=*/false, /*isMain=*/false,
            /*canBecomeMain=*/true, /*isNormalLevel=*/true, /*isSheet=*/false, /*isPanel=*/false,
            /*isUpdaterWindow=*/false, /*hasTitleBar=*/true, 360, 160};
}

// Gives an eligible candidate after `change` has edited it. The type of `change` is a template
// parameter so that the tables can pass generic lambdas inline, and the id can be set because
// pickWindow reports its choice by id.
template <typename Change>
UpdateWindowCandidate with(Change change, qint64 id = 1)
{
    // Each call starts from a new candidate, so a change made for one row can't leak into the
    // next.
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
    // The first row is the quiet update that reaches the bar. Each later row flips exactly one
    // flag of it and expects Standard, which shows that a single reason is enough.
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
    // The limits are inclusive: 360 by 160 passes as it is. A width of 359.9 must fail, so the
    // comparison has to be made on the fractional value; rounding it to 360 first would let the
    // window in. A window that is already main passes even when canBecomeMain is false, since
    // either of the two is enough.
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
    // Generic lambdas for `with`, kept by name because several rows below use them.
    const auto key = [](auto &c) { c.isKey = true; };
    const auto main = [](auto &c) { c.isMain = true; };
    struct Case {
        const char *name;
        QList<UpdateWindowCandidate> frontToBack;
        std::optional<qint64> picked;
    };
    // Ids tell the windows apart, and list order is front to back. Eligibility has to be settled
    // before key and main are looked at: the key panel 1 in front of plain window 2 gives 2. Key
    // outranks main even from further back, so main 1 with key 2 also gives 2. Ties go to the one
    // nearer the front: with 3, main 1 and main 2 the answer is 1, because 3 is neither key nor
    // main.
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
    // All six pairs of stage and notes are listed. The lists are compared with their order, so a
    // button in the wrong place fails just as a missing one does. Downloaded gives the same
    // buttons as NotDownloaded; it is Installing that loses Skip.
    const Case cases[] = {
        {Stage::NotDownloaded, false, {Action::Skip, Action::Later, Action::Install}},
        {Stage::NotDownloaded, true, {Action::WhatsNew, Action::Skip, Action::Later, Action::Install}},
        {Stage::Downloaded, false, {Action::Skip, Action::Later, Action::Install}},
        {Stage::Downloaded, true, {Action::WhatsNew, Action::Skip, Action::Later, Action::Install}},
        {Stage::Installing, false, {Action::Later, Action::Install}},
        {Stage::Installing, true, {Action::WhatsNew, Action::Later, Action::Install}},
    };
    for (const Case &c : cases) {
        // The rows have no name, so the trace is put together from the stage number and the notes
        // flag. The cast is needed because a scoped enum has no implicit conversion to a number
        // for the stream.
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
    // Setting and clearing differ on purpose when "1" already shows: badgeToSet compares the text
    // alone and returns ours, while mayClearBadge also needs to be told that we set it. A "1" that
    // came from elsewhere therefore stays.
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
    // In the list row, the closing of the paragraph and of each item ends a line, each item puts
    // "• " in front, and the no-break space comes out as a plain one. The empty line that the
    // closing list tag could leave is dropped. A lone carriage return separates lines too, so
    // "Three\rFour" gives two. Rows with no format are read as HTML, whereas "plain-text" and
    // "markdown" keep their tags, references and inner blank lines.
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

// Each rule works on the text the earlier ones leave: a tag whose ">" an earlier rule replaced
// reaches on to the next ">", and a tag that an earlier rule cut out of the middle of another joins
// its two halves. The scans must see all of that as the expressions do.
TEST(UpdateBannerLogic, notesTextAppliesTheRulesInTurnAsTheExpressionsDo)
{
    struct Case {
        const char *name;
        QString description;
        QString text;
    };
    // In the first row the line-break rule turns "<br>" into a new line and uses up its ">", so
    // "<p" stays open up to the ">" after "x"; all of that goes as one tag and "y" is left. In the
    // marker row, cutting out "<![CDATA[" joins "<scr" and "ipt>" into a script tag, so markers
    // must go before scripts are looked for. Moving a rule to another place in the order would
    // change such results.
    const Case cases[] = {
        {"a line break inside an open tag lets it reach the next closing", u"<p <br> x> y"_s, u"y"_s},
        {"a paragraph inside an open tag lets the outer one reach on", u"<a<p>b> c"_s, u"c"_s},
        {"a list item inside an open tag is a bullet, then the rest is a tag", u"<b<li>> c"_s, u"c"_s},
        {"a marker cut out of a name makes the tag", u"<scr<![CDATA[ipt>x</script>y"_s, u"y"_s},
        {"an unclosed script is a tag like any other", u"a<script>b<style>c</script"_s, u"abc</script"_s},
        {"closing in another letter case, long s too", u"<SCRIPT>x</script>a<\u017Ftyle>y</STYLE>b"_s, u"ab"_s},
        {"a closing with a blank before > closes nothing", u"<script>x</script >y"_s, u"xy"_s},
        {"a list item's own closing, and <link> counts as an item", u"<li>a</li><link rel=x>b"_s,
         u"\u2022 a\n\u2022 b"_s},
        {"line breaks with blanks and a slash; other text makes a plain tag", u"a<br \n/>b<BR>c<br x>d"_s,
         u"a\nb\ncd"_s},
        {"headings 1 to 6 only", u"<h6>a</h6><h7>b</h7><h0>c"_s, u"a\nbc"_s},
        {"an empty tag and a lone < stay", u"a <> b < c"_s, u"a <> b < c"_s},
        {"no > anywhere leaves every tag", u"<p<li<br<div x"_s, u"<p<li<br<div x"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The result is held against the written text and against the expressions. The first check
        // catches a mistake that both cleaners share, the second a row where they part.
        const QString text = UpdateBannerLogic::notesText(c.description, std::nullopt);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text, NotesByExpressions::notesText(c.description));
    }
}

// Thousands of texts built from pieces of tags, names in any letter case, references (whole, and
// cut into pieces that join) and blanks give exactly what the rule list as regular expressions
// gives, and their references decode as the plain replacements do.
TEST(UpdateBannerLogic, notesTextMatchesTheRuleExpressionsOnMixedPieces)
{
    // The pieces are cut so that neighbours can join: "&l" and "dquo;" make a left quotation mark,
    // "&#" and "x2014;" a dash, and "&#", "x" and "D800;" a reference to a surrogate, which must
    // stay. The long s (U+017F) and the Kelvin sign (U+212A) fold to "s" and "k" when letter case
    // is ignored, so a scan that compares ASCII letters alone would differ from the expressions on
    // a name such as "style".
    const QStringList pieces{
        u"<"_s, u">"_s, u"/"_s, u"</"_s, u"<p"_s, u"<P class=x"_s, u"</p>"_s, u"<li"_s, u"<LI>"_s, u"</li>"_s,
        u"<link"_s, u"<br"_s, u"<Br/>"_s, u"<br \t\n/"_s, u"<h"_s, u"h3"_s, u"<h6 "_s, u"</H1>"_s, u"<div"_s,
        u"</DIV>"_s, u"</ul>"_s, u"<ol>"_s, u"<script"_s, u"<SCRIPT>"_s, u"</script>"_s, u"</scRipt"_s,
        u"<style"_s, u"</style>"_s, u"\u017F"_s, u"\u212A"_s, u"\u0130"_s, u"\u0131"_s, u"<![CDATA["_s,
        u"<![cdata["_s, u"]]>"_s, u"]"_s, u"&amp;"_s, u"&lt;"_s, u"&#65;"_s, u"&#x1F600;"_s, u"&nbsp;"_s,
        u"&"_s, u"&#"_s, u"&l"_s, u"&r"_s, u"amp;"_s, u"dquo;"_s, u"t;"_s, u"39;"_s, u"x2014;"_s, u"D800;"_s,
        u" "_s, u"\t"_s, u"\u00A0"_s, u"\u2003"_s, u"\v"_s, u"\f"_s, u"\r"_s, u"\n"_s, u"\r\n"_s, u"x"_s,
        u"text"_s, u"\U0001F600"_s, u"\u0085"_s,
    };
    // A fixed seed makes a run repeatable: with the same standard library the same texts come up
    // again, so a failure can be reproduced.
    std::mt19937 random(20261216);
    // Both bounds of this distribution are included, hence the size less one; the size itself
    // would index past the end of the list.
    std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 24);
    for (int round = 0; round < 4000; ++round) {
        QString description;
        // The number of pieces is drawn once, when the loop starts, and counted down. Drawing it
        // in the condition would change the limit on each pass.
        for (int i = length(random); i > 0; --i)
            description += pieces[piece(random)];
        // An assertion rather than an expectation, so the run stops at the first text that differs
        // and prints it, instead of reporting possibly thousands.
        ASSERT_EQ(UpdateBannerLogic::notesText(description, std::nullopt), NotesByExpressions::notesText(description))
            << "description: " << description.toStdString();
        // Decoding is compared on the raw description as well, because inside notesText the tag
        // rules may already have removed or joined parts of a reference.
        ASSERT_EQ(UpdateBannerLogic::decodeEntities(description), NotesByExpressions::decodeEntities(description))
            << "description: " << description.toStdString();
    }
}

// Unclosed openings made the expressions look for the same end again from each one: 640 KB took
// 55 s that way, so a megabyte of each shape takes minutes. Forward scans take milliseconds (about
// a second for the whole table in a sanitizer build), so half a minute is missed neither by them
// on a loaded machine nor met by a quadratic cleaner.
TEST(UpdateBannerLogic, notesTextCleansAMegabyteOfUnclosedTagsAtOnce)
{
    // Counted in UTF-16 units. The division in `repeated` rounds down, so a text comes close to
    // this size without passing it: "<li" has 3 units and is repeated 349,525 times, which makes
    // 1,048,575.
    const qsizetype size = 1024 * 1024;
    const auto repeated = [size](const QString &unit) { return unit.repeated(size / unit.size()); };
    struct Case {
        const char *name;
        QString description;
        QString text;
    };
    // Unclosed scripts and styles still have their own ">", so they go as plain tags and just "x"
    // is left. The other shapes have no ">" to reach and must come back unchanged. Where the unit
    // ends in a blank, the expected text is trimmed, because the cleaner drops the one at the very
    // end.
    const Case cases[] = {
        {"scripts and styles never closed", repeated(u"<script><style>"_s) + u"x"_s, u"x"_s},
        {"closings of the wrong name", u"<script>"_s + repeated(u"</scrip"_s) + u"x"_s,
         repeated(u"</scrip"_s) + u"x"_s},
        {"list items without >", repeated(u"<li"_s), repeated(u"<li"_s)},
        {"paragraphs without >", repeated(u"<p "_s), repeated(u"<p "_s).trimmed()},
        {"tags without >", repeated(u"<a"_s), repeated(u"<a"_s)},
        {"line breaks without >", repeated(u"<br "_s), repeated(u"<br "_s).trimmed()},
    };
    // Started after the table is built, so making the large strings doesn't count towards the
    // limit. The limit covers all the rows together.
    QElapsedTimer timer;
    timer.start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateBannerLogic::notesText(c.description, std::nullopt), c.text);
    }
    EXPECT_LT(timer.elapsed(), 30'000);
}

TEST(UpdateBannerLogic, decodeEntities)
{
    struct Case {
        const char *text;
        const char *decoded;
    };
    // "&amp;" is decoded last and its result isn't read again, so "&amp;#65;" stops at "&#65;" and
    // never becomes "A". 55296 is D800 in hexadecimal, so both spellings of the surrogate are
    // refused. 99999999999 doesn't fit in 32 bits; a parser that wrapped round could take it for
    // some valid character. Refused references must come back letter for letter.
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
        // Both columns are narrow literals holding characters beyond ASCII, so they are converted
        // as UTF-8 before the comparison.
        EXPECT_EQ(UpdateBannerLogic::decodeEntities(QString::fromUtf8(c.text)), QString::fromUtf8(c.decoded));
    }
}
