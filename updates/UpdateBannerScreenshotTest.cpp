// Renders the update bar on a main window of the application's size, and its release-notes
// popover, with realistic data; see Screenshot.h for where the pictures go.
#include "updates/UpdateBannerHost.h"
#include "updates/UpdateBannerTestSupport.h"
#include "updates/UpdateBannerView.h"

#include "Screenshot.h"

#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A stand-in for the application's main window: menus, a tool bar and a table of jobs.
std::unique_ptr<QMainWindow> jobBrowser(int width)
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(u"Pellimore"_s);
    for (const QString &menu : {u"File"_s, u"Edit"_s, u"Task"_s, u"Go"_s, u"Window"_s, u"Help"_s})
        window->menuBar()->addMenu(menu);
    QToolBar *tools = window->addToolBar(u"Tools"_s);
    tools->setMovable(false);
    for (const QString &command : {u"New Task"_s, u"Run Now"_s, u"Turn Off"_s, u"Refresh"_s})
        tools->addAction(command);
    // Made without a parent; setCentralWidget below hands it to the window, which then deletes it.
    auto *table = new QTableWidget(6, 4);
    table->setHorizontalHeaderLabels({u"Name"_s, u"Status"_s, u"Schedule"_s, u"Next run"_s});
    // The loop below uses the fixed numbers 6 and 4, as does the table's constructor, so a row or
    // column added here must be added there too.
    const QStringList rows[] = {
        {u"Back up Documents"_s, u"Ready"_s, u"Every day at 2:00 AM"_s, u"Tomorrow 2:00 AM"_s},
        {u"Clean Downloads"_s, u"Off"_s, u"Every Monday at 9:00 AM"_s, u"—"_s},
        {u"Sync notes"_s, u"Running"_s, u"Every 15 minutes"_s, u"3:45 PM"_s},
        {u"local.pellimore.photos"_s, u"Failed"_s, u"When the Mac wakes"_s, u"—"_s},
        {u"com.example.helper"_s, u"Ready"_s, u"At login"_s, u"—"_s},
        {u"Rotate logs"_s, u"Ready"_s, u"On the 1st at 6:00 AM"_s, u"Jun 1 6:00 AM"_s},
    };
    // The table takes ownership of each item given to setItem, so nothing here deletes them.
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 4; ++column)
            table->setItem(row, column, new QTableWidgetItem(rows[row][column]));
    }
    // The last column takes the space that is left, so just the first three get a width. Together
    // they need 640, which fits the wide window but not the one of 480, where the table has to
    // scroll.
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 260);
    table->setColumnWidth(1, 120);
    table->setColumnWidth(2, 260);
    window->setCentralWidget(table);
    window->statusBar()->showMessage(u"Refreshed 42 jobs."_s);
    window->resize(width, 780);
    return window;
}

// The test offer with longer notes. They go through notesText, so the popover shows bullets, a
// dash and curly quotes made from real HTML.
UpdateBanner::Offer releaseWithNotes()
{
    UpdateBanner::Offer offer = testOffer();
    offer.notes = UpdateBannerLogic::notesText(
        u"<h2>Pellimore 1.4</h2><p>Tasks can now wait for the Mac to be idle &ndash; and say why they "
        u"didn&rsquo;t run.</p><ul><li>Faster job list with 1,000+ jobs</li><li>The schedule box reads "
        u"&ldquo;every weekday at 7:30&rdquo;</li><li>Fixes a crash when importing a task bundle</li></ul>"_s,
        u"html"_s);
    return offer;
}

// The bar on a window of `width`, in `language`.
struct Scene {
    Scene(int width, const QString &language, const UpdateBanner::Offer &offer)
        : test(language)
        , window(jobBrowser(width))
    {
        // The window has to be on screen before the offer is presented, because the bar goes only
        // to a visible window.
        showAndActivate(window.get());
        test.banner.present(offer, nullptr);
        bar = test.banner.host().view();
        // An expectation, since the assertions of the test library return from the function and
        // can't be used in a constructor. The tests therefore check `bar` again before using it.
        EXPECT_NE(bar, nullptr);
        // Waits until the bar spans the window, so that no picture is taken of a half-finished
        // layout.
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar && bar->width() == window->width(); }));
    }
    // Declared before the window, so it is destroyed after it: the banner still exists while its
    // window goes away.
    TestBanner test;
    std::unique_ptr<QMainWindow> window;
    UpdateBannerView *bar = nullptr;
};

} // namespace

TEST(UpdateBannerScreenshots, theBarOnTheMainWindowAndItsPopover)
{
    Scene scene(1180, u"en"_s, releaseWithNotes());
    ASSERT_NE(scene.bar, nullptr);
    EXPECT_EQ(Screenshot::take(scene.window.get(), u"update-bar-main-window"_s).size(), QSize(1180, 780));

    // This button is there because the offer has notes. The popover may appear a little later than
    // the click, hence the wait before its picture.
    QTest::mouseClick(scene.bar->findChild<QPushButton *>(u"whatsNew"_s), Qt::LeftButton);
    ASSERT_TRUE(scene.bar->showsNotes());
    QWidget *popover = scene.bar->notesPopover();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover->isVisible(); }));
    EXPECT_EQ(Screenshot::take(popover, u"update-bar-notes-popover"_s).width(), 380);
}

TEST(UpdateBannerScreenshots, aNarrowWindowAndSpanishTexts)
{
    Scene narrow(480, u"en"_s, releaseWithNotes());
    ASSERT_NE(narrow.bar, nullptr);
    EXPECT_FALSE(Screenshot::take(narrow.window.get(), u"update-bar-narrow-window"_s).isNull());

    UpdateBanner::Offer installing = releaseWithNotes();
    // This stage has no Skip button, so the bar shows What's New, Later and Install.
    installing.stage = UpdateBannerStage::Installing;
    // The narrow window is still open here. If the new bar landed on it, the width check in Scene
    // would fail, with 480 against 1180.
    Scene spanish(1180, u"es"_s, installing);
    ASSERT_NE(spanish.bar, nullptr);
    EXPECT_FALSE(Screenshot::take(spanish.window.get(), u"update-bar-main-window-es-installing"_s).isNull());
}
