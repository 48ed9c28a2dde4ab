/*
 * Runs the controller and its driver against a fake framework and a recording standard driver,
 * with a test banner that has its own badge. A typical test sends an update through updateFound(),
 * makes a choice on the banner or calls the driver, then checks three places: the calls the
 * standard driver recorded, the replies the framework got, and the state left in banner and
 * driver. The fixture supplies a shown main window for the bar. Tests that need a start error, or
 * must destroy the driver themselves, build their own objects.
 */
#include "updates/UpdateBannerController.h"

#include "updates/SoftwareUpdateFakes.h"
#include "updates/UpdateBannerHost.h"
#include "updates/UpdateBannerTestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using testing::ElementsAre;

namespace {

// The internal version "7" differs from the display version, so an offer that took the wrong field
// would fail the version checks. The full notes address stays unset.
UpdateItem foundItem(const QString &version = u"1.4"_s)
{
    UpdateItem item;
    item.version = u"7"_s;
    item.displayVersion = version;
    item.itemDescription = u"<p>Faster job list</p><ul><li>Fixes a crash</li></ul>"_s;
    item.releaseNotesURL = QUrl(u"https://orbex42.com/pellimore/1.4/notes.html"_s);
    return item;
}

// The first field tells whether the user asked for the check. It alone separates these two states,
// and with an ordinary item it decides between the bar and the standard driver.
const UpdateState background{false, UpdateStage::NotDownloaded};
const UpdateState userAsked{true, UpdateStage::NotDownloaded};

// FrameworkReplies the framework received, in order.
struct FrameworkReplies {
    QList<UpdateReply> received;
    UpdateReplyCallback callback()
    {
        // Captures this object by pointer, so it must outlive any reply that may still be called.
        return [this](UpdateReply reply) { received.append(reply); };
    }
};

// The controller over fakes, with the bar's own badge and announcer, and an eligible main window.
struct Controller : testing::Test {
    // Runs after the members are built, so the controller exists before the window is shown. That
    // works because the driver looks for a window when an update is found, not when it is
    // constructed.
    void SetUp() override
    {
        window->setCentralWidget(new QLabel(u"jobs"_s));
        window->setGeometry(100, 100, 900, 600);
        showAndActivate(window.get());
    }

    TestBanner test;
    UpdateBanner &banner = test.banner;
    FakeFramework fakes;
    // The order of these members matters: the controller needs the banner and the fake framework,
    // and the references to the driver and the standard driver below can be bound only once the
    // controller has been built.
    UpdateBannerController controller{true, banner, fakes.framework()};
    UpdateBannerUserDriver &driver = controller.userDriver();
    RecordingDriver &standard = *fakes.standard;
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    FrameworkReplies replies;
};

} // namespace

TEST_F(Controller, buildsTheDriverOverTheStandardOneAndStartsTheUpdater)
{
    // Compared by address, since both drivers have the same interface and only identity shows
    // which one was handed over.
    EXPECT_EQ(fakes.givenDriver, &driver) << "the updater is given the bar's driver, not the standard one";
    EXPECT_EQ(&controller.updater(), fakes.updater);
    EXPECT_EQ(fakes.updater->starts, 1);
    controller.checkForUpdates();
    EXPECT_EQ(fakes.updater->checks, 1);
    // Starting and checking go to the updater alone; the standard driver hears nothing until the
    // updater calls its driver, which this fake does not do here.
    EXPECT_TRUE(standard.calls.isEmpty());

    // A second controller on the same banner, this time told not to start, shows that the start
    // depends on the flag.
    FakeFramework unstarted;
    UpdateBannerController idle(false, banner, unstarted.framework());
    EXPECT_EQ(unstarted.updater->starts, 0);
}

// The driver works on windows: a call from another thread stops the program, in release builds too.
TEST_F(Controller, aCallOffTheMainThreadStopsTheProgram)
{
    // This style runs the test binary again for the death check instead of only forking, which
    // suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The abort happens in the child process. The text is matched against what the child writes to
    // standard error, so it must stay part of the message in the driver.
    EXPECT_DEATH(std::thread([this] { driver.dismissInstallation(); }).join(), "called off the main thread");
    // On the main thread the same call goes through.
    driver.dismissInstallation();
    EXPECT_FALSE(standard.calls.isEmpty());
}

// Does not use the fixture, because the start error has to be set before the controller is built
// and starts the updater.
TEST(UpdateBannerController, anUpdaterThatCannotStartWritesOneLine)
{
    TestBanner test;
    FakeFramework fakes;
    fakes.startError = u"The update feed address is not an http or https address: ftp://x"_s;
    // Static because a Qt message handler is a plain function pointer, so the lambda below cannot
    // capture a local list. It is cleared for the case that the test is repeated in one process.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtWarningMsg)
                lines.append(message);
        });
    // Built while the handler is in place, since the warning is written from the constructor.
    UpdateBannerController controller(true, test.banner, fakes.framework());
    qInstallMessageHandler(previous);
    // Matches the whole list, so a second warning or quotation marks around the reason would fail
    // as well.
    EXPECT_THAT(lines, ElementsAre(u"UpdateBannerController: the updater failed to start: The update feed address is not an http or https address: ftp://x"_s));
    EXPECT_TRUE(fakes.standard->calls.isEmpty()) << "no message to the user";
    controller.checkForUpdates();
    EXPECT_EQ(fakes.updater->checks, 1) << "a check still asks the updater";
}

// Follows the bar route to the point where it waits: the update is held, the offer is shown on the
// main window and the badge is set, but the framework has no reply yet.
TEST_F(Controller, aBackgroundUpdateGoesToTheBarOnTheWindow)
{
    driver.updateFound(foundItem(), background, replies.callback());
    EXPECT_TRUE(standard.calls.isEmpty()) << "the framework's own window does not appear";
    EXPECT_TRUE(driver.isHolding());
    ASSERT_TRUE(banner.offer().has_value());
    EXPECT_EQ(banner.offer()->version, u"1.4"_s);
    EXPECT_EQ(banner.host().window(), window.get());
    EXPECT_EQ(test.badge.label(), u"1"_s);
    EXPECT_TRUE(replies.received.isEmpty());
}

TEST_F(Controller, everyOtherUpdateGoesToTheStandardDriver)
{
    // The defaults describe an update that would go to the bar, so a row names just what turns it
    // away. The last field is the expected badge, not an input.
    struct Case {
        const char *name;
        UpdateState state;
        bool critical = false;
        bool informationOnly = false;
        bool barEnabled = true;
        bool windowOpen = true;
        bool badge = false;
    };
    // The badge follows from who asked. A critical update from the background gives "1", while the
    // same update asked for by the user leaves the badge empty.
    const Case cases[] = {
        {"asked for by the user", userAsked},
        {"critical", background, true, false, true, true, true},
        {"information only", background, false, true, true, true, true},
        {"the bar turned off", background, false, false, false, true, true},
        {"no window for the bar", background, false, false, true, false, true},
        {"critical and asked for", userAsked, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Window and setting are written in every round, so a row that hid the window or turned
        // the bar off does not affect the next one.
        window->setVisible(c.windowOpen);
        banner.setEnabled(c.barEnabled);
        // Removes the "1" of the previous row; otherwise a row that sets no badge could not be
        // told from one that does.
        test.badge.setLabel(std::nullopt);
        standard.calls.clear();
        UpdateItem item = foundItem();
        item.isCritical = c.critical;
        item.isInformationOnly = c.informationOnly;
        replies.received.clear();

        driver.updateFound(item, c.state, replies.callback());
        EXPECT_THAT(standard.calls, ElementsAre(c.state.userInitiated ? u"updateFound 1.4 user"_s : u"updateFound 1.4"_s));
        EXPECT_EQ(standard.lastItem, item);
        EXPECT_EQ(standard.lastState, c.state);
        EXPECT_FALSE(driver.isHolding());
        EXPECT_FALSE(banner.offer().has_value());
        EXPECT_EQ(test.badge.label(), c.badge ? std::optional(u"1"_s) : std::nullopt);
        // Answers through the callback the standard driver was given, which shows that the
        // framework's own reply was passed on and not swallowed.
        standard.lastReply(UpdateReply::Skip);
        EXPECT_THAT(replies.received, ElementsAre(UpdateReply::Skip)) << "the standard driver answers the framework";
    }
}

// The counterpart of the row without a window above: the window is hidden again, but the banner
// does not attach, so the driver counts the window condition as met and holds the update.
TEST_F(Controller, aBarThatDoesNotAttachNeedsNoWindow)
{
    window->hide();
    banner.setAttachesToWindows(false);
    driver.updateFound(foundItem(), background, replies.callback());
    EXPECT_TRUE(driver.isHolding());
    EXPECT_TRUE(standard.calls.isEmpty());
}

TEST_F(Controller, theOfferCarriesTheItemAndItsStage)
{
    ScopedAppIdentity identity;
    UpdateItem item = foundItem(u"1.4.2"_s);
    // makeOffer() is static and needs nothing held. It reads the current version from the
    // application, so the "1.3" expected below is the application's version, while "1.4.2" comes
    // from the item.
    UpdateBanner::Offer offer = UpdateBannerUserDriver::makeOffer(item, background);
    EXPECT_EQ(offer.appName, UpdateBanner::appName());
    EXPECT_EQ(offer.version, u"1.4.2"_s);
    EXPECT_EQ(offer.currentVersion, u"1.3"_s);
    // The paragraph becomes the first line and the list entry a second line with a bullet.
    EXPECT_EQ(offer.notes, u"Faster job list\n• Fixes a crash"_s);
    EXPECT_EQ(offer.stage, UpdateBannerStage::NotDownloaded);

    // With the plain text format the notes keep their words and lose just the spaces at both ends.
    item.itemDescription = u"  Plain notes  "_s;
    item.descriptionFormat = u"plain text"_s;
    offer = UpdateBannerUserDriver::makeOffer(item, {false, UpdateStage::Downloaded});
    EXPECT_EQ(offer.notes, u"Plain notes"_s);
    EXPECT_EQ(offer.stage, UpdateBannerStage::Downloaded);
    offer = UpdateBannerUserDriver::makeOffer(item, {false, UpdateStage::Installing});
    EXPECT_EQ(offer.stage, UpdateBannerStage::Installing);
}

TEST_F(Controller, theOfferLinksTheReleaseNotesBeforeTheFullNotes)
{
    const QUrl notes(u"https://orbex42.com/pellimore/1.4/notes.html"_s);
    const QUrl full(u"https://orbex42.com/pellimore/notes.html"_s);
    struct Case {
        const char *name;
        std::optional<QUrl> releaseNotes;
        std::optional<QUrl> fullReleaseNotes;
        std::optional<QUrl> offered;
    };
    // All four combinations of the two addresses. When both are set, the notes of the release
    // itself must be offered.
    const Case cases[] = {
        {"both", notes, full, notes},
        {"only the full notes", std::nullopt, full, full},
        {"only the notes", notes, std::nullopt, notes},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UpdateItem item = foundItem();
        item.releaseNotesURL = c.releaseNotes;
        item.fullReleaseNotesURL = c.fullReleaseNotes;
        const std::optional<QUrl> offered = UpdateBannerUserDriver::makeOffer(item, background).notesURL;
        EXPECT_EQ(offered, c.offered) << (offered ? offered->toString().toStdString() : "none");
    }
}

// Show Full Window is absent from the table because it gives no reply of its own; the focus test
// further down covers it.
TEST_F(Controller, eachChoiceInTheBarAnswersTheHeldUpdateOnce)
{
    struct Case {
        UpdateBannerChoice choice;
        UpdateReply reply;
        bool keepsFrame;
    };
    // Install comes first on purpose: it leaves an install frame, so the Later row proves that the
    // frame is forgotten and not merely never set.
    const Case cases[] = {
        {UpdateBannerChoice::Install, UpdateReply::Install, true},
        {UpdateBannerChoice::Later, UpdateReply::Dismiss, false},
        {UpdateBannerChoice::Skip, UpdateReply::Skip, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.choice));
        replies.received.clear();
        driver.updateFound(foundItem(), background, replies.callback());
        banner.choose(c.choice);
        EXPECT_THAT(replies.received, ElementsAre(c.reply));
        EXPECT_FALSE(driver.isHolding());
        EXPECT_FALSE(banner.offer().has_value());
        EXPECT_EQ(test.badge.label(), std::nullopt);
        if (c.keepsFrame)
            EXPECT_EQ(driver.installFrame(), QRectF(window->frameGeometry()));
        else
            EXPECT_EQ(driver.installFrame(), std::nullopt);

        // Tries both ways in again. The driver holds nothing and the banner has no handler, so the
        // count stays at the one reply from this round.
        driver.handle(c.choice);
        banner.choose(c.choice);
        EXPECT_EQ(replies.received.size(), 1) << "nothing is held any more";
    }
    // Checked after all three rounds: no choice answered from the bar involves the standard
    // driver.
    EXPECT_TRUE(standard.calls.isEmpty());
}

TEST_F(Controller, aSecondUpdateReplacesTheHeldOneWhoseReplyIsDropped)
{
    // Separate recorders for the two updates show which reply was called. The choice must reach
    // the second, and the first must stay empty even afterwards.
    FrameworkReplies first;
    driver.updateFound(foundItem(u"1.4"_s), background, first.callback());
    driver.updateFound(foundItem(u"1.5"_s), background, replies.callback());
    EXPECT_EQ(banner.offer()->version, u"1.5"_s);
    banner.choose(UpdateBannerChoice::Later);
    EXPECT_TRUE(first.received.isEmpty());
    EXPECT_THAT(replies.received, ElementsAre(UpdateReply::Dismiss));
}

TEST_F(Controller, focusingTheHeldUpdateMovesItToTheStandardWindow)
{
    driver.updateFound(foundItem(), background, replies.callback());
    // This first round exists to leave an install frame behind. Without it, the check below that
    // focusing forgets the frame would pass without proving anything.
    banner.choose(UpdateBannerChoice::Install);
    ASSERT_TRUE(driver.installFrame().has_value());
    driver.updateFound(foundItem(), background, replies.callback());
    // Drops the Install reply of the first round, so that the last check sees just the answer
    // given through the standard window.
    replies.received.clear();

    driver.focusUpdate();
    EXPECT_FALSE(banner.offer().has_value()) << "the bar is gone";
    EXPECT_FALSE(driver.isHolding());
    EXPECT_EQ(driver.installFrame(), std::nullopt);
    // The order counts: the standard driver must receive the update before it is asked to bring it
    // into focus. The missing "user" shows that the background state was kept.
    EXPECT_THAT(standard.calls, ElementsAre(u"updateFound 1.4"_s, u"focusUpdate"_s));
    EXPECT_EQ(standard.lastItem, foundItem());
    EXPECT_EQ(standard.lastState, background);
    standard.lastReply(UpdateReply::Install);
    EXPECT_THAT(replies.received, ElementsAre(UpdateReply::Install)) << "the standard window answers the framework";
}

TEST_F(Controller, aStandardDriverWithoutFocusIsNotAskedToFocus)
{
    standard.focusable = false;
    // Nothing is held yet, so this tries the direct path to the standard driver, which cannot
    // focus and is left alone.
    driver.focusUpdate();
    driver.updateFound(foundItem(), background, replies.callback());
    // Now an update is held, so it moves to the standard driver, but the focus step after it is
    // skipped. Of the two focus calls, one recorded entry remains.
    driver.focusUpdate();
    EXPECT_THAT(standard.calls, ElementsAre(u"updateFound 1.4"_s));
}

TEST_F(Controller, dismissalRemovesTheBarAndItsBadgeWithoutAnswering)
{
    driver.updateFound(foundItem(), background, replies.callback());
    ASSERT_EQ(test.badge.label(), u"1"_s);
    driver.dismissInstallation();
    EXPECT_FALSE(banner.offer().has_value());
    EXPECT_FALSE(banner.handler());
    // The host must stop watching as well as lose its window; if it kept watching, a window
    // activated later could concern a bar that has ended.
    EXPECT_FALSE(banner.host().isObserving());
    EXPECT_EQ(banner.host().window(), nullptr);
    EXPECT_EQ(test.badge.label(), std::nullopt);
    EXPECT_FALSE(driver.isHolding());
    EXPECT_THAT(standard.calls, ElementsAre(u"dismissInstallation"_s));
    // A late button press after the dismissal: the banner has no handler and the driver holds
    // nothing.
    banner.choose(UpdateBannerChoice::Install);
    EXPECT_TRUE(replies.received.isEmpty()) << "the held reply is never called";
}

TEST_F(Controller, aDismissalLeavesABadgeSomethingElseSet)
{
    // Set directly on the badge and not by the banner, so the banner does not own it. No update is
    // held, so this goes through the clearing step that runs on every dismissal.
    test.badge.setLabel(u"3"_s);
    driver.dismissInstallation();
    EXPECT_EQ(test.badge.label(), u"3"_s);
}

TEST(UpdateBannerUserDriver, aChoiceAfterTheDriverIsGoneDoesNothing)
{
    TestBanner test;
    // With attaching off the bar needs no window, so the update is held without one being created.
    test.banner.setAttachesToWindows(false);
    FrameworkReplies replies;
    auto driver = std::make_unique<UpdateBannerUserDriver>(std::make_unique<RecordingDriver>(), test.banner);
    driver->updateFound(foundItem(), background, replies.callback());
    // Destroys the held reply uncalled. The banner lives on with the function the driver gave it,
    // which is the situation under test.
    driver.reset();
    test.banner.choose(UpdateBannerChoice::Install);
    EXPECT_TRUE(replies.received.isEmpty());
}

// Every operation of the driver interface, as the framework would call it during an installation
// chosen in the bar: what reaches the standard driver, and whether the framework's windows are then
// centred over the bar's window.
TEST_F(Controller, everyOperationIsForwardedAndProgressWindowsAreCentred)
{
    // Counts the answers of all three callback kinds. The setup in the loop uses the fixture's
    // recorder instead, so choosing Install there does not add to it.
    int answers = 0;
    const UpdateCallback callback = [&answers] { ++answers; };
    const UpdateReplyCallback reply = [&answers](UpdateReply) { ++answers; };
    struct Operation {
        const char *name;
        std::function<void(UpdateUserDriver &)> call;
        QString forwarded;
        bool centres = false;
        bool answersThrough = false; ///< a callback is passed through to the standard driver
    };
    const Operation operations[] = {
        {"1 update found", [&](UpdateUserDriver &d) { d.updateFound(foundItem(), userAsked, reply); }, u"updateFound 1.4 user"_s, false, true},
        {"2 focus", [](UpdateUserDriver &d) { d.focusUpdate(); }, u"focusUpdate"_s},
        {"3 dismiss", [](UpdateUserDriver &d) { d.dismissInstallation(); }, u"dismissInstallation"_s},
        {"4 permission", [&](UpdateUserDriver &d) { d.permissionRequest({u"Pellimore"_s}, [&answers](bool) { ++answers; }); }, u"permissionRequest Pellimore"_s, false, true},
        {"5 check started", [&](UpdateUserDriver &d) { d.userCheckStarted(callback); }, u"userCheckStarted"_s, false, true},
        {"6 notes", [](UpdateUserDriver &d) { d.releaseNotesDownloaded("<p>Notes</p>"); }, u"releaseNotesDownloaded <p>Notes</p>"_s},
        {"7 notes failed", [](UpdateUserDriver &d) { d.releaseNotesFailed(u"gone"_s); }, u"releaseNotesFailed gone"_s},
        {"8 no update", [&](UpdateUserDriver &d) { d.noUpdateFound(u"newest"_s, callback); }, u"noUpdateFound newest"_s, false, true},
        {"9 error", [&](UpdateUserDriver &d) { d.updaterError(u"broken"_s, callback); }, u"updaterError broken"_s, false, true},
        {"9b no feed", [&](UpdateUserDriver &d) { d.noUpdateFeed(u"no feed"_s, callback); }, u"noUpdateFeed no feed"_s, false, true},
        {"10 download started", [&](UpdateUserDriver &d) { d.downloadStarted(callback); }, u"downloadStarted"_s, true, true},
        {"11 expected length", [](UpdateUserDriver &d) { d.expectedDownloadLength(5000000000ULL); }, u"expectedDownloadLength 5000000000"_s},
        {"12 data received", [](UpdateUserDriver &d) { d.downloadDataReceived(4096); }, u"downloadDataReceived 4096"_s},
        {"13 extraction started", [](UpdateUserDriver &d) { d.extractionStarted(); }, u"extractionStarted"_s, true},
        {"14 extraction progress", [](UpdateUserDriver &d) { d.extractionProgress(0.5); }, u"extractionProgress 0.5"_s},
        {"15 ready to install", [&](UpdateUserDriver &d) { d.readyToInstall(reply); }, u"readyToInstall"_s, true, true},
        {"16 installing", [&](UpdateUserDriver &d) { d.installing(false, callback); }, u"installing 0"_s, false, true},
        {"17 installed", [&](UpdateUserDriver &d) { d.installedAndRelaunched(true, callback); }, u"installedAndRelaunched 1"_s, false, true},
    };
    // Seventeen numbered rows and "9b". A row lost or added by mistake stops the build.
    static_assert(std::size(operations) == 18);

    // Stands in for a progress window of the framework. The property marks it as one of the
    // updater's windows, which is how the host finds it.
    QDialog progress;
    progress.setProperty(UpdateBannerHost::bundleIdentifierProperty,
                         QString::fromLatin1(UpdateBannerHost::updaterBundleIdentifier));
    // Small enough that its centre is far from the main window's. Leaving window frames aside, at
    // (0, 0) its centre is (149, 59), while the main window's is (549, 399), so a centred dialog
    // cannot be mistaken for one left in place.
    progress.resize(300, 120);
    progress.show();
    for (const Operation &operation : operations) {
        SCOPED_TRACE(operation.name);
        // The user chose Install in the bar on the main window.
        driver.updateFound(foundItem(), background, replies.callback());
        // Repeated for each row because the dismiss row forgets the install frame. It also leaves
        // nothing held, so the focus row reaches the standard driver directly.
        banner.choose(UpdateBannerChoice::Install);
        ASSERT_EQ(driver.installFrame(), QRectF(window->frameGeometry()));
        progress.move(0, 0);
        standard.calls.clear();
        // Callbacks left from the previous row would otherwise be called below and counted for an
        // operation that passed none on.
        standard.lastReply = nullptr;
        standard.lastCallback = nullptr;
        standard.lastPermission = nullptr;
        answers = 0;

        operation.call(driver);
        // Exactly one entry with its arguments, so a call that is doubled, changed or sent to
        // another operation fails.
        EXPECT_THAT(standard.calls, ElementsAre(operation.forwarded));
        if (operation.centres)
            EXPECT_EQ(progress.frameGeometry().center(), window->frameGeometry().center());
        else
            EXPECT_EQ(progress.pos(), QPoint(0, 0));
        // An operation hands over one kind of callback, so one of these three is set. A count of 1
        // shows that it is the caller's own and runs once.
        if (operation.answersThrough) {
            if (standard.lastReply)
                standard.lastReply(UpdateReply::Install);
            if (standard.lastCallback)
                standard.lastCallback();
            if (standard.lastPermission)
                standard.lastPermission(true);
            EXPECT_EQ(answers, 1);
        }
    }
    // The last row was the installed step, so the frame survives even the end of an installation.
    EXPECT_EQ(driver.installFrame(), QRectF(window->frameGeometry())) << "only a dismissal forgets the frame";
    driver.dismissInstallation();
    EXPECT_EQ(driver.installFrame(), std::nullopt);
}
