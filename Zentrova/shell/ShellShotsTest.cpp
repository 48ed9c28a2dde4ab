// Pictures of the application's windows for a reviewer (saved when PELLIMORE_SHOTS_DIR is set).
// Each view adds its own shots in its own test file with Screenshot::take.
#include "Zentrova/model/AppModel.h"

#include "Eventually.h"
#include "Zentrova/shell/AboutPanel.h"
#include "Zentrova/shell/AppShell.h"
#include "Zentrova/shell/HelpWindow.h"
#include "Zentrova/shell/MainWindow.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/SnapshotBuilder.h"

#include "Screenshot.h"
#include "TextRoom.h"

#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(ShellShots, emptyMainAndHelpWindows)
{
    FakeServices fakes;
    AppModel model(fakes.services());
    AppShell shell(model);
    shell.launch({});
    shell.mainWindow()->resize(MainWindow::defaultSize);
    const QImage mainShot = Screenshot::take(shell.mainWindow(), u"main-window-empty"_s);
    EXPECT_EQ(mainShot.size() / mainShot.devicePixelRatio(), MainWindow::defaultSize);

    const QImage helpShot = Screenshot::take(shell.showHelp(), u"help-window-empty"_s);
    EXPECT_EQ(helpShot.size() / helpShot.devicePixelRatio(), QSize(760, 560));
    QWidget *about = AboutPanel::show();
    Screenshot::take(about, u"about-panel-with-menus"_s);
    EXPECT_THAT(TextRoom::cutTexts(about), testing::IsEmpty());
    about->close();
}

// The main window as a 1366 × 768 laptop first shows it (the default size fitted under a panel
// of 30 pixels), and maximised on a 1600 × 1000 screen, with a notice at the bottom.
TEST(ShellShots, mainWindowOnALaptopAndOnALargeScreen)
{
    FakeServices fakes;
    AppModel model(fakes.services());
    AppShell shell(model);
    shell.launch({});
    MainWindow *window = shell.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_EVENTUALLY(!model.loading());
    const Snapshot snapshot = SnapshotBuilder::realistic(fakes.home(), fakes.now);
    model.setSnapshot(snapshot);
    model.setPane(Pane::All);
    model.setSelection(model.visibleRows(Pane::All).value(2).entry.path);
    model.setNotice(Notice{u"“Nightly Git Fetch” is on again."_s, false});

    struct Screen {
        const char *name;
        QSize content;
    };
    const Screen screens[] = {
        {"main-window-1366x768", MainWindow::fittedSize({1366, 738})},
        {"main-window-1600x1000", {1600, 940}},
    };
    for (const Screen &screen : screens) {
        SCOPED_TRACE(screen.name);
        window->resize(screen.content);
        ASSERT_EVENTUALLY_EQ(window->size(), screen.content);
        EXPECT_LE(window->minimumSizeHint().height(), screen.content.height());
        const QImage shot = Screenshot::take(window, QString::fromLatin1(screen.name));
        EXPECT_EQ(shot.size() / shot.devicePixelRatio(), screen.content);
        EXPECT_TRUE(window->findChild<QWidget *>(u"noticeBar"_s)->isVisible());
    }
}
