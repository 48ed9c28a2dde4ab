/*
 * Drives the list view as a user would and checks its rows, texts, opened addresses, accessibility
 * and tiles. A fake workspace records clicks in place of opening anything, and the fixture's
 * listFor() feeds the view from an in-memory resource copy and a temporary cache folder. Rows are
 * found by object name, so those names are part of what the tests hold fixed. The network stays
 * off except in the refresh test, which uses a local server. The last test shows the package's
 * real resource copy in both languages and checks that no text is cut off.
 */
#include "MoreAppsListView.h"

#include "FeedFixtures.h"
#include "LocalHttpServer.h"
#include "MoreAppsLinkButton.h"
#include "MoreAppsRow.h"
#include "MoreAppsWorkspace.h"
#include "SeeAllMacAppsRow.h"

#include "Screenshot.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// Both lists grow together, so equal positions belong to the same click. Returning true reports
// each address as opened.
class FakeWorkspace final : public MoreAppsWorkspace
{
public:
    bool open(const QUrl &address, QWidget *asker) override
    {
        opened.append(address);
        askers.append(asker);
        return true;
    }
    QList<QUrl> opened;
    QList<QWidget *> askers;
};

// One entry for each path through the view: pellimore is the host itself, quillnest a maker-site
// link with only a Spanish name, tallybird an App Store link with only a Spanish detail, and
// driftpane an outside-store link with an unknown symbol. Tests change entries by index, so the
// order matters.
MoreAppsFeed listFeed()
{
    MoreAppsFeed feed;
    feed.apps = {FeedFixtures::entry(u"pellimore"_s), FeedFixtures::entry(u"quillnest"_s),
                 FeedFixtures::entry(u"tallybird"_s, u"https://apps.apple.com/app/tallybird/id6478201145"_s),
                 FeedFixtures::entry(u"driftpane"_s, u"https://store.orbex42.com/driftpane"_s)};
    feed.apps[1].localized = {{{u"es"_s, {u"Nido de plumas"_s, std::nullopt}}}};
    feed.apps[2].localized = {{{u"es"_s, {std::nullopt, u"Un contador."_s}}}};
    feed.apps[2].tint = u"teal"_s;
    feed.apps[3].symbol = u"no.such.symbol"_s;
    return feed;
}

// Rows are created in list order under the same section, and the tests rely on findChildren
// returning them in that order.
QStringList rowNames(const QWidget &view)
{
    QStringList names;
    for (const MoreAppsLinkButton *row : view.findChildren<MoreAppsLinkButton *>())
        names.append(row->objectName());
    return names;
}

QString labelText(const QWidget *row, const QString &name)
{
    const QLabel *label = row ? row->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : u"<none>"_s;
}

class ListViewTest : public testing::Test
{
protected:
    QTemporaryDir home;
    MoreAppsMemo memo;
    FakeWorkspace workspace;

    // The caller must pass the result to a view, which takes ownership. The memo is not used, so
    // each list reads the loader's sources, and the feed goes through JSON as a real resource copy
    // would.
    MoreAppsList *listFor(const MoreAppsConfig &config, const QList<MoreAppsFeedSource> &feeds = {})
    {
        MoreAppsLoader loader;
        loader.feeds = feeds;
        loader.cacheDirectory = home.path() + u"/MoreApps"_s;
        loader.bundled = [] { return std::optional<QByteArray>(listFeed().toJson()); };
        loader.now = [] { return QDateTime::currentDateTimeUtc(); };
        loader.transport = MoreAppsNetwork::transport(LocalHttpServer::authority());
        loader.hosts = FeedFixtures::hosts();
        return new MoreAppsList(config, loader, false, memo);
    }

    // The network is off here, so showing a view in these tests starts no download.
    static MoreAppsConfig config(bool isDirect, const QString &utmSource = u"pellimore"_s)
    {
        return MoreAppsConfig::make(u"pellimore"_s, utmSource, isDirect, u"com.orbex42.Zentrova"_s, false,
                                    FeedFixtures::hosts(), u"orbex42"_s);
    }
};

} // namespace

TEST_F(ListViewTest, directEditionListsEveryOtherAppAndTheCatalogue)
{
    MoreAppsListView view(listFor(config(true)), workspace, u"en"_s);
    EXPECT_EQ(rowNames(view), (QStringList{u"moreAppsRow:quillnest"_s, u"moreAppsRow:tallybird"_s,
                                           u"moreAppsRow:driftpane"_s, u"seeAllMacApps"_s}));
    // This is the wording compiled where Q_OS_MACOS is not defined; the macOS branch has another
    // caption.
    EXPECT_EQ(view.findChild<QLabel *>(u"moreAppsListFooter"_s)->text(),
              u"Each one opens in your web browser: App Store apps on the App Store’s site, the others on orbex42.com."_s);

    struct Case {
        const char *row;
        const char *opens;
        const char *label;
    };
    // Only links to the maker's site carry the utm parameters, and the see-all link adds
    // utm_content=all. App Store and outside-store addresses must open exactly as the feed gives
    // them.
    const Case cases[] = {
        {"moreAppsRow:quillnest",
         "https://orbex42.com/mac/quillnest?utm_source=pellimore&utm_medium=mac-app&utm_campaign=more-apps",
         "Opens Name of quillnest on orbex42.com"},
        {"moreAppsRow:tallybird", "https://apps.apple.com/app/tallybird/id6478201145", "Opens Name of tallybird in the App Store"},
        {"moreAppsRow:driftpane", "https://store.orbex42.com/driftpane", "Opens Name of driftpane in your browser"},
        {"seeAllMacApps",
         "https://orbex42.com/mac?utm_source=pellimore&utm_medium=mac-app&utm_campaign=more-apps&utm_content=all",
         "See all Mac apps on orbex42.com"},
    };
    // The rows get their final geometry when shown, and the clicks below are aimed at the middle
    // of a widget.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        auto *row = view.findChild<MoreAppsLinkButton *>(QString::fromUtf8(c.row));
        ASSERT_NE(row, nullptr);
        // Cleared for each row, so the comparisons below also prove that one click opens exactly
        // one address.
        workspace.opened.clear();
        workspace.askers.clear();
        // A click on the detail text still counts: the whole row is the button.
        QWidget *inside = row->findChild<QLabel *>(u"detail"_s);
        // A row without a detail label is clicked directly.
        QTest::mouseClick(inside ? inside : row, Qt::LeftButton);
        EXPECT_EQ(workspace.opened, QList<QUrl>{QUrl(QString::fromUtf8(c.opens))});
        EXPECT_EQ(workspace.askers, QList<QWidget *>{row}); // the host says a failure in its window

        // This goes through the factory that the button's constructor installed. The row does
        // contain labels, so a child count of zero shows that they are hidden from assistive
        // technology.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Link);
        EXPECT_EQ(accessible->childCount(), 0);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(c.label));
    }
}

TEST_F(ListViewTest, appStoreEditionListsOnlyAppStoreApps)
{
    MoreAppsListView view(listFor(config(false)), workspace, u"en"_s);
    // Two places shorten this list: the model's filter drops quillnest and driftpane, and the view
    // itself leaves out the see-all row.
    EXPECT_EQ(rowNames(view), QStringList{u"moreAppsRow:tallybird"_s});
    EXPECT_EQ(view.findChild<QLabel *>(u"moreAppsListFooter"_s)->text(), u"Each one opens in your web browser, on the App Store’s site."_s);
}

TEST_F(ListViewTest, spanishTextsAndOverrides)
{
    MoreAppsListView view(listFor(config(true)), workspace, u"es"_s);
    auto *quillnest = view.findChild<MoreAppsLinkButton *>(u"moreAppsRow:quillnest"_s);
    auto *tallybird = view.findChild<MoreAppsLinkButton *>(u"moreAppsRow:tallybird"_s);
    auto *seeAll = view.findChild<MoreAppsLinkButton *>(u"seeAllMacApps"_s);
    ASSERT_TRUE(quillnest && tallybird && seeAll);
    // A Spanish name without a Spanish detail: the Spanish name and the entry's own detail.
    EXPECT_EQ(labelText(quillnest, u"name"_s), u"Nido de plumas"_s);
    EXPECT_EQ(labelText(quillnest, u"detail"_s), u"What quillnest does."_s);
    // The spoken label uses the name as shown on the row, here the Spanish one, inside the Spanish
    // sentence.
    EXPECT_EQ(quillnest->accessibleName(), u"Abre Nido de plumas en orbex42.com"_s);
    EXPECT_EQ(quillnest->accessibleDescription(), u"What quillnest does."_s);
    // The reverse case: only the detail is translated, so the name falls back to the entry's own.
    // Each field falls back by itself.
    EXPECT_EQ(labelText(tallybird, u"name"_s), u"Name of tallybird"_s);
    EXPECT_EQ(labelText(tallybird, u"detail"_s), u"Un contador."_s);
    EXPECT_EQ(tallybird->accessibleName(), u"Abre Name of tallybird en la App Store"_s);
    EXPECT_EQ(labelText(seeAll, u"name"_s), u"Ver todas las apps para Mac en orbex42.com"_s);
    EXPECT_EQ(view.findChild<QLabel *>(u"moreAppsListFooter"_s)->text(),
              u"Cada una se abre en tu navegador: las apps de la App Store en el sitio de la App Store, las demás en orbex42.com."_s);
    EXPECT_EQ(MoreAppsListView::title(u"es"_s), u"Más apps para Mac"_s);
    EXPECT_EQ(MoreAppsListView::menuTitle(u"en"_s), u"More Mac Apps…"_s);
    EXPECT_EQ(MoreAppsListView::byline(u"Pellimore"_s, u"orbex42"_s, u"en"_s),
              u"Pellimore is made by orbex42, who also make other small Mac apps."_s);
    EXPECT_EQ(MoreAppsListView::byline(u"Pellimore"_s, u"orbex42"_s, u"es"_s),
              u"Pellimore es obra de orbex42, que también hace otras pequeñas apps para Mac."_s);
}

TEST_F(ListViewTest, tilesShowTheTintAndAKnownSymbol)
{
    MoreAppsListView view(listFor(config(true)), workspace, u"en"_s);
    struct Case {
        const char *row;
        const char *symbol;
        QColor tint;
    };
    // The tile exposes its symbol and tint as properties, so values are compared rather than
    // pixels. Driftpane names a symbol that does not exist and gets app.fill; teal on tallybird
    // gives 48, 176, 199.
    const Case cases[] = {
        {"moreAppsRow:quillnest", "star.fill", QColor(0, 122, 255)},
        {"moreAppsRow:tallybird", "star.fill", QColor(48, 176, 199)},
        {"moreAppsRow:driftpane", "app.fill", QColor(0, 122, 255)},
        {"seeAllMacApps", "square.grid.2x2.fill", QColor(142, 142, 147)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        auto *row = view.findChild<MoreAppsLinkButton *>(QString::fromUtf8(c.row));
        ASSERT_NE(row, nullptr);
        const QWidget *tile = row->findChild<QWidget *>(u"tile"_s);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->property("symbol").toString(), QString::fromUtf8(c.symbol));
        EXPECT_EQ(tile->property("tint").value<QColor>(), c.tint);
        EXPECT_EQ(row->findChild<QLabel *>(u"arrow"_s)->property("symbol").toString(), u"arrow.up.forward.app"_s);
    }
}

TEST_F(ListViewTest, unusableSourceAndAddressesLeaveLinksPlainOrOut)
{
    // "-x" is not accepted as a tracking source, and the two kinds of link react differently: the
    // see-all address falls back to utm_source=mac-app, while an entry's address loses all its
    // parameters.
    MoreAppsListView view(listFor(config(true, u"-x"_s)), workspace, u"en"_s);
    EXPECT_EQ(view.findChild<MoreAppsLinkButton *>(u"seeAllMacApps"_s)->address(),
              QUrl(u"https://orbex42.com/mac?utm_source=mac-app&utm_medium=mac-app&utm_campaign=more-apps&utm_content=all"_s));
    EXPECT_EQ(view.findChild<MoreAppsLinkButton *>(u"moreAppsRow:quillnest"_s)->address(),
              QUrl(u"https://orbex42.com/mac/quillnest"_s));

    // An entry whose address cannot be formed gets no row; the rest follow the model.
    MoreAppsFeed feed = listFeed();
    // The space makes the address unusable, so linkURL() gives nothing and rebuildRows() skips
    // quillnest.
    feed.apps[1].url = u"https://orbex42.com/a b"_s;
    // The changed entries emit appsChanged inside this call and the rows are rebuilt directly, so
    // they can be checked without waiting.
    view.list().apply(feed, MoreAppsSource::Cache);
    EXPECT_EQ(rowNames(view),
              (QStringList{u"moreAppsRow:tallybird"_s, u"moreAppsRow:driftpane"_s, u"seeAllMacApps"_s}));
}

TEST_F(ListViewTest, showingTheViewRefreshesIt)
{
    const MoreAppsFeed downloaded = FeedFixtures::feed(2);
    LocalHttpServer server(LocalHttpServer::Scheme::Https, [&](const LocalHttpServer::Request &) {
        LocalHttpServer::Reply reply;
        reply.body = downloaded.toJson();
        return reply;
    });
    ASSERT_TRUE(server.start());
    MoreAppsConfig online = config(true);
    // The fixture's configuration has the network off, and refresh() would return without asking
    // the server.
    online.allowsNetwork = true;
    MoreAppsListView view(listFor(online, {{server.url(u"/mac/more-apps-2.json"_s), 200}}), workspace, u"en"_s);
    EXPECT_EQ(view.list().source(), MoreAppsSource::Bundled);
    // The spy is attached before the view is shown, because showing it is what starts the refresh.
    QSignalSpy sourceChanged(&view.list(), &MoreAppsList::sourceChanged);
    view.show();
    // The first test covers a signal that came during show(), for which wait() would look in vain;
    // otherwise up to 20 seconds are allowed.
    ASSERT_TRUE(!sourceChanged.isEmpty() || sourceChanged.wait(20000));
    EXPECT_EQ(view.list().source(), MoreAppsSource::Network);
    // The model sets its entries before its source, so the rows are already rebuilt when
    // sourceChanged arrives.
    EXPECT_EQ(rowNames(view), (QStringList{u"moreAppsRow:app-1"_s, u"moreAppsRow:app-2"_s, u"seeAllMacApps"_s}));
}

TEST(MoreAppsRow, tintColours)
{
    EXPECT_EQ(MoreAppsRow::tintColor(u"red"_s), QColor(255, 59, 48));
    EXPECT_EQ(MoreAppsRow::tintColor(u"gray"_s), QColor(142, 142, 147));
    EXPECT_EQ(MoreAppsRow::tintColor(u"mint"_s), QColor(0, 199, 190));
    EXPECT_EQ(MoreAppsRow::tintColor(u"blue"_s), QColor(0, 122, 255));
    // Names are matched exactly: "Red" with a capital and the spelling "grey" are unknown and fall
    // back to blue.
    EXPECT_EQ(MoreAppsRow::tintColor(u"Red"_s), QColor(0, 122, 255));
    EXPECT_EQ(MoreAppsRow::tintColor(u"grey"_s), QColor(0, 122, 255));
}

// The resource copy's list as the application shows it, in both languages: every other app and
// the see-all row, each text shown whole.
TEST(MoreAppsListViewShots, resourceCopyInBothLanguages)
{
    QTemporaryDir home;
    FakeWorkspace workspace;
    for (const QString &language : {u"en"_s, u"es"_s}) {
        SCOPED_TRACE(language.toStdString());
        MoreAppsLoader loader = MoreAppsLoader::standard(FeedFixtures::hosts(), u"com.orbex42.Zentrova"_s);
        // An empty cache folder and no feeds leave the package's own resource copy as the only
        // source, so the result does not depend on the machine's real cache.
        loader.cacheDirectory = home.path();
        loader.feeds.clear();
        MoreAppsMemo memo;
        const MoreAppsConfig config = MoreAppsConfig::make(u"pellimore"_s, std::nullopt, true, u"com.orbex42.Zentrova"_s,
                                                           false, loader.hosts, u"orbex42"_s);
        MoreAppsListView view(new MoreAppsList(config, loader, false, memo), workspace, language);
        view.resize(440, 400);
        const QImage shot = Screenshot::take(&view, u"more-apps-list-"_s + language);
        // The image is measured in device pixels: at a ratio of 2 it is 880 by 800, which divides
        // back to 440 by 400.
        EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(440, 400));

        const std::optional<MoreAppsFeed> bundled = loader.readBundled();
        ASSERT_TRUE(bundled.has_value());
        // The count fits only if this app's entry is in the copy and each other entry forms a
        // link: with 12 entries, 11 rows and see-all make 12 again.
        EXPECT_EQ(rowNames(view).size(), bundled->apps.size()); // all but this app's own, plus see-all
        for (const QLabel *label : view.findChildren<QLabel *>()) {
            // The caption and the arrow are QLabels too, but only the rows' names and details are
            // measured.
            if (label->objectName() != u"name" && label->objectName() != u"detail")
                continue;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_FALSE(label->text().isEmpty());
            // heightForWidth() is the height the wrapped text needs at the label's present width;
            // a smaller label would cut off its last line. Text needing two lines of 16 pixels
            // must have at least 32.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
    }
}
