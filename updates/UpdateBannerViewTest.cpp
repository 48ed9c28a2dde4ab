/*
 * Drives a real bar in a real window with mouse and keyboard and checks texts, replies, the
 * popover and which addresses are opened. The fixture's show() presents an offer through the
 * banner, takes the bar from the banner's host and collects the replies in `choices`. Tests find
 * widgets by object name, so those names are part of what is tested. A test that shows more than
 * one offer calls TearDown() between them, because the window, which holds the bar, has to go
 * before the banner that the bar refers to. UrlCatcher takes web addresses in place of the
 * desktop.
 */
#include "updates/UpdateBannerView.h"

#include "updates/UpdateBannerHost.h"
#include "updates/UpdateBannerTestSupport.h"

#include "DrawnContrast.h"

#include <QAccessible>
#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>

using namespace Qt::StringLiterals;
using testing::ElementsAre;

namespace {

// Stands in for the desktop's opener of web addresses.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    // Handlers are registered also for schemes the bar must refuse, so an address opened by
    // mistake is recorded here instead of being started on the test machine.
    UrlCatcher()
    {
        for (const QString &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlCatcher() override
    {
        // The handlers are global to the application, so they are taken back when the test ends.
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

public slots:
    // Called by name through setUrlHandler(), so it has to stay a slot called "open".
    void open(const QUrl &url) { opened.append(url); }

private:
    // Members are initialised before the constructor's body runs, so the list is ready for the
    // loop there.
    const QStringList schemes{u"http"_s, u"https"_s, u"javascript"_s, u"zentrova"_s, u"ftp"_s};
};

// A main window of the application's default size holding the bar with an offer.
class UpdateBannerViewTest : public testing::Test {
protected:
    // Builds everything afresh: banner, window, offer, bar. It returns once the bar has its final
    // width, since the form of the title depends on that.
    void show(const UpdateBanner::Offer &offer, const QString &language = u"en"_s)
    {
        choices.clear();
        test = std::make_unique<TestBanner>(language);
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QLabel(u"jobs"_s));
        // Wide enough for the longest form of the title beside all four buttons.
        window->resize(1180, 780);
        showAndActivate(window.get());
        // The window is shown and active before the offer arrives, and the host's view is read
        // right afterwards.
        test->banner.present(offer, [this](UpdateBannerChoice choice) { choices.append(choice); });
        bar = test->banner.host().view();
        ASSERT_NE(bar, nullptr);
        // The layout runs in the event loop, so the width is waited for, not read at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->width() == window->width(); }));
    }

    // The search also reaches the open popover, which is a child object of the bar. That is why
    // its buttons have names of their own, such as "installFromNotes" beside "install".
    QPushButton *button(const char *name) const { return bar->findChild<QPushButton *>(QString::fromLatin1(name)); }
    QLabel *label(const char *name) const { return bar->findChild<QLabel *>(QString::fromLatin1(name)); }
    // Returns titles, not object names, in the order listed here, which is also the order on the
    // bar.
    QStringList visibleButtons() const
    {
        QStringList names;
        for (const char *name : {"whatsNew", "skip", "later", "install"}) {
            if (button(name)->isVisible())
                names.append(button(name)->text());
        }
        return names;
    }
    QWidget *popover() const { return bar ? bar->notesPopover() : nullptr; }
    // Use only while the popover is open: popover() is not checked for null. The result is nullptr
    // when no child has that name.
    template <typename T>
    T *inPopover(const char *name) const
    {
        return popover()->findChild<T *>(QString::fromLatin1(name));
    }

    void TearDown() override
    {
        // The window goes first and takes the bar with it, while the banner still exists. Tests
        // also call this themselves and GoogleTest calls it again at the end, when both pointers
        // are already empty.
        window.reset();
        test.reset();
        settle();
    }

    std::unique_ptr<TestBanner> test;
    std::unique_ptr<QMainWindow> window;
    // Becomes null when the bar is deleted, which is how tests see that it has left the window.
    QPointer<UpdateBannerView> bar;
    QList<UpdateBannerChoice> choices;
};

} // namespace

TEST_F(UpdateBannerViewTest, showsTheOfferInEnglishAndSpanish)
{
    struct Case {
        const char *language;
        const char *barName, *sentence, *installed, *whatsNew, *skip, *later, *install;
        const char *whatsNewHint, *skipHint, *laterHint, *installHint;
    };
    const Case cases[] = {
        {"en", "Update available", "Pellimore 1.4 is available", "You have version 1.3.", "What’s New",
         "Skip This Version", "Later", "Install", "Shows what changed in version 1.4.",
         "Won’t offer version 1.4 again. Later versions still show here.", "Hides this until the next check.",
         "Opens the page where you can get the new Pellimore."},
        {"es", "Actualización disponible", "Pellimore 1.4 está disponible", "Tienes la versión 1.3.", "Novedades",
         "Omitir esta versión", "Más tarde", "Instalar", "Muestra qué cambió en la versión 1.4.",
         "No volverá a ofrecer la versión 1.4. Las versiones posteriores seguirán apareciendo aquí.",
         "Oculta este aviso hasta la próxima comprobación.", "Abre la página donde puedes conseguir el nuevo Pellimore."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        show(testOffer(), QString::fromLatin1(c.language));
        // The expected texts hold accents and curly quotes, so they are decoded as UTF-8.
        const auto text = [](const char *utf8) { return QString::fromUtf8(utf8); };
        EXPECT_EQ(bar->objectName(), u"UpdateBanner"_s);
        EXPECT_EQ(bar->accessibleName(), text(c.barName));
        EXPECT_EQ(label("titleText")->text(), text(c.sentence));
        EXPECT_EQ(label("subtitleText")->text(), text(c.installed));
        EXPECT_TRUE(label("subtitleText")->isVisible()) << "a wide window shows the installed version too";
        // In the wide window the title's accessible name is the two label texts joined by a comma,
        // as one sentence to read out.
        EXPECT_EQ(bar->findChild<QWidget *>(u"title"_s)->accessibleName(),
                  text(c.sentence) + u", "_s + text(c.installed));
        EXPECT_THAT(visibleButtons(), ElementsAre(text(c.whatsNew), text(c.skip), text(c.later), text(c.install)));
        EXPECT_EQ(button("whatsNew")->accessibleDescription(), text(c.whatsNewHint));
        EXPECT_EQ(button("skip")->accessibleDescription(), text(c.skipHint));
        EXPECT_EQ(button("later")->accessibleDescription(), text(c.laterHint));
        EXPECT_EQ(button("install")->accessibleDescription(), text(c.installHint));
        // The help texts are the shortcut glyphs, in every language.
        EXPECT_EQ(button("whatsNew")->toolTip(), u"⌃⌥⌘N"_s);
        EXPECT_EQ(button("skip")->toolTip(), u"⌃⌥⌘S"_s);
        EXPECT_EQ(button("later")->toolTip(), u"⌃⌥⌘L"_s);
        EXPECT_EQ(button("install")->toolTip(), u"⌃⌥⌘I"_s);
        // The symbol is drawn but not read out.
        EXPECT_EQ(label("icon")->property("symbol").toString(), u"arrow.down.circle"_s);
        EXPECT_TRUE(label("icon")->accessibleName().isEmpty());
        // Removes this language's window and banner before the next case builds its own.
        TearDown();
    }
}

TEST_F(UpdateBannerViewTest, assistiveTechnologyReadsTheTitleAsOneElementAndSkipsTheSymbol)
{
    show(testOffer());
    QAccessibleInterface *barElement = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(barElement, nullptr);
    EXPECT_EQ(barElement->text(QAccessible::Name), u"Update available"_s);
    QStringList children;
    for (int i = 0; i < barElement->childCount(); ++i) {
        QAccessibleInterface *child = barElement->child(i);
        ASSERT_NE(child, nullptr);
        // Index and child must lead back to each other, or a screen reader would lose its place.
        EXPECT_EQ(barElement->indexOfChild(child), i);
        children.append(child->object()->objectName());
    }
    // The symbol is still a child widget of the bar; only the accessible interface leaves it out.
    EXPECT_FALSE(children.contains(u"icon"_s)) << children.join(u", "_s).toStdString();
    EXPECT_TRUE(children.contains(u"title"_s));
    EXPECT_TRUE(children.contains(u"install"_s));

    QAccessibleInterface *title = QAccessible::queryAccessibleInterface(bar->findChild<QWidget *>(u"title"_s));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->childCount(), 0) << "its labels are not read one by one";
    EXPECT_EQ(title->text(QAccessible::Name), u"Pellimore 1.4 is available, You have version 1.3."_s);
}

TEST_F(UpdateBannerViewTest, theTitleTakesTheLongestFormThatFits)
{
    show(testOffer());
    // From wide to narrow: the sentence with the installed version, the sentence alone, the version.
    QStringList forms;
    // Tries 42 widths, from 1180 down to 360 in steps of 20.
    for (int width = 1180; width >= 360; width -= 20) {
        window->resize(width, 780);
        // Also shows that the bar lets its window become this narrow: a bar with a minimum width
        // of its own would hold the resize back and the wait would fail.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->width() == width; }));
        QString form = label("titleText")->text();
        if (label("subtitleText")->isVisible())
            form += u" + "_s + label("subtitleText")->text();
        // Records a form only when it differs from the one before. Flickering back to an earlier
        // form would therefore add an entry and fail the comparison at the end.
        if (forms.isEmpty() || forms.last() != form)
            forms.append(form);
        EXPECT_LE(bar->findChild<QWidget *>(u"title"_s)->geometry().right(), button("whatsNew")->x())
            << "the title never runs under the buttons at width " << width;
    }
    // Exactly three entries: each form appears for one unbroken range of widths, longest first.
    EXPECT_THAT(forms, ElementsAre(u"Pellimore 1.4 is available + You have version 1.3."_s,
                                   u"Pellimore 1.4 is available"_s, u"Version 1.4"_s));
}

TEST_F(UpdateBannerViewTest, eachButtonRepliesOnceAndTheBarLeaves)
{
    struct Case {
        const char *button;
        UpdateBannerChoice choice;
    };
    const Case cases[] = {
        {"skip", UpdateBannerChoice::Skip},
        {"later", UpdateBannerChoice::Later},
        {"install", UpdateBannerChoice::Install},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        show(testOffer());
        QPushButton *pressed = button(c.button);
        QTest::mouseClick(pressed, Qt::LeftButton);
        EXPECT_THAT(choices, ElementsAre(c.choice));
        // The offer is gone as soon as the click returns, but the bar's deletion is deferred, so
        // its removal is checked only after settle().
        EXPECT_EQ(test->banner.offer(), std::nullopt);
        settle();
        EXPECT_TRUE(bar.isNull()) << "the bar is taken off the window";
        EXPECT_EQ(test->badge.label(), std::nullopt);
        // Checked again after the deferred work, so that taking the bar down cannot have sent a
        // second reply.
        EXPECT_THAT(choices, ElementsAre(c.choice));
        TearDown();
    }
}

TEST_F(UpdateBannerViewTest, shortcutsWorkWhileTheWindowIsKey)
{
    struct Case {
        Qt::Key key;
        UpdateBannerChoice choice;
    };
    for (const Case &c : {Case{Qt::Key_S, UpdateBannerChoice::Skip}, Case{Qt::Key_L, UpdateBannerChoice::Later},
                          Case{Qt::Key_I, UpdateBannerChoice::Install}}) {
        SCOPED_TRACE(c.key);
        show(testOffer());
        // Control, Option and Command, as Qt names them on the Mac.
        QTest::keyClick(window.get(), c.key, Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier);
        EXPECT_THAT(choices, ElementsAre(c.choice));
        TearDown();
    }

    // What's New is tested apart from the loop because it opens the popover and gives no reply.
    show(testOffer());
    QTest::keyClick(window.get(), Qt::Key_N, Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier);
    EXPECT_TRUE(bar->showsNotes());
    EXPECT_TRUE(choices.isEmpty());
    EXPECT_EQ(bar->findChild<QAction *>(u"laterAction"_s)->shortcut(),
              QKeySequence(Qt::META | Qt::ALT | Qt::CTRL | Qt::Key_L));
}

TEST_F(UpdateBannerViewTest, whatsNewNeedsNotesOrAnAddress)
{
    UpdateBanner::Offer offer = testOffer();
    offer.notes.clear();
    offer.notesURL.reset();
    show(offer);
    EXPECT_THAT(visibleButtons(), ElementsAre(u"Skip This Version"_s, u"Later"_s, u"Install"_s));
    // The button is hidden, and its action has to be off too or the shortcut would still work.
    EXPECT_FALSE(bar->findChild<QAction *>(u"whatsNewAction"_s)->isEnabled());
}

TEST_F(UpdateBannerViewTest, withOnlyAnAddressWhatsNewOpensItInTheBrowser)
{
    // Made before the click, so the address goes to the catcher and no browser starts.
    UrlCatcher browser;
    UpdateBanner::Offer offer = testOffer();
    // Empty notes with an address left in place is the case in which the popover is passed over.
    offer.notes.clear();
    show(offer);
    QTest::mouseClick(button("whatsNew"), Qt::LeftButton);
    EXPECT_THAT(browser.opened, ElementsAre(QUrl(u"https://updates.example/pellimore/1.4.html"_s)));
    EXPECT_FALSE(bar->showsNotes());
    EXPECT_TRUE(choices.isEmpty());
}

TEST_F(UpdateBannerViewTest, thePopoverShowsTheNotesEscapeClosesReturnInstalls)
{
    UrlCatcher browser;
    show(testOffer());
    QTest::mouseClick(button("whatsNew"), Qt::LeftButton);
    ASSERT_TRUE(bar->showsNotes());
    EXPECT_EQ(popover()->objectName(), u"UpdateBannerNotes"_s);
    EXPECT_EQ(popover()->width(), 380);
    // Compared in screen coordinates, since the popover is a window of its own.
    EXPECT_GE(popover()->y(), button("whatsNew")->mapToGlobal(QPoint(0, button("whatsNew")->height())).y())
        << "below its button";
    EXPECT_EQ(inPopover<QLabel>("notesHeading")->text(), u"What’s New in Pellimore 1.4"_s);
    EXPECT_EQ(inPopover<QLabel>("notesText")->text(), testOffer().notes);
    EXPECT_EQ(inPopover<QPushButton>("closeNotes")->text(), u"Close"_s);
    EXPECT_EQ(inPopover<QPushButton>("installFromNotes")->text(), u"Install"_s);

    // Open Release Notes opens the address and leaves the popover open.
    QTest::mouseClick(inPopover<QPushButton>("openReleaseNotes"), Qt::LeftButton);
    EXPECT_THAT(browser.opened, ElementsAre(QUrl(u"https://updates.example/pellimore/1.4.html"_s)));
    EXPECT_TRUE(bar->showsNotes());

    // Keys go to the popover itself, whose own actions handle Escape and Return.
    QTest::keyClick(popover(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->showsNotes(); }));
    EXPECT_TRUE(choices.isEmpty());

    // The first popover has closed, so this press builds a second one from the same offer.
    QTest::mouseClick(button("whatsNew"), Qt::LeftButton);
    ASSERT_TRUE(bar->showsNotes());
    QTest::keyClick(popover(), Qt::Key_Return);
    EXPECT_THAT(choices, ElementsAre(UpdateBannerChoice::Install));
    settle();
    // Installing from the notes ends the offer, so the bar goes together with the popover.
    EXPECT_TRUE(bar.isNull());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Install, on the bar and in the notes' popover, and the installed version beside the title
// read as drawn.
TEST_F(UpdateBannerViewTest, installsTitleAndTheInstalledVersionReadAsDrawn)
{
    show(testOffer());
    QLabel *version = bar->findChild<QLabel *>(u"subtitleText"_s);
    ASSERT_NE(version, nullptr);
    ASSERT_TRUE(version->isVisible());
    const DrawnContrast::Reading versionReading = DrawnContrast::ofWidget(version);
    // Makes sure that enough text was found in the drawing before its ratio is judged.
    EXPECT_GT(versionReading.textPixels, 20) << versionReading;
    EXPECT_GE(versionReading.ratio, 4.5) << versionReading;

    QTest::mouseClick(button("whatsNew"), Qt::LeftButton);
    ASSERT_TRUE(bar->showsNotes());
    // Filled after the popover has opened, because inPopover() needs one.
    const struct {
        const char *name;
        QPushButton *button;
    } cases[] = {{"on the bar", button("install")}, {"in the popover", inPopover<QPushButton>("installFromNotes")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        // A disabled button would be drawn in other colours, so the reading counts only for an
        // enabled one.
        ASSERT_TRUE(c.button->isVisible() && c.button->isEnabled());
        const DrawnContrast::Reading reading = DrawnContrast::ofButton(c.button);
        EXPECT_GT(reading.textPixels, 20) << reading;
        EXPECT_GE(reading.ratio, 4.5) << reading;
    }
}

TEST_F(UpdateBannerViewTest, whileInstallingTheBarOffersRestartWithoutSkip)
{
    UpdateBanner::Offer offer = testOffer();
    offer.stage = UpdateBannerStage::Installing;
    // Without an address the popover must leave out its link, which is checked below; the notes
    // alone keep What's New on the bar.
    offer.notesURL.reset();
    show(offer);
    EXPECT_THAT(visibleButtons(), ElementsAre(u"What’s New"_s, u"Later"_s, u"Restart to Update"_s));
    // The key that skips in the earlier test must do nothing at this stage.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier);
    EXPECT_TRUE(choices.isEmpty()) << "the hidden Skip has no shortcut either";

    QTest::mouseClick(button("whatsNew"), Qt::LeftButton);
    ASSERT_TRUE(bar->showsNotes());
    EXPECT_EQ(inPopover<QPushButton>("openReleaseNotes"), nullptr) << "no address, no link";
    EXPECT_EQ(inPopover<QPushButton>("installFromNotes")->text(), u"Restart to Update"_s);
    QTest::mouseClick(inPopover<QPushButton>("closeNotes"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->showsNotes(); }));
    // Opening and closing the notes is no answer, so the offer stands.
    EXPECT_TRUE(choices.isEmpty());
}

TEST_F(UpdateBannerViewTest, longNotesScrollAfter320Points)
{
    UpdateBanner::Offer offer = testOffer();
    QStringList lines;
    // Sixty lines are far taller than 320 pixels, so the height is capped and the scroll bar gets
    // a range.
    for (int line = 1; line <= 60; ++line)
        lines.append(u"\u2022 Change number %1 in this release"_s.arg(line));
    offer.notes = lines.join(u'\n');
    show(offer);
    QTest::mouseClick(button("whatsNew"), Qt::LeftButton);
    auto *scroll = inPopover<QScrollArea>("notesScroll");
    EXPECT_EQ(scroll->height(), 320);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);

    // A short text takes only its own height.
    TearDown();
    show(testOffer());
    QTest::mouseClick(button("whatsNew"), Qt::LeftButton);
    // The standard offer has two lines of notes, well below the cap.
    EXPECT_LT(inPopover<QScrollArea>("notesScroll")->height(), 100);
}

TEST_F(UpdateBannerViewTest, releaseNotesShowAsPlainText)
{
    UpdateBanner::Offer offer = testOffer();
    const QString html = u"<p>Fixes</p><script>alert('x')</script><p><img src=\"https://e.test/a.png\">"
                         u"Read <a href=\"javascript:steal()\">more</a> &amp; <b>enjoy</b></p>"_s;
    // The first part is converted from HTML: the script and image vanish, the link keeps only its
    // word, and &amp; becomes &. The second part is added after the conversion, so its tags reach
    // the label as they are and must show as typed.
    offer.notes = UpdateBannerLogic::notesText(html, u"html"_s) + u"\nLiteral <b>tags</b> & <img src=x> stay text"_s;
    show(offer);
    QTest::mouseClick(button("whatsNew"), Qt::LeftButton);
    auto *notes = inPopover<QLabel>("notesText");
    // Checking the text alone would not do: a label set to detect markup returns the same string
    // but draws the tags as formatting.
    EXPECT_EQ(notes->textFormat(), Qt::PlainText);
    EXPECT_EQ(notes->text(), u"Fixes\nRead more & enjoy\nLiteral <b>tags</b> & <img src=x> stay text"_s);
    EXPECT_FALSE(notes->openExternalLinks());
    EXPECT_TRUE(notes->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(inPopover<QLabel>("notesHeading")->textFormat(), Qt::PlainText);
    EXPECT_EQ(label("titleText")->textFormat(), Qt::PlainText);
}

// Needs no window or offer, because openNotesAddress() is static.
TEST(UpdateBannerViewAddress, onlyWebAddressesAreOpened)
{
    UrlCatcher browser;
    struct Case {
        const char *address;
        bool opened;
    };
    // The upper-case HTTP shows that the scheme is compared without regard to case.
    const Case cases[] = {
        {"https://updates.example/notes.html", true},
        {"HTTP://updates.example/notes.html", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"zentrova://open", false},
        {"ftp://updates.example/notes.txt", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        // One catcher serves all cases, so each starts from an empty list.
        browser.opened.clear();
        EXPECT_EQ(UpdateBannerView::openNotesAddress(QUrl(QString::fromLatin1(c.address))), c.opened);
        // The returned value and what was really handed on must agree.
        EXPECT_EQ(browser.opened.size(), c.opened ? 1 : 0);
    }
}

#include "UpdateBannerViewTest.moc"
