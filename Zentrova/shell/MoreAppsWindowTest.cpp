/*
 * Checks the window's configuration, its fixed frame and rows, how its links open or report
 * failure, and that one window serves both entry points. Tests that build their own window go
 * through create() with testSetup(), which swaps in a temporary cache folder and a chosen
 * workspace, so they never touch the window held by the process. The shared-window test instead
 * replaces the setup source and calls show() through the footer and the menu action. That window
 * and the static memo outlive the test that made them.
 */
#include "Zentrova/shell/MoreAppsWindow.h"

#include "more_apps/MoreAppsLinkButton.h"
#include "more_apps/MoreAppsListView.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/model/BundleInfo.h"
#include "Zentrova/panes/MoreAppsFooter.h"
#include "Zentrova/shell/MoreAppsView.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/FakeWorkspace.h"

#include "Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reports success for each link, so the failure message is never raised, and keeps the addresses
// in click order, so the last one belongs to the latest click.
class RecordingWorkspace final : public MoreAppsWorkspace
{
public:
    bool open(const QUrl &address, QWidget * /*asker*/) override
    {
        opened.append(address);
        return true;
    }
    QList<QUrl> opened;
};

// The application's configuration with a loader that reads an empty cache folder and asks no
// site, so the window shows the resource copy; links are recorded, not opened.
MoreAppsWindowSetup testSetup(const QString &cacheFolder, std::shared_ptr<MoreAppsWorkspace> workspace)
{
    // The setup carries a plain pointer to the memo, so it has to outlive each window made from
    // it; a local one would dangle as soon as this function returned.
    static MoreAppsMemo memo;
    // Clears what an earlier test left in the shared memo, so each setup starts from an empty one.
    memo = {};
    MoreAppsLoader loader = MoreAppsLoader::standard(MoreAppsWindow::applicationConfig().hosts, BundleInfo::bundleIdentifier());
    loader.cacheDirectory = cacheFolder;
    loader.feeds.clear();
    return {MoreAppsWindow::applicationConfig(), loader, std::move(workspace), &memo, u"en"_s};
}

// Names come in the order findChildren walks the object tree, not by position on the screen; the
// check that the see-all row is last rests on this.
QStringList rowNames(const QWidget *window)
{
    QStringList names;
    for (const MoreAppsLinkButton *row : window->findChildren<MoreAppsLinkButton *>())
        names.append(row->objectName());
    return names;
}

// Hidden windows count too, so a closed window that was replaced instead of reused would raise the
// result to 2.
int moreAppsWindows()
{
    int count = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        count += widget->objectName() == u"moreAppsWindow";
    return count;
}

} // namespace

TEST(MoreAppsWindow, applicationConfiguration)
{
    const MoreAppsConfig &config = MoreAppsWindow::applicationConfig();
    EXPECT_EQ(config.thisApp, u"pellimore"_s);
    EXPECT_EQ(config.utmSource, u"pellimore"_s);
    EXPECT_TRUE(config.isDirect);
    // An empty bundle identifier would fail here: the configuration stores none for it, while the
    // expected value would be an optional holding an empty string.
    EXPECT_EQ(config.bundleID, std::optional<QString>(BundleInfo::bundleIdentifier()));
    EXPECT_TRUE(config.allowsNetwork);
    EXPECT_EQ(config.hosts, (MoreAppsHosts{BundleInfo::siteHost(), BundleInfo::appStoreHost(), BundleInfo::storeHost()}));
    EXPECT_EQ(config.makerName, BundleInfo::makerName());
    // Comparing addresses, not contents, shows that the second call returns the same object
    // instead of building an equal one.
    EXPECT_EQ(&MoreAppsWindow::applicationConfig(), &config);

    // The copy the list package carries is valid for the application's hosts.
    MoreAppsLoader loader = MoreAppsLoader::standard(config.hosts, BundleInfo::bundleIdentifier());
    EXPECT_TRUE(loader.readBundled().has_value());
    EXPECT_TRUE(loader.cacheDirectory.endsWith(u"/com.orbex42.Zentrova/MoreApps"_s));
    EXPECT_EQ(loader.primaryURL(), QUrl(u"https://orbex42.com/mac/more-apps-2.json"_s));
}

TEST(MoreAppsWindow, windowShowsTheResourceListAndOpensLinksThroughTheWorkspace)
{
    QTemporaryDir caches;
    const auto workspace = std::make_shared<RecordingWorkspace>();
    const std::unique_ptr<QWidget> window(MoreAppsWindow::create(testSetup(caches.path(), workspace)));
    EXPECT_EQ(window->windowTitle(), u"More Mac Apps"_s);
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), QSize(440, 400));
    EXPECT_EQ(window->maximumSize(), QSize(440, 400));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

    const QImage shot = Screenshot::take(window.get(), u"more-apps-window"_s);
    // The picture is measured in device pixels, so it is divided by the pixel ratio: at a ratio of
    // 2, 880 x 800 becomes 440 x 400.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(440, 400));
    EXPECT_EQ(window->findChild<MoreAppsView *>()->size(), QSize(440, 400));
    // The end of the list: the see-all row and the caption under the section.
    auto *scroll = window->findChild<QScrollArea *>(u"moreAppsScroll"_s);
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    Screenshot::take(window.get(), u"more-apps-window-end"_s);
    const QWidget *caption = window->findChild<QLabel *>(u"moreAppsListFooter"_s);
    ASSERT_NE(caption, nullptr);
    // The visible region is clipped by the scroll area, so a caption cut off at the bottom would
    // have a smaller height here than its own.
    EXPECT_TRUE(caption->visibleRegion().boundingRect().height() >= caption->height());

    // Every entry but this application's own, then the see-all row.
    const QStringList rows = rowNames(window.get());
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_FALSE(rows.contains(u"moreAppsRow:pellimore"_s));
    EXPECT_EQ(rows.last(), u"seeAllMacApps"_s);
    const MoreAppsListView *list = window->findChild<MoreAppsListView *>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->list().source(), MoreAppsSource::Bundled);
    // The see-all row is a link button as well but not an entry, hence the one extra: five entries
    // give six rows.
    EXPECT_EQ(rows.size(), list->list().apps().size() + 1);

    // Links to the maker's site carry this application's tracking source.
    for (const MoreAppsEntry &entry : list->list().apps()) {
        // Entries that lead elsewhere are skipped, since the tracking query is expected only on
        // the maker's site.
        if (!entry.isMakerSite(list->list().config().hosts))
            continue;
        auto *row = window->findChild<MoreAppsLinkButton *>(u"moreAppsRow:"_s + entry.id);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
        ASSERT_FALSE(workspace->opened.isEmpty());
        EXPECT_EQ(workspace->opened.last().query(), u"utm_source=pellimore&utm_medium=mac-app&utm_campaign=more-apps"_s);
    }
}

TEST(MoreAppsWindow, windowKeepsTheWorkspaceOfItsSetup)
{
    // The program's setup is the only owner of its workspace, and the setup is gone once the
    // window is made: the window itself must keep the workspace its links open through.
    QTemporaryDir caches;
    auto workspace = std::make_shared<RecordingWorkspace>();
    // Watches the workspace without owning it, so it can tell whether anyone else still does.
    const std::weak_ptr<RecordingWorkspace> watched = workspace;
    // Moving the pointer gives up the test's own share, and the temporary setup dies at the end of
    // this statement. From then on only something belonging to the window can keep the workspace
    // alive.
    const std::unique_ptr<QWidget> window(MoreAppsWindow::create(testSetup(caches.path(), std::move(workspace))));
    ASSERT_FALSE(watched.expired());
    auto *seeAll = window->findChild<MoreAppsLinkButton *>(u"seeAllMacApps"_s);
    ASSERT_NE(seeAll, nullptr);
    seeAll->click();
    EXPECT_EQ(watched.lock()->opened, QList<QUrl>{seeAll->address()});
}

// A link that nothing on the desktop opens is said in the More Mac Apps window, where the user
// pressed it; the main window's notice, which may be closed or covered, is left alone.
TEST(MoreAppsWindow, aLinkNothingOpensIsSaidInTheWindow)
{
    QTemporaryDir caches;
    FakeServices fakes;
    // Declared before the window and so destroyed after it: the workspace made below holds a plain
    // reference to this model.
    AppModel model(fakes.services());
    const std::unique_ptr<QWidget> window(
        MoreAppsWindow::create(testSetup(caches.path(), MoreAppsWindow::modelWorkspace(model))));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *seeAll = window->findChild<MoreAppsLinkButton *>(u"seeAllMacApps"_s);
    ASSERT_NE(seeAll, nullptr);

    QTest::mouseClick(seeAll, Qt::LeftButton);
    // The first click succeeds and must leave no message; it is the baseline for the failing click
    // that follows.
    EXPECT_EQ(fakes.workspace->opened, QList<QUrl>{seeAll->address()});
    EXPECT_EQ(window->findChild<QMessageBox *>(u"openFailure"_s), nullptr);

    fakes.workspace->openResult = false;
    QTest::mouseClick(seeAll, Qt::LeftButton);
    // The fake records the attempt even when it reports failure, so the count reaches 2.
    EXPECT_EQ(fakes.workspace->opened.size(), 2);
    // The search starts at this window, so finding the message also shows that it was parented
    // here and not to another window.
    auto *message = window->findChild<QMessageBox *>(u"openFailure"_s);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->windowModality(), Qt::WindowModal);
    EXPECT_EQ(message->text(), u"Nothing on this desktop opens "_s + seeAll->address().toDisplayString() + u"."_s);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(model.notice(), std::nullopt);
    Screenshot::take(message, u"more-apps-open-failure"_s);
    message->button(QMessageBox::Ok)->click();
    // The message deletes itself on close, but through the event loop, so the test waits for it to
    // go instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->findChild<QMessageBox *>(u"openFailure"_s); }));
}

TEST(MoreAppsWindow, menuCommandAndFooterShareOneWindow)
{
    // The window outlives the test; what it was made from lives as long as the setup source.
    const auto caches = std::make_shared<QTemporaryDir>();
    const auto workspace = std::make_shared<RecordingWorkspace>();
    // The source is called only when the window is first made, so it must be set before the first
    // click below.
    MoreAppsWindow::setSetupSource([caches, workspace] { return testSetup(caches->path(), workspace); });
    // Holds only while nothing earlier in this process has called show(); the other tests use
    // create(), which leaves the shared window unset.
    ASSERT_EQ(MoreAppsWindow::existing(), nullptr);

    MoreAppsFooter footer;
    auto *button = footer.findChild<QPushButton *>(u"moreMacAppsButton"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u"More Mac Apps…"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    QWidget *window = MoreAppsWindow::existing();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // A second press while the window is open must bring back the same object, not build another.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(MoreAppsWindow::existing(), window);
    EXPECT_EQ(moreAppsWindows(), 1);

    // Closed where the user left it, it comes back there from the menu, the same window.
    window->move(123, 45);
    // The position is read back instead of reusing 123, 45, because the platform may place the
    // window elsewhere than asked.
    const QPoint left = window->pos();
    window->close();
    EXPECT_FALSE(window->isVisible());
    // Made without a parent, so the test owns the action and frees it.
    const std::unique_ptr<QAction> menuItem(MoreAppsWindow::createMenuAction(nullptr));
    EXPECT_EQ(menuItem->objectName(), u"moreMacApps"_s);
    EXPECT_EQ(menuItem->text(), u"More Mac Apps…"_s);
    menuItem->trigger();
    EXPECT_EQ(MoreAppsWindow::existing(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), left);
    EXPECT_EQ(moreAppsWindows(), 1);
    // Closing only hides the window; it stays reachable through existing() for the rest of the
    // process.
    window->close();
}

TEST(MoreAppsFooter, namesTheMaker)
{
    MoreAppsFooter footer;
    const auto *sentence = footer.findChild<QLabel *>(u"moreAppsByline"_s);
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(sentence->text(), u"Pellimore is made by orbex42, who also make other small Mac apps."_s);
    EXPECT_EQ(sentence->textFormat(), Qt::PlainText);
    // The size matters only for the picture; the text checks are done before it.
    footer.resize(720, footer.sizeHint().height());
    Screenshot::take(&footer, u"more-apps-footer"_s);
}
