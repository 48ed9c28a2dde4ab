#include "Zentrova/shell/MainWindow.h"

#include "Zentrova/browser/MainView.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/testing/FakeServices.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTest>

#include <gmock/gmock.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct FitCase {
    QSize available;
    QSize fitted;
};

std::string describe(const QRect &rect)
{
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + "x"
        + std::to_string(rect.height());
}

} // namespace

// The default size where the screen has room for it and its frame; less where it has not.
TEST(MainWindow, theFirstStartFitsTheDefaultSizeIntoTheScreen)
{
    const QList<FitCase> cases{
        {{2560, 1400}, {1180, 780}},
        {{1196, 828}, {1180, 780}},   // exactly room for the frame
        {{1195, 827}, {1179, 779}},   // one short each way
        {{1366, 738}, {1180, 690}},   // a 1366 × 768 laptop with a 30-pixel panel
        {{800, 600}, {784, 552}},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.available.width()) + "x" + testing::PrintToString(c.available.height()));
        EXPECT_EQ(MainWindow::fittedSize(c.available), c.fitted);
    }
}

// A kept frame comes back inside the screen's available area, less the room of the window's own
// frame (8 pixels at the sides and bottom, 40 at the top): no larger than that room, no smaller
// than the least size, moved as little as it takes.
TEST(MainWindow, aKeptFrameComesBackInsideTheAvailableArea)
{
    struct Case {
        const char *name;
        QRect available;
        std::optional<QRect> kept;
        QRect restored;
    };
    const QRect screen(0, 0, 1440, 900); // room for content: 8,40 to 1431,891 (1424 x 852)
    const Case cases[] = {
        {"none: the first start's, centred", screen, std::nullopt, {130, 76, 1180, 780}},
        {"inside", screen, QRect(100, 100, 1180, 780), {100, 100, 1180, 780}},
        {"the whole room", screen, QRect(8, 40, 1424, 852), {8, 40, 1424, 852}},
        {"one wider and taller than the room", screen, QRect(8, 40, 1425, 853), {8, 40, 1424, 852}},
        {"100000 square", screen, QRect(0, 0, 100000, 100000), {8, 40, 1424, 852}},
        {"at the left and top edges", screen, QRect(8, 40, 1180, 780), {8, 40, 1180, 780}},
        {"one past them", screen, QRect(7, 39, 1180, 780), {8, 40, 1180, 780}},
        {"at the right and bottom edges", screen, QRect(252, 112, 1180, 780), {252, 112, 1180, 780}},
        {"one past them", screen, QRect(253, 113, 1180, 780), {252, 112, 1180, 780}},
        {"far off", screen, QRect(-2000000000, 2000000000, 1180, 780), {8, 112, 1180, 780}},
        {"the least size", screen, QRect(100, 100, 980, 640), {100, 100, 980, 640}},
        {"one short of it", screen, QRect(100, 100, 979, 639), {100, 100, 980, 640}},
        {"no width", screen, QRect(100, 100, 0, 640), {130, 76, 1180, 780}},
        {"on a second screen", QRect(1440, 0, 1920, 1080), QRect(1500, 100, 1180, 780), {1500, 100, 1180, 780}},
        // Too small for the least size: the window's least is then the first start's size.
        {"on a screen without room for the least size", QRect(0, 0, 800, 600), QRect(50, 50, 1180, 780),
         {8, 40, 784, 552}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect restored = MainWindow::restoredFrame(c.kept, c.available);
        EXPECT_EQ(restored, c.restored) << describe(restored);
    }
}

// Whatever the settings file holds, the window comes back on the screen, with its splits side by
// side and one above the other as always, their handles as thin as usual, and the sidebar from
// its least width to a third of the window's.
TEST(MainWindow, damagedSettingsComeBackWithinBounds)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect firstStart = MainWindow::restoredFrame(std::nullopt, available);
    const int most = firstStart.width() / 3; // the sidebar's most, in a window of the first start's size
    const int handle = QSplitter().handleWidth();
    // What an earlier version kept: Qt's splitter state, here of a split turned on its side with a
    // wide handle.
    QSplitter turned(Qt::Vertical);
    turned.addWidget(new QWidget);
    turned.addWidget(new QWidget);
    turned.setHandleWidth(2000);
    const QByteArray turnedState = turned.saveState();

    struct Case {
        const char *name;
        QList<QPair<QString, QVariant>> values; // in the group "mainWindow"
        QRect frame;
        int sidebar;
        bool jobSplitChosen;
    };
    const QRect room = available.marginsRemoved({8, 40, 8, 8});
    const Case cases[] = {
        {"nothing kept", {}, firstStart, 210, false},
        {"a frame of 100000 x 100000", {{u"frame"_s, QRect(0, 0, 100000, 100000)}}, room, 210, false},
        {"a frame off the screen", {{u"frame"_s, QRect(-50000, 90000, 900, 700)}},
         QRect(room.left(), room.bottom() - 699, room.width(), 700), 210, false},
        {"a frame in words", {{u"frame"_s, u"vertical"_s}}, firstStart, 210, false},
        {"an earlier version's splitter states",
         {{u"sidebarSplit"_s, turnedState}, {u"jobSplit"_s, turnedState}},
         firstStart, 210, false},
        {"a sidebar of 2000000000", {{u"sidebarWidth"_s, 2000000000}}, firstStart, 210, false},
        {"a sidebar of a third of the window", {{u"sidebarWidth"_s, most}}, firstStart, most, false},
        {"one past it", {{u"sidebarWidth"_s, most + 1}}, firstStart, most, false},
        {"a sidebar of its least width", {{u"sidebarWidth"_s, 190}}, firstStart, 190, false},
        {"one short of it", {{u"sidebarWidth"_s, 189}}, firstStart, 190, false},
        {"a split with a negative height", {{u"jobSplit"_s, QVariantList{-5, 400}}}, firstStart, 210, false},
        {"a split all to the table", {{u"jobSplit"_s, QVariantList{16777215, 0}}}, firstStart, 210, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeServices fakes;
        {
            QSettings settings(fakes.settingsFile(), QSettings::NativeFormat);
            for (const auto &[key, value] : c.values)
                settings.setValue(u"mainWindow/"_s + key, value);
        }
        AppModel model(fakes.services());
        MainWindow window(model);
        window.restoreFrame();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.geometry(), c.frame) << describe(window.geometry());
        QSplitter *sidebarSplit = window.view()->sidebarSplit();
        QSplitter *jobSplit = window.view()->jobSplit();
        EXPECT_EQ(sidebarSplit->orientation(), Qt::Horizontal);
        EXPECT_EQ(jobSplit->orientation(), Qt::Vertical);
        EXPECT_EQ(sidebarSplit->handleWidth(), handle);
        EXPECT_EQ(jobSplit->handleWidth(), handle);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sidebarSplit->sizes().value(0) == c.sidebar; }))
            << testing::PrintToString(sidebarSplit->sizes());
        EXPECT_EQ(window.view()->jobSplitChosen(), c.jobSplitChosen);
        // Each part of the split keeps its least height.
        EXPECT_GE(jobSplit->sizes().value(0), 220);
        EXPECT_GE(jobSplit->sizes().value(1), 260);
    }
}
