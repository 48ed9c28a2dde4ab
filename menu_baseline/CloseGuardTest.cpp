/*
 * Closes real Qt windows by several routes and checks which stay visible and how often the guard
 * asks for consent. A test gives the shared guard a shouldClose answer, installs a main window,
 * then calls QWidget::close(), a CloseWindowAction command or the guard itself. The commands pick
 * their target from the active window, so the tests that run them control which window is active
 * first.
 */
#include "CloseGuard.h"

#include "CloseWindowAction.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// The guard is process-wide: each test starts it afresh and leaves it so.
class CloseGuardTest : public testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        // Some tests' lambdas capture a local counter by reference, so the guard must not keep one
        // after its test has returned.
        CloseGuard::shared().shouldClose = [] { return true; };
        CloseGuard::shared().main = nullptr;
        QApplication::setActiveWindow(nullptr);
    }
    static void activate(QWidget &window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

TEST_F(CloseGuardTest, refusalKeepsTheMainWindowOpenFromEveryRouteWhileOtherWindowsClose)
{
    CloseGuard &guard = CloseGuard::shared();
    int asked = 0;
    guard.shouldClose = [&] {
        ++asked;
        return false;
    };
    QWidget mainWindow;
    QWidget other;
    guard.install(&mainWindow);
    activate(mainWindow);

    EXPECT_FALSE(mainWindow.close());  // the close button sends this
    EXPECT_TRUE(mainWindow.isVisible());
    CloseWindowAction::guarded().run();
    EXPECT_TRUE(mainWindow.isVisible());
    CloseWindowAction::standard().run();
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(asked, 3);

    // Moves activeWindow() off the guarded window, so guarded() takes its plain close() branch and
    // the count stays at 3.
    activate(other);
    CloseWindowAction::guarded().run();
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(asked, 3);  // other windows close without asking
}

TEST_F(CloseGuardTest, consentClosesTheMainWindowAskingOnce)
{
    CloseGuard &guard = CloseGuard::shared();
    int asked = 0;
    guard.shouldClose = [&] {
        ++asked;
        return true;
    };
    QWidget mainWindow;
    guard.install(&mainWindow);
    guard.install(&mainWindow);  // a second install adds no second filter
    activate(mainWindow);

    CloseWindowAction::guarded().run();
    EXPECT_FALSE(mainWindow.isVisible());
    // The command and the close event it leads to share one question; asking at both points would
    // give 2.
    EXPECT_EQ(asked, 1);

    // Shown again without another install: the guard still watches the window, and the earlier
    // consent is not reused, so the count goes from 1 to 2.
    activate(mainWindow);
    mainWindow.close();
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_EQ(asked, 2);
}

TEST_F(CloseGuardTest, guardedCommandFallsBackToTheShownMainWindowAndDoesNothingWithout)
{
    CloseGuard &guard = CloseGuard::shared();
    CloseWindowAction::guarded().run();  // no active window, no main: nothing happens

    QWidget mainWindow;
    guard.install(&mainWindow);
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    // Showing the window may have activated it; with no active window, guarded() has to reach it
    // through guard.main.
    QApplication::setActiveWindow(nullptr);
    CloseWindowAction::guarded().run();
    EXPECT_FALSE(mainWindow.isVisible());
}

TEST_F(CloseGuardTest, closeClickedClosesTheSendersWindowElseMain)
{
    CloseGuard &guard = CloseGuard::shared();
    QWidget mainWindow;
    QWidget other;
    auto *button = new QPushButton(u"Close"_s, &other);
    guard.install(&mainWindow);
    mainWindow.show();
    other.show();

    guard.closeClicked(button);
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(mainWindow.isVisible());

    guard.closeClicked(nullptr);
    EXPECT_FALSE(mainWindow.isVisible());

    guard.shouldClose = [] { return false; };
    mainWindow.show();
    EXPECT_FALSE(guard.closeIfAllowed(&mainWindow));
    EXPECT_TRUE(mainWindow.isVisible());
}

TEST_F(CloseGuardTest, mainIsWeak)
{
    CloseGuard &guard = CloseGuard::shared();
    {
        // The inner scope destroys the window while the guard still refers to it; main must then
        // read as null, not dangle.
        QWidget window;
        guard.install(&window);
        EXPECT_EQ(guard.main.data(), &window);
    }
    EXPECT_EQ(guard.main.data(), nullptr);
    guard.closeClicked(nullptr);  // no window: nothing happens
}

TEST_F(CloseGuardTest, guardWindowOfInstallsOnTheHostingWindow)
{
    QWidget window;
    auto *content = new QWidget;
    CloseGuard::guardWindowOf(content);
    EXPECT_EQ(CloseGuard::shared().main.data(), content);  // a widget without a parent is a window in Qt
    // The host now owns content and deletes it; main must have moved from content to the host once
    // the host is shown.
    content->setParent(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(CloseGuard::shared().main.data(), &window);
}
