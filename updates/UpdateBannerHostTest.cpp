/*
 * Runs the host against real Qt windows, mostly by presenting an offer through a TestBanner and
 * then closing, minimising, resizing or activating windows. The first tests cover how windows are
 * described and chosen, the next ones the three ways the bar can sit in a window, and the rest how
 * it moves, waits or disappears. Detaching takes effect at once, but layout, deferred deletion and
 * reattaching need the event loop, so such results are checked after settle() or inside
 * qWaitFor().
 */
#include "updates/UpdateBannerHost.h"

#include "updates/AppWindows.h"
#include "updates/UpdateBannerTestSupport.h"
#include "updates/UpdateBannerView.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The window is returned unshown, so each test decides when it enters the activation order.
std::unique_ptr<QMainWindow> mainWindow(QRect geometry = {100, 100, 900, 600})
{
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new QLabel(u"content"_s));
    window->setGeometry(geometry);
    return window;
}

// Fills `window` with a label, edge to edge, and shows it 600 × 400 at the front; gives the label.
QLabel *showWithContent(QWidget &window)
{
    auto *layout = new QVBoxLayout(&window);
    // Without margins the label's y is exactly the space reserved above it: 0 without a strip, the
    // bar's height with one.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QLabel(u"content"_s);
    layout->addWidget(content);
    window.resize(600, 400);
    showAndActivate(&window);
    return content;
}

// Two eligible windows, the bar on the front one.
struct TwoWindows : testing::Test {
    void SetUp() override
    {
        // The order decides the outcome: the window activated last is key and receives the bar.
        showAndActivate(second.get());
        showAndActivate(first.get());
        test.banner.present(testOffer(), nullptr);
        // A fatal failure here keeps the test body from running on a wrong starting state.
        ASSERT_EQ(host.window(), first.get());
    }
    // Declared before the windows and `host`: the reference needs it to exist, and the windows are
    // destroyed first, while the host is still there to notice through its guarded pointers.
    TestBanner test;
    std::unique_ptr<QMainWindow> first = mainWindow();
    std::unique_ptr<QMainWindow> second = mainWindow();
    UpdateBannerHost &host = test.banner.host();
};

} // namespace

TEST(UpdateBannerHost, candidatesDescribeRealWindows)
{
    auto main = mainWindow({10, 20, 900, 600});
    showAndActivate(main.get());
    const UpdateWindowCandidate described = UpdateBannerHost::candidate(main.get());
    // Measured rather than written as 900 by 600, since the frame's extra size depends on the
    // window system.
    const QSize frame = main->frameGeometry().size();
    // By position: visible, not minimised, key, main, able to become main, normal level; then not
    // a sheet, panel or updater window, but with a title bar.
    EXPECT_EQ(described, (UpdateWindowCandidate{AppWindows::number(main.get()), true, false, true, true, true, true,
                                                false, false, false, true, double(frame.width()),
                                                double(frame.height())}));

    struct Case {
        const char *name;
        // Returns a raw pointer that the loop below takes over; `owner` serves the cases that need
        // a parent window.
        std::function<QWidget *(QWidget *owner)> make;
        std::function<bool(const UpdateWindowCandidate &)> holds;
        bool shown = true;
    };
    const Case cases[] = {
        {"a frameless window has no title bar",
         [](QWidget *) { return new QWidget(nullptr, Qt::FramelessWindowHint); },
         [](const auto &c) { return !c.hasTitleBar && c.canBecomeMain && c.isNormalLevel; }},
        {"a dialog is a panel", [](QWidget *owner) { return new QDialog(owner); },
         [](const auto &c) { return c.isPanel && !c.isSheet && !c.canBecomeMain; }},
        {"a window-modal dialog over a window is a sheet",
         [](QWidget *owner) {
             auto *sheet = new QDialog(owner);
             // Window modality together with the parent makes this a sheet; the plain dialog above
             // differs only in lacking the modality.
             sheet->setWindowModality(Qt::WindowModal);
             return sheet;
         },
         [](const auto &c) { return c.isSheet && !c.isPanel && !c.canBecomeMain; }},
        {"a tool window is a panel", [](QWidget *) { return new QWidget(nullptr, Qt::Tool); },
         [](const auto &c) { return c.isPanel && c.hasTitleBar; }},
        {"a window that stays on top is above the normal level",
         [](QWidget *) { return new QWidget(nullptr, Qt::WindowStaysOnTopHint); },
         [](const auto &c) { return !c.isNormalLevel && c.canBecomeMain; }},
        {"a popup is above the normal level, without title bar", [](QWidget *) { return new QWidget(nullptr, Qt::Popup); },
         [](const auto &c) { return !c.isNormalLevel && !c.hasTitleBar && !c.canBecomeMain; }},
        {"a window marked by the update framework",
         [](QWidget *) {
             auto *window = new QWidget;
             window->setProperty(UpdateBannerHost::bundleIdentifierProperty,
                                 QString::fromLatin1(UpdateBannerHost::updaterBundleIdentifier));
             return window;
         },
         [](const auto &c) { return c.isUpdaterWindow; }},
        {"a window whose controller is the update framework's",
         [](QWidget *owner) {
             auto *window = new QWidget;
             // Owned by the main window, so it outlives the window whose property points to it.
             auto *controller = new QObject(owner);
             controller->setProperty(UpdateBannerHost::bundleIdentifierProperty,
                                     QString::fromLatin1(UpdateBannerHost::updaterBundleIdentifier));
             window->setProperty(UpdateBannerHost::windowControllerProperty, QVariant::fromValue<QObject *>(controller));
             return window;
         },
         [](const auto &c) { return c.isUpdaterWindow; }},
        {"another bundle's window", [](QWidget *) {
             auto *window = new QWidget;
             // The property is present but holds another value, which shows that the value is
             // compared and not just its existence.
             window->setProperty(UpdateBannerHost::bundleIdentifierProperty, u"com.example.other"_s);
             return window;
         },
         [](const auto &c) { return !c.isUpdaterWindow && !c.isVisible; }, /*shown=*/false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Windows made with a parent are deleted at the end of each round, before that parent, so
        // nothing is deleted twice.
        std::unique_ptr<QWidget> window(c.make(main.get()));
        window->resize(400, 300);
        window->setVisible(c.shown);
        EXPECT_TRUE(c.holds(UpdateBannerHost::candidate(window.get())));
        // Holds for each case, including the kinds that could become main: being shown is not
        // enough.
        EXPECT_FALSE(UpdateBannerHost::candidate(window.get()).isMain);
    }

    main->showMinimized();
    const UpdateWindowCandidate minimised = UpdateBannerHost::candidate(main.get());
    EXPECT_TRUE(minimised.isMiniaturized);
    EXPECT_FALSE(minimised.isMain) << "a minimised window is no longer main";
}

TEST(UpdateBannerHost, windowsAreOrderedByActivationAndPickedByTheRules)
{
    auto back = mainWindow();
    auto front = mainWindow();
    auto small = mainWindow({0, 0, 300, 300});
    showAndActivate(back.get());
    showAndActivate(front.get());
    // Shown but not activated: it goes to the front of the order while `front` stays key, so order
    // and choice differ below.
    small->show();

    const QList<QWidget *> order = AppWindows::shared().frontToBack();
    // The list may hold further windows, so only its first three places are compared.
    ASSERT_GE(order.size(), 3);
    EXPECT_EQ(order.mid(0, 3), (QList<QWidget *>{small.get(), front.get(), back.get()}));
    EXPECT_EQ(UpdateBannerHost::pickWindow(), front.get()) << "the key window";

    showAndActivate(back.get());
    EXPECT_EQ(AppWindows::shared().frontToBack().first(), back.get());
    // Activating a window moves it to the front and changes the choice with it.
    EXPECT_EQ(UpdateBannerHost::pickWindow(), back.get());

    // A panel that becomes key leaves the main window as it was.
    QDialog panel(back.get());
    panel.resize(500, 400);
    showAndActivate(&panel);
    EXPECT_EQ(AppWindows::shared().mainWindow(), back.get());
    EXPECT_EQ(UpdateBannerHost::pickWindow(), back.get()) << "the main window, behind the key panel";

    // `small` was shown after `front` and is still open, yet it is passed over because it is not
    // eligible.
    back->hide();
    panel.hide();
    EXPECT_EQ(UpdateBannerHost::pickWindow(), front.get()) << "no key or main window: the frontmost eligible";
}

TEST(UpdateBannerHost, theMainWindowGetsTheBarBelowItsToolBarAsWideAsTheWindow)
{
    TestBanner test;
    auto window = mainWindow();
    // An existing top tool bar is what makes attach() insert a row break, checked below with
    // toolBarBreak().
    QToolBar *tools = window->addToolBar(u"Tools"_s);
    tools->addAction(u"Refresh"_s);
    showAndActivate(window.get());
    test.banner.present(testOffer(), nullptr);

    UpdateBannerHost &host = test.banner.host();
    ASSERT_EQ(host.window(), window.get());
    auto *accessory = window->findChild<QToolBar *>(u"UpdateBannerAccessory"_s);
    ASSERT_NE(accessory, nullptr);
    UpdateBannerView *bar = host.view();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), accessory);
    EXPECT_TRUE(window->toolBarBreak(accessory));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->width() == window->width(); }));
    // QRect::bottom() is the last row inside the rectangle: a tool bar 30 high at y 0 has bottom
    // 29, and the next row starts at 30.
    EXPECT_GE(accessory->y(), tools->geometry().bottom()) << "below the window's tool bar";
    EXPECT_GE(window->centralWidget()->y(), accessory->geometry().bottom()) << "above the content";
    // Repeats the lower limit set in UpdateBannerHost.cpp, where it is private to that file.
    EXPECT_GE(bar->height(), 30);
    EXPECT_GE(accessory->minimumHeight(), bar->height());

    window->resize(1100, 600);
    // Here QMainWindow's own layout widens the bar; the host's event filter leaves tool bars
    // alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->width() == 1100; }));

    test.banner.choose(UpdateBannerChoice::Later);
    // The tool bar is only hidden at first and is still found by name until its deferred deletion
    // has run.
    settle();
    EXPECT_EQ(window->findChild<QToolBar *>(u"UpdateBannerAccessory"_s), nullptr);
    // Only the window's own "Tools" bar is left.
    EXPECT_EQ(window->findChildren<QToolBar *>().size(), 1);
    EXPECT_EQ(host.window(), nullptr);
}

TEST(UpdateBannerHost, aWindowWithoutTitleBarGetsTheBarOverItsContent)
{
    TestBanner test;
    QWidget window(nullptr, Qt::FramelessWindowHint);
    QLabel *content = showWithContent(window);
    test.banner.present(testOffer(), nullptr);

    UpdateBannerView *bar = test.banner.host().view();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &window);
    // The width is the 600 set by showWithContent(); the height is taken from the bar because it
    // follows the size hint.
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 600, bar->height()));
    EXPECT_EQ(content->y(), 0) << "the content stays where it was, under the bar";
    // childAt() returns the deepest child, which may be a part of the bar. The bar sits at the
    // origin, so the same point is valid in both widgets.
    EXPECT_EQ(window.childAt(300, 2), bar->childAt(300, 2) ? bar->childAt(300, 2) : bar) << "on top";

    window.resize(700, 400);
    // An overlay is in no layout, so this width comes from the host's event filter.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->width() == 700; }));
    test.banner.choose(UpdateBannerChoice::Skip);
    settle();
    EXPECT_EQ(window.findChild<UpdateBannerView *>(), nullptr);
}

TEST(UpdateBannerHost, anotherWindowWithATitleBarReservesAStripAboveItsContent)
{
    TestBanner test;
    // Has a title bar but is no QMainWindow, so attach() reserves the strip through the contents
    // margins.
    QWidget window;
    QLabel *content = showWithContent(window);
    test.banner.present(testOffer(), nullptr);

    UpdateBannerView *bar = test.banner.host().view();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 600, bar->height()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return content->y() == bar->height(); })) << "the content moves down";

    test.banner.choose(UpdateBannerChoice::Later);
    settle();
    // The margin started at 0, grew by the bar's height and had the same amount taken off again.
    EXPECT_EQ(window.contentsMargins(), QMargins());
    EXPECT_TRUE(QTest::qWaitFor([&] { return content->y() == 0; }));
}

TEST_F(TwoWindows, theBarFollowsWhenItsWindowCloses)
{

    first->close();
    // Checked before the event loop runs: detaching happens inside the close, while the move to
    // `second` is queued.
    EXPECT_EQ(host.window(), nullptr) << "taken off at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.window() == second.get(); }));
    EXPECT_NE(second->findChild<UpdateBannerView *>(), nullptr);
    settle();
    // `first` is closed but not deleted, so the bar must have been removed from it separately.
    EXPECT_EQ(first->findChild<UpdateBannerView *>(), nullptr);

    // The only window closes: the bar waits, and returns when the window is opened again.
    second->close();
    settle();
    EXPECT_EQ(host.window(), nullptr);
    // Losing the last window leaves the connections in place, and they bring the bar back when
    // `second` becomes key.
    EXPECT_TRUE(host.isObserving());
    showAndActivate(second.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.window() == second.get(); }));
}

TEST_F(TwoWindows, theBarLeavesAMinimisedWindowAndDoesNotReturnOnRestore)
{

    first->showMinimized();
    // Minimising takes the same path as closing: detach at once, reattach from the queue.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.window() == second.get(); }));

    first->showNormal();
    showAndActivate(first.get());
    // Gives a wrong move time to happen before the check. The bar stays because a window becoming
    // key matters only while the bar has none.
    settle();
    EXPECT_EQ(host.window(), second.get());
}

TEST(UpdateBannerHost, withNoSuitableWindowTheBarWaitsForOneToBecomeKey)
{
    TestBanner test;
    QWidget small(nullptr, Qt::FramelessWindowHint); // frameless, so the frame is the size set
    // One pixel narrower than the 360 at which the last test still gets a bar.
    small.setGeometry(0, 0, 359, 400);
    showAndActivate(&small);
    test.banner.present(testOffer(), nullptr);
    UpdateBannerHost &host = test.banner.host();
    EXPECT_EQ(host.window(), nullptr);
    // The badge and the announcement do not depend on a window: the offer counts as presented even
    // with no bar on show.
    EXPECT_EQ(test.badge.label(), u"1"_s);
    EXPECT_EQ(test.announcer.texts.size(), 1);

    auto window = mainWindow();
    showAndActivate(window.get());
    // No second present() is needed; the key window signal leads to reattachIfNeeded(), which
    // finds the offer still there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.window() == window.get(); }));
}

TEST_F(TwoWindows, afterAChoiceWindowsNoLongerMatter)
{
    test.banner.choose(UpdateBannerChoice::Later);
    EXPECT_FALSE(host.isObserving());

    // Even with an offer set by hand, nothing follows windows any more.
    test.banner.setOffer(testOffer());
    // Closing one window and activating the other would set off both ways of reattaching if the
    // host were still following.
    first->close();
    first->show();
    showAndActivate(second.get());
    settle();
    EXPECT_EQ(host.window(), nullptr);
    EXPECT_EQ(second->findChild<UpdateBannerView *>(), nullptr);
}

TEST(UpdateBannerHost, aBarWhoseWindowIsDeletedIsForgotten)
{
    TestBanner test;
    auto window = mainWindow();
    showAndActivate(window.get());
    test.banner.present(testOffer(), nullptr);
    ASSERT_EQ(test.banner.host().window(), window.get());
    // Deletes the bar along with its parent window, so the host has nothing left to restore.
    window.reset();
    settle();
    EXPECT_EQ(test.banner.host().window(), nullptr);
    EXPECT_EQ(test.banner.host().view(), nullptr);
    // A choice must still work without a bar, and no frame is then recorded.
    test.banner.choose(UpdateBannerChoice::Later);
    EXPECT_EQ(test.banner.lastFrame(), std::nullopt);
}

TEST(UpdateBannerHost, centersTheUpdateFrameworksVisibleWindowsOverAFrame)
{
    auto marked = [](QWidget *window) {
        window->setProperty(UpdateBannerHost::bundleIdentifierProperty,
                            QString::fromLatin1(UpdateBannerHost::updaterBundleIdentifier));
    };
    QDialog progress;
    marked(&progress);
    progress.show();
    // A frame of 301 by 120, whatever the window system adds around the content.
    progress.resize(progress.size() + QSize(301, 120) - progress.frameGeometry().size());
    // The sums below hold only for this exact size. The odd width is deliberate: half of it,
    // 150.5, produces the fractions to be rounded.
    ASSERT_EQ(progress.frameGeometry().size(), QSize(301, 120));
    QDialog hidden;
    marked(&hidden);
    // Carries the mark but is not visible, while `other` is visible without the mark: each fails
    // one of the two conditions and must stay put.
    hidden.move(5, 5);
    QDialog other;
    other.show();
    other.move(7, 7);

    // Centre (200.25, 100.5): 200.25 - 150.5 = 49.75 gives 50; 100.5 - 60 = 40.5 gives 41.
    UpdateBannerHost::centerUpdaterWindows(QRectF(0, 0, 400.5, 201));
    EXPECT_EQ(progress.frameGeometry().topLeft(), QPoint(50, 41));
    EXPECT_EQ(hidden.pos(), QPoint(5, 5));
    EXPECT_EQ(other.pos(), QPoint(7, 7));

    // Halves go away from zero on both sides of the origin.
    UpdateBannerHost::centerUpdaterWindows(QRectF(-400, -200, 200, 100)); // centre (-300, -150)
    // -300 - 150.5 = -450.5 gives -451, where rounding halves upwards would give -450; -150 - 60 =
    // -210 needs no rounding.
    EXPECT_EQ(progress.frameGeometry().topLeft(), QPoint(-451, -210));
}

TEST(UpdateBannerHost, aFixedSizeWindowGrowsByTheStripWhileTheBarIsThere)
{
    struct Case {
        const char *name;
        std::function<QWidget *()> make;
    };
    // One case for each way of making room: a contents margin in the plain window, a tool bar in
    // the main window.
    const Case cases[] = {
        {"a plain window", [] { return new QWidget; }},
        {"a main window", [] {
             auto *window = new QMainWindow;
             window->setCentralWidget(new QWidget);
             return window;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestBanner test;
        std::unique_ptr<QWidget> window(c.make());
        // The plain window gets its label and is shown here at 600 by 400, before its size is
        // fixed below.
        QWidget *content = qobject_cast<QMainWindow *>(window.get())
            ? static_cast<QMainWindow *>(window.get())->centralWidget()
            : showWithContent(*window);
        // Makes the minimum and maximum heights equal, which is how attach() recognises a window
        // that cannot give room.
        window->setFixedSize(440, 400);
        showAndActivate(window.get());
        ASSERT_TRUE(QTest::qWaitFor([&] { return content->height() == 400; }));
        test.banner.present(testOffer(), nullptr);
        settle();
        ASSERT_EQ(test.banner.host().window(), window.get());
        const int strip = test.banner.host().view()->height();
        // With a strip of 30 the window would be 430 high and the content still 400.
        EXPECT_EQ(window->size(), QSize(440, 400 + strip));
        EXPECT_TRUE(QTest::qWaitFor([&] { return content->height() == 400; })) << "the content keeps its whole height";

        test.banner.choose(UpdateBannerChoice::Later);
        settle();
        // Both limits are checked because growing and shrinking set both; if only one came back,
        // the window would no longer be fixed at its old size.
        EXPECT_EQ(window->minimumSize(), QSize(440, 400));
        EXPECT_EQ(window->maximumSize(), QSize(440, 400));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->height() == 400 && content->height() == 400; }));
    }
}

TEST(UpdateBannerHost, theBarNeverWidensItsWindow)
{
    // Labels differ in length between languages, so a bar that fits in one could still force the
    // window wider in the other.
    for (const QString &language : {u"en"_s, u"es"_s}) {
        SCOPED_TRACE(language.toStdString());
        TestBanner test(language);
        // A narrow main window, which would have to widen if the bar's minimum width were above
        // 360.
        auto window = mainWindow({0, 0, 360, 300});
        showAndActivate(window.get());
        test.banner.present(testOffer(), nullptr);
        settle();
        ASSERT_EQ(test.banner.host().window(), window.get());
        EXPECT_EQ(window->width(), 360);
        // The bar fills the whole width as well, so it has adapted to the window and is not cut
        // short.
        EXPECT_EQ(test.banner.host().view()->width(), 360);
    }
}
