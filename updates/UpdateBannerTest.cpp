/*
 * Follows an offer through UpdateBanner from present to choose, and checks what that does to the
 * handler, the dock badge, the spoken announcement and the remembered window frame. TestBanner
 * supplies a badge and an announcer that the tests can read. The model tests keep the bar off
 * windows, while the frame test opens a real one. The thread through them is that an offer ends
 * once: choose replies to its handler a single time, and a badge that something else set is left
 * alone. The last test checks the accessibility event behind an announcement.
 */
#include "updates/UpdateBanner.h"

#include "updates/UpdateBannerHost.h"
#include "updates/UpdateBannerTestSupport.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <memory>

using namespace Qt::StringLiterals;
using testing::ElementsAre;

namespace {

// Records the replies in the order they come. The handler keeps a pointer to this object, so the
// object must stay where it is and outlive any offer that holds the handler.
struct ChoicesMade {
    QList<UpdateBannerChoice> choices;
    UpdateBanner::Handler handler()
    {
        return [this](UpdateBannerChoice choice) { choices.append(choice); };
    }
};

// Tests of the model alone keep the bar off windows; the host has tests of its own.
struct UpdateBannerModel : testing::Test {
    void SetUp() override { test.banner.setAttachesToWindows(false); }
    TestBanner test;
    // A reference into `test`, so it has to be declared after it.
    UpdateBanner &banner = test.banner;
};

} // namespace

TEST(UpdateBannerOffer, derivedValuesAndEquality)
{
    UpdateBanner::Offer offer = testOffer();
    EXPECT_TRUE(offer.hasNotes());
    EXPECT_EQ(offer.actions().first(), UpdateBannerAction::WhatsNew);
    offer.notes.clear();
    EXPECT_TRUE(offer.hasNotes()) << "an address alone counts as notes";
    // The text is already gone, so this takes away the last source of notes, and What's New leaves
    // the buttons with it.
    offer.notesURL.reset();
    EXPECT_FALSE(offer.hasNotes());
    offer.stage = UpdateBannerStage::Installing;
    EXPECT_THAT(offer.actions(), ElementsAre(UpdateBannerAction::Later, UpdateBannerAction::Install));

    UpdateBanner::Offer same = offer;
    EXPECT_EQ(same, offer) << "two absent addresses are equal";
    same.currentVersion = u""_s;
    EXPECT_NE(same, offer);
}

TEST_F(UpdateBannerModel, presentShowsTheOfferSetsTheBadgeAndAnnounces)
{
    // Has to exist before the offer is presented, or the first change would be missed.
    QSignalSpy changes(&banner, &UpdateBanner::offerChanged);
    ChoicesMade replies;
    banner.present(testOffer(), replies.handler());

    EXPECT_EQ(banner.offer(), testOffer());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(test.badge.label(), u"1"_s);
    EXPECT_TRUE(banner.badgeIsOurs());
    EXPECT_THAT(test.announcer.texts,
                ElementsAre(u"Pellimore 1.4 is available. The update bar is at the top of the window."_s));
    // Presenting must not reply by itself; a reply comes from choose.
    EXPECT_TRUE(replies.choices.isEmpty());

    banner.setOffer(testOffer());
    EXPECT_EQ(changes.count(), 1) << "an equal offer notifies nobody";
}

TEST(UpdateBanner, announcesInSpanish)
{
    TestBanner test(u"es"_s);
    test.banner.setAttachesToWindows(false);
    test.banner.present(testOffer(), nullptr);
    EXPECT_THAT(test.announcer.texts,
                ElementsAre(u"Pellimore 1.4 está disponible. La barra de actualización está en la parte superior de la ventana."_s));
}

TEST_F(UpdateBannerModel, chooseEndsTheOfferAndRepliesExactlyOnce)
{
    // One banner serves all four rounds, so each round also shows that the one before left it
    // ready for another offer.
    for (const UpdateBannerChoice choice : {UpdateBannerChoice::Install, UpdateBannerChoice::Later,
                                            UpdateBannerChoice::Skip, UpdateBannerChoice::ShowFullWindow}) {
        SCOPED_TRACE(int(choice));
        ChoicesMade replies;
        banner.present(testOffer(), replies.handler());
        banner.choose(choice);
        EXPECT_EQ(banner.offer(), std::nullopt);
        EXPECT_FALSE(banner.handler());
        EXPECT_EQ(test.badge.label(), std::nullopt);
        EXPECT_FALSE(banner.badgeIsOurs());
        // The offer has already ended, so this has no handler to reach. A second entry in the
        // replies would mean the handler had been kept.
        banner.choose(UpdateBannerChoice::Later);
        EXPECT_THAT(replies.choices, ElementsAre(choice));
    }
}

TEST_F(UpdateBannerModel, aHandlerThatChoosesAgainIsNotCalledTwice)
{
    // The handler calls choose from within its own call. The banner has to let go of the handler
    // before calling it; otherwise the inner choose would call it again, without end.
    int calls = 0;
    banner.present(testOffer(), [&](UpdateBannerChoice) {
        ++calls;
        banner.choose(UpdateBannerChoice::Skip);
    });
    banner.choose(UpdateBannerChoice::Later);
    EXPECT_EQ(calls, 1);
}

TEST_F(UpdateBannerModel, aSecondOfferReplacesTheFirstWithoutCallingItsHandler)
{
    ChoicesMade first;
    ChoicesMade second;
    banner.present(testOffer(u"1.4"_s), first.handler());
    banner.present(testOffer(u"1.5"_s), second.handler());
    EXPECT_EQ(banner.offer()->version, u"1.5"_s);
    banner.choose(UpdateBannerChoice::Install);
    // The replaced offer gets no reply at all, not even Later.
    EXPECT_TRUE(first.choices.isEmpty());
    EXPECT_THAT(second.choices, ElementsAre(UpdateBannerChoice::Install));
}

TEST_F(UpdateBannerModel, aBadgeSetBySomethingElseStays)
{
    // With "3" showing, badgeToSet gives nothing, so the banner never counts the badge as its own
    // and leaves it when the offer ends.
    test.badge.setLabel(u"3"_s);
    banner.present(testOffer(), nullptr);
    EXPECT_EQ(test.badge.label(), u"3"_s);
    EXPECT_FALSE(banner.badgeIsOurs());
    banner.choose(UpdateBannerChoice::Later);
    EXPECT_EQ(test.badge.label(), u"3"_s);
}

TEST_F(UpdateBannerModel, ourBadgeReplacedMeanwhileStays)
{
    QSignalSpy badgeChanges(&test.badge, &DockBadge::labelChanged);
    banner.present(testOffer(), nullptr);
    EXPECT_EQ(test.badge.label(), u"1"_s);
    test.badge.setLabel(u"2"_s);
    banner.choose(UpdateBannerChoice::Skip);
    EXPECT_EQ(test.badge.label(), u"2"_s);
    EXPECT_FALSE(banner.badgeIsOurs());
    // The two changes are our "1" and the "2" set over it. Clearing the badge at the end would
    // have made a third.
    EXPECT_EQ(badgeChanges.count(), 2);
}

TEST_F(UpdateBannerModel, withoutTheDockBadgeNothingIsSetOrAnnounced)
{
    banner.setUsesDockBadge(false);
    banner.present(testOffer(), nullptr);
    banner.showBadge();
    EXPECT_EQ(test.badge.label(), std::nullopt);
    EXPECT_TRUE(test.announcer.texts.isEmpty());
    // The same text as our badge, but set from outside. Comparing the text alone would remove it,
    // so clearBadge must also know that we didn't set it.
    test.badge.setLabel(u"1"_s);
    banner.clearBadge();
    EXPECT_EQ(test.badge.label(), u"1"_s);
}

TEST_F(UpdateBannerModel, showcasePresentsAHandMadeOffer)
{
    ScopedAppIdentity identity(u"Pellimore"_s, QString());
    banner.showcase(u"2.0"_s, u"Notes"_s);
    UpdateBanner::Offer expected{u"Pellimore"_s, u"2.0"_s, u"1.0"_s, u"Notes"_s, std::nullopt,
                                 UpdateBannerStage::NotDownloaded};
    EXPECT_EQ(banner.offer(), expected);
    banner.choose(UpdateBannerChoice::Install); // the handler does nothing, and must not fail

    // The first offer carried "1.0" as its current version. With an application version set, the
    // next showcase has to carry that one instead.
    QCoreApplication::setApplicationVersion(u"1.3"_s);
    banner.showcase(u"2.0"_s, u""_s);
    expected.currentVersion = u"1.3"_s;
    expected.notes = u""_s;
    EXPECT_EQ(banner.offer(), expected);
}

TEST(UpdateBanner, lastFrameIsTheFrameOfTheWindowThatHeldTheBar)
{
    TestBanner test;
    auto window = std::make_unique<QMainWindow>();
    window->setGeometry(40, 60, 800, 500);
    showAndActivate(window.get());
    test.banner.present(testOffer(), nullptr);
    ASSERT_EQ(test.banner.host().window(), window.get());
    // Read while the bar is still on the window, then compared with what the banner remembers once
    // the offer has ended.
    const QRectF frame = window->frameGeometry();
    test.banner.choose(UpdateBannerChoice::Install);
    EXPECT_EQ(test.banner.lastFrame(), frame);

    // With the bar on no window, the window it would have chosen.
    test.banner.setAttachesToWindows(false);
    // Moved so that the expected frame differs from the one remembered above; a stale value would
    // otherwise pass.
    window->move(100, 120);
    test.banner.present(testOffer(), nullptr);
    test.banner.choose(UpdateBannerChoice::Later);
    EXPECT_EQ(test.banner.lastFrame(), QRectF(window->frameGeometry()));

    // A closed window isn't visible and so can't be chosen. The remembered frame must become empty
    // rather than keep the last one.
    window->close();
    test.banner.present(testOffer(), nullptr);
    test.banner.choose(UpdateBannerChoice::Later);
    EXPECT_EQ(test.banner.lastFrame(), std::nullopt);
}

TEST(UpdateBanner, appNameIsTheDisplayName)
{
    {
        ScopedAppIdentity identity;
        EXPECT_EQ(UpdateBanner::appName(), u"Pellimore"_s);
    }
    // Outside the scoped identity the name depends on how the test program is run, so the check is
    // just that there is one.
    EXPECT_FALSE(UpdateBanner::appName().isEmpty());
}

TEST(Announcer, sendsAnAlertFromAnElementNamedByTheText)
{
    struct Sent {
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;
        QAccessible::Role parentRole;
    };
    QList<Sent> sent;
    // The callback copies plain values out of the event, so the checks below don't depend on the
    // event or its element still existing.
    const auto announcer = Announcer::makeAccessible([&](QAccessibleEvent *event) {
        QAccessibleInterface *element = event->accessibleInterface();
        sent.append({event->type(), element->role(), element->text(QAccessible::Name), element->parent()->role()});
    });
    announcer->announce(u"Pellimore 1.4 is available."_s);
    // A second text shows that the element's name follows each announcement and isn't left over
    // from the first.
    announcer->announce(u"Pellimore 1.5 is available."_s);

    ASSERT_EQ(sent.size(), 2);
    for (const Sent &alert : sent) {
        EXPECT_EQ(alert.type, QAccessible::Alert);
        EXPECT_EQ(alert.role, QAccessible::AlertMessage);
        EXPECT_EQ(alert.parentRole, QAccessible::Application);
    }
    EXPECT_EQ(sent[0].name, u"Pellimore 1.4 is available."_s);
    EXPECT_EQ(sent[1].name, u"Pellimore 1.5 is available."_s);
}
