/*
 * Drives the describe box through real key presses and named actions, then checks what it shows
 * and which When values it writes. The fixture builds a fresh app model, describer and exposed
 * window for each test, over fake services with a settable model and clock. A typical test types a
 * sentence, lets the event loop run until the describer is idle, then finds labels and actions by
 * object name. Sentences the rules can read need no model; rival times such as "at 9 or at 10" go
 * to the fake model, whose delay decides whether a reading finishes or stays in flight. Other
 * tests set a proposal directly on the describer, which the box follows through its signals.
 */
#include "Zentrova/editor/DescribeScheduleBox.h"

#include "ondevice_model/FakeModel.h"
#include "Zentrova/editor/ScheduleDescriber.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/Tints.h"

#include "Screenshot.h"
#include "DrawnContrast.h"

#include <QAction>
#include <QDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Kind = Trigger::Kind;

namespace {

// An upper limit, not a pause: the waits poll and return as soon as their condition holds, so only
// a failing test spends the full ten seconds.
constexpr int kWaitMs = 10'000;

// The model's reply when asked to choose between rival times: a JSON object with the single field
// "time". For instance, pick("10") is what turns "at 9 or at 10" into "Every day at 10:00 AM".
QString pick(const char *time)
{
    return FakeModel::json(QJsonObject{{u"time"_s, QString::fromUtf8(time)}});
}

// A model that answers `reply` to every request after `delay` (cut short by cancellation).
std::shared_ptr<FakeModel> modelAnswering(QString reply, std::optional<std::chrono::milliseconds> delay = {})
{
    return std::make_shared<FakeModel>(std::move(reply), delay);
}

// The describe box of a new task's editor, in a window of the editor's width, over fake services
// whose model is usable; the box mirrors the editor's default When values.
class BoxFixture : public testing::Test
{
protected:
    // Fills in the fakes before the app model is built from them. Tests later replace fakes.model
    // without rebuilding anything and count on the next proposal reaching the new one.
    void SetUp() override
    {
        fakes.ai = AIAvailability::available();
        fakes.model = modelAnswering(pick("10"));
        model = std::make_unique<AppModel>(fakes.services());
        describer = std::make_unique<ScheduleDescriber>(model->services());
        makeBox(/*isEdit=*/false);
    }

    // Builds the window and box anew over the same describer, so a test can call it again to
    // switch between the new-task and edit forms. Assigning the new window deletes the previous
    // one together with its box, and `box` then points to the new one.
    void makeBox(bool isEdit)
    {
        window = std::make_unique<QWidget>();
        // Only the width matters here. The layout raises the height of 10 to the minimum its
        // contents need, and the stretch below keeps the box at the top.
        window->resize(600, 10);
        auto *layout = new QVBoxLayout(window.get());
        box = new DescribeScheduleBox(*model, *describer, isEdit, window.get());
        layout->addWidget(box);
        layout->addStretch(1);
        // Every value comes from a fixed date or the fake clock, so comparisons with `defaults` do
        // not depend on the day or time zone of the machine.
        defaults.time = QDateTime(QDate(2024, 5, 6), QTime(9, 0), QTimeZone::utc());
        defaults.onceDate = fakes.now.addSecs(3600);
        defaults.hoursFrom = defaults.time;
        defaults.hoursUntil = QDateTime(QDate(2024, 5, 6), QTime(17, 0), QTimeZone::utc());
        // Plays the editor's part by handing in its values. These become the state that Put Back
        // and a reset are expected to restore.
        box->setWhen(defaults);
        window->show();
        // The window has to be on screen because isVisible() is true only when every ancestor is
        // shown too. An ASSERT in a helper leaves only the helper, so the calling test goes on
        // after a failure here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Finds a descendant of the box by object name at any depth, so the object names are part of
    // what these tests rely on. A wrong name or type is reported with the name, but the caller
    // still receives null.
    template <typename T>
    T *child(const char *name) const
    {
        T *found = box->findChild<T *>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char *name) const { return child<QLabel>(name)->text(); }
    // Visibility as the user gets it: a label inside a hidden card counts as not shown, even if it
    // was never hidden itself.
    bool shows(const char *name) const { return child<QWidget>(name)->isVisible(); }

    // Types the sentence as a user would (replacing what is there) and presses Return.
    void typeAndPropose(const QString &sentence)
    {
        QLineEdit *field = child<QLineEdit>("describeSentence");
        // Select all, so the typed text replaces the old sentence. Qt maps ControlModifier to the
        // Command key on macOS.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, sentence);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Runs the event loop until the describer has finished, which lets a model's answer arrive.
    // Don't use it with the one-hour models: it would time out.
    void waitUntilIdle()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !describer->busy(); }, kWaitMs));
    }

    // The order of these members matters. They are destroyed from the bottom up, so the window
    // takes the box with it before the describer and app model it refers to, and the fakes go
    // last.
    FakeServices fakes;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ScheduleDescriber> describer;
    std::unique_ptr<QWidget> window;
    DescribeScheduleBox *box = nullptr;
    WhenFields defaults;
};

} // namespace

TEST_F(BoxFixture, startsWithTheSentenceRowOnly)
{
    EXPECT_EQ(child<QLineEdit>("describeSentence")->placeholderText(), u"Describe it, like “every weekday at 7:30”"_s);
    EXPECT_EQ(child<QLineEdit>("describeSentence")->accessibleName(), u"Describe it"_s);
    EXPECT_EQ(child<QLineEdit>("describeSentence")->toolTip(),
              u"Apple Intelligence turns your sentence into a schedule for you to check, on your Mac. Only the "
              u"sentence is used."_s);
    EXPECT_EQ(Symbols::name(child<QLabel>("describeSymbol")), u"apple.intelligence"_s);
    EXPECT_EQ(child<QAction>("propose")->text(), u"Propose"_s);
    EXPECT_FALSE(shows("describeBusy"));
    EXPECT_FALSE(shows("proposalCard"));
    EXPECT_FALSE(shows("describeProblem"));
    EXPECT_FALSE(shows("putBackBanner"));
}

TEST_F(BoxFixture, proposeIsOfferedForASentenceAndNotWhileAReadingRuns)
{
    QAction *propose = child<QAction>("propose");
    QLineEdit *field = child<QLineEdit>("describeSentence");
    EXPECT_FALSE(propose->isEnabled());

    field->insert(u"  \t "_s);  // pasted: a typed tab would move the focus
    // The describer takes the text exactly as entered. Blank text is judged when deciding whether
    // Propose is enabled, not by trimming the field.
    EXPECT_EQ(describer->text(), u"  \t "_s);
    EXPECT_FALSE(propose->isEnabled());
    field->insert(u"\u00A0\u3000"_s);  // every kind of space counts
    EXPECT_FALSE(propose->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(describer->busy());

    // Empty only once line breaks go too: the button is on, but proposing does nothing.
    describer->setText(u" \n "_s);
    // Checked before triggering because a disabled action ignores trigger(). With the action on,
    // the idle describer below shows that proposing itself turned the text away.
    EXPECT_TRUE(propose->isEnabled());
    propose->trigger();
    EXPECT_FALSE(describer->busy());

    // An hour's delay keeps the reading in flight for the whole test, so only cancel() can end it.
    const auto slow = modelAnswering(pick("10"), /*delay=*/1h);
    fakes.model = slow;
    typeAndPropose(u"at 9 or at 10"_s);
    EXPECT_TRUE(describer->busy());
    EXPECT_FALSE(propose->isEnabled());
    EXPECT_TRUE(shows("describeBusy"));
    // The describer is busy before the request reaches the model. Waiting for the request makes
    // the cancel below hit a call that is really running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow->requests().size() == 1; }, kWaitMs));
    describer->cancel();
    EXPECT_TRUE(propose->isEnabled());
    EXPECT_FALSE(shows("describeBusy"));
}

TEST_F(BoxFixture, theCardShowsTheProposalReadByTheRules)
{
    typeAndPropose(u"every weekday at 7:30"_s);
    waitUntilIdle();
    ASSERT_TRUE(shows("proposalCard"));
    EXPECT_EQ(text("proposalSummary"), u"Proposed: Every weekday at 7:30 AM"_s);
    EXPECT_FALSE(shows("proposalMissing"));
    // The default date, May 6, 2024, is a Monday. A list that starts on Tuesday means the fake
    // clock already stands past Monday's 7:30, and the locale writes the times in American
    // English.
    EXPECT_EQ(text("proposalNextRuns"), u"Next runs: Tue, May 7, 7:30 AM · Wed, May 8, 7:30 AM · Thu, May 9, 7:30 AM"_s);
    const QList<QWidget *> notes = box->findChildren<QWidget *>(u"proposalNote"_s);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.first()->findChild<QLabel *>(u"proposalNoteText"_s)->text(),
              u"“7:30” doesn’t say AM or PM: check the time."_s);
    EXPECT_EQ(Symbols::name(notes.first()->findChildren<QLabel *>().first()), u"exclamationmark.triangle"_s);
    EXPECT_EQ(text("proposalCaption"), u"Read from your sentence."_s);
    EXPECT_EQ(text("proposalFooter"), u"Fills in When below. Nothing is saved until you press Create Task."_s);
    EXPECT_TRUE(child<QAction>("useSchedule")->isEnabled());
    EXPECT_FALSE(shows("describeProblem"));

    // Dismiss hides the card and writes nothing.
    QSignalSpy written(box, &DescribeScheduleBox::whenWritten);
    child<QAction>("dismissProposal")->trigger();
    EXPECT_FALSE(shows("proposalCard"));
    EXPECT_EQ(written.count(), 0);
}

// The card's Use button and its secondary lines read on the card as drawn.
TEST_F(BoxFixture, theCardsButtonAndCaptionsReadAsDrawn)
{
    typeAndPropose(u"every weekday at 7:30"_s);
    waitUntilIdle();
    ASSERT_TRUE(shows("proposalCard"));
    const struct {
        const char *name;
        bool isButton;
    } cases[] = {{"useScheduleButton", true}, {"proposalCaption", false}, {"proposalFooter", false},
                 {"proposalNextRuns", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *widget = child<QWidget>(c.name);
        ASSERT_TRUE(widget && widget->isVisible());
        // The button is measured by its own function because its text sits on the button's fill,
        // while the labels are read against the card.
        const DrawnContrast::Reading reading =
            c.isButton ? DrawnContrast::ofButton(widget) : DrawnContrast::ofWidget(widget);
        // Guards the ratio below: with hardly any text pixels found, for example on a blank
        // rendering, a contrast figure would say nothing about the text.
        EXPECT_GT(reading.textPixels, 20) << reading;
        // The button has one fixed limit, while a label's limit depends on its font.
        EXPECT_GE(reading.ratio, c.isButton ? Tints::textContrast : Tints::requiredContrast(widget->font())) << reading;
    }
}

TEST_F(BoxFixture, aProposalTheModelPickedSaysSoAndShowsNoRunsForAnInterval)
{
    // Two rival times are something the rules leave to the model. The fixture's model answers 10,
    // hence 10:00 AM and the caption that mentions Apple Intelligence.
    typeAndPropose(u"at 9 or at 10"_s);
    waitUntilIdle();
    EXPECT_EQ(text("proposalSummary"), u"Proposed: Every day at 10:00 AM"_s);
    EXPECT_EQ(text("proposalCaption"), u"Read from your sentence with Apple Intelligence."_s);

    // Follows a proposal that did fill the card, so it also shows that the next runs and notes are
    // hidden again when the new proposal has none.
    typeAndPropose(u"every 15 minutes"_s);
    waitUntilIdle();
    EXPECT_EQ(text("proposalSummary"), u"Proposed: Every 15 minutes"_s);
    EXPECT_FALSE(shows("proposalNextRuns"));
    EXPECT_FALSE(shows("proposalNotes"));
}

// Use This Schedule stays available while only the days or the folder are missing. One other
// missing value is enough to block it: the last row lists the days and the minutes, and is
// disabled because of the minutes.
TEST_F(BoxFixture, useThisScheduleWaitsOnlyForTheDaysAndTheFolder)
{
    struct Case {
        QStringList missing;
        bool enabled;
        const char *shown;
    };
    const Case cases[] = {
        {{}, true, nullptr},
        {{u"the days"_s}, true, "Still to set: the days."},
        {{u"the folder"_s}, true, "Still to set: the folder."},
        {{u"the days"_s, u"the folder"_s}, true, "Still to set: the days, the folder."},
        {{u"the time"_s}, false, "Still to set: the time."},
        {{u"the days"_s, u"how many minutes"_s}, false, "Still to set: the days, how many minutes."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.missing.join(u", "_s).toStdString());
        // The kind stays Weekly in every row, even the folder ones, so the missing list alone
        // decides the outcome.
        ScheduleProposal proposal(Kind::Weekly);
        proposal.missing = c.missing;
        // Set directly, without a reading, so the box updates at once and nothing has to be waited
        // for.
        describer->setProposal(proposal);
        EXPECT_EQ(child<QAction>("useSchedule")->isEnabled(), c.enabled);
        EXPECT_EQ(shows("proposalMissing"), c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(text("proposalMissing"), QString::fromUtf8(c.shown));
        }
    }
}

TEST_F(BoxFixture, theFooterNamesTheEditorsSaveButton)
{
    // SetUp made the box of a new task, whose footer names Create Task. The edit form has to be
    // built anew because the box takes isEdit only in its constructor.
    makeBox(/*isEdit=*/true);
    describer->setProposal(ScheduleProposal(Kind::AtLogin));
    EXPECT_EQ(text("proposalFooter"), u"Fills in When below. Nothing is saved until you press Save."_s);
}

TEST_F(BoxFixture, aSentenceWithoutAScheduleShowsTheProblemLine)
{
    typeAndPropose(u"every 3 days"_s);
    waitUntilIdle();
    EXPECT_FALSE(shows("proposalCard"));
    ASSERT_TRUE(shows("describeProblem"));
    EXPECT_EQ(text("describeProblem"),
              u"Pellimore can’t schedule “every few days” (launchd has no such schedule). Describe one it can, or set "
              u"it below."_s);
    EXPECT_EQ(child<QLabel>("describeProblem")->textFormat(), Qt::PlainText);

    // A sentence of markup stays text.
    describer->setProblem(u"<b>bold</b>"_s);
    EXPECT_EQ(child<QLabel>("describeProblem")->textFormat(), Qt::PlainText);
}

TEST_F(BoxFixture, useThisScheduleFillsWhenAndPutBackRestoresIt)
{
    QSignalSpy written(box, &DescribeScheduleBox::whenWritten);
    typeAndPropose(u"every Monday at 9am"_s);
    waitUntilIdle();
    // A copy taken before the trigger, because using the proposal closes the card and the expected
    // values below are still computed from it.
    const ScheduleProposal proposal = *describer->proposal();
    child<QAction>("useSchedule")->trigger();

    ASSERT_EQ(written.count(), 1);
    // takeFirst() also empties the spy, so each later count of 1 means exactly one new write.
    const WhenFields filled = written.takeFirst().first().value<WhenFields>();
    // Applies the proposal to the defaults with the fake clock and UTC, so the box must use the
    // model's clock and time zone rather than the system's to match.
    EXPECT_EQ(filled, defaults.applying(proposal, fakes.now, QTimeZone::utc()));
    EXPECT_EQ(filled.trigger, Kind::Weekly);
    EXPECT_EQ(filled.weekdays, (std::set<qint64>{1}));
    EXPECT_EQ(box->when(), filled);
    EXPECT_FALSE(shows("proposalCard"));
    ASSERT_TRUE(shows("putBackBanner"));
    EXPECT_EQ(text("putBackText"), u"Filled in from your description."_s);
    EXPECT_EQ(child<QAction>("putBack")->toolTip(), u"The When fields as they were before"_s);

    // The editor hands its values back on every change.
    WhenFields edited = filled;
    // A second weekday is a real change to the schedule, so the banner switches to its other text.
    edited.weekdays.insert(3);
    box->setWhen(edited);
    EXPECT_EQ(text("putBackText"), u"You changed the schedule after filling it in."_s);
    WhenFields sameMinute = filled;
    // Another date and 20 more seconds, but the same hour and minute: 9:00:00 becomes 9:00:20 two
    // days later. That does not count as an edit, so the banner returns to its first text.
    sameMinute.time = sameMinute.time.addDays(2).addSecs(20);
    box->setWhen(sameMinute);
    EXPECT_EQ(text("putBackText"), u"Filled in from your description."_s);

    // The banner stays while a later reading runs.
    fakes.model = modelAnswering(pick("10"), /*delay=*/1h);
    typeAndPropose(u"at 9 or at 10"_s);
    EXPECT_TRUE(shows("putBackBanner"));
    describer->cancel();

    child<QAction>("putBack")->trigger();
    // Still one write: neither the setWhen() calls nor the cancelled reading emitted whenWritten,
    // only Put Back did.
    ASSERT_EQ(written.count(), 1);
    // Put Back restores the values from before the apply, not the ones the editor handed in last.
    EXPECT_EQ(written.takeFirst().first().value<WhenFields>(), defaults);
    EXPECT_FALSE(shows("putBackBanner"));
}

// Losing the model ends a running reading, clears the card and banner, and writes When exactly
// once. An untouched apply goes back to the defaults; an edited one keeps the user's values, and
// the write then carries them unchanged.
TEST_F(BoxFixture, losingTheModelResetsTheBoxAndPutsBackAnUntouchedApply)
{
    struct Case {
        const char *name;
        bool editAfterApply;
        std::function<void(AppModel &)> lose;
    };
    const Case cases[] = {
        {"setting switched off, untouched", false, [](AppModel &m) { m.setDescribeAI(false); }},
        {"model no longer available, edited", true,
         [](AppModel &m) { m.setAiStatus(AIAvailability::unavailable(AIUnavailableReason::ModelNotReady)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ends with the setting off and the model unavailable. Both must be on
        // again, or this case would have no change from usable to unusable to react to.
        model->setDescribeAI(true);
        model->setAiStatus(AIAvailability::available());
        box->setWhen(defaults);
        describer->setProposal(ScheduleProposal(Kind::AtLogin));
        child<QAction>("useSchedule")->trigger();
        WhenFields current = box->when();
        if (c.editAfterApply) {
            // Moves the values away from what was applied, which is what makes the apply count as
            // edited.
            current.trigger = Kind::Manual;
            box->setWhen(current);
        }
        // Keeps a reading in flight when the model is lost, so the idle describer afterwards can
        // only come from the reset.
        fakes.model = modelAnswering(pick("10"), /*delay=*/1h);
        typeAndPropose(u"at 9 or at 10"_s);
        ASSERT_TRUE(describer->busy());

        // Created after Use This Schedule has written, so only the reset's own write is counted.
        QSignalSpy written(box, &DescribeScheduleBox::whenWritten);
        c.lose(*model);
        ASSERT_EQ(written.count(), 1);
        EXPECT_EQ(written.first().first().value<WhenFields>(), c.editAfterApply ? current : defaults);
        EXPECT_FALSE(describer->busy());
        EXPECT_FALSE(shows("putBackBanner"));
        EXPECT_FALSE(shows("proposalCard"));
        EXPECT_FALSE(shows("describeBusy"));

        // Only the change from usable to unusable resets.
        model->setDescribeAI(false);
        // The box is already unusable, so another reason for it is no new loss and must not write
        // a second time.
        model->setAiStatus(AIAvailability::unavailable(AIUnavailableReason::AppleIntelligenceOff));
        EXPECT_EQ(written.count(), 1);
    }
}

// A dialog clicks its default button when Return reaches it unhandled, and a line edit normally
// lets the key travel on. The box has to stop it, or proposing would also press Create Task.
TEST_F(BoxFixture, returnInTheSentenceProposesWithoutPressingTheDialogsDefaultButton)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *dialogBox = new DescribeScheduleBox(*model, *describer, false, &dialog);
    auto *save = new QPushButton(u"Create Task"_s, &dialog);
    save->setDefault(true);
    layout->addWidget(dialogBox);
    layout->addWidget(save);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy saved(save, &QPushButton::clicked);

    auto *field = dialogBox->findChild<QLineEdit *>(u"describeSentence"_s);
    field->setFocus();
    QTest::keyClicks(field, u"every 15 minutes"_s);
    QTest::keyClick(field, Qt::Key_Return);
    // Accepts either state because the rules may settle this sentence at once, or the reading may
    // still be running.
    EXPECT_TRUE(describer->busy() || describer->proposal());
    ASSERT_TRUE(QTest::qWaitFor([&] { return describer->proposal().has_value(); }, kWaitMs));
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

// Checks that a reading leaves the GUI thread free and that editing the sentence meanwhile does
// not cancel it.
TEST_F(BoxFixture, theWindowKeepsWorkingWhileTheModelThinks)
{
    fakes.model = modelAnswering(pick("10"), /*delay=*/1h);
    typeAndPropose(u"at 9 or at 10"_s);
    ASSERT_TRUE(describer->busy());

    bool ticked = false;
    // A zero timer fires only when the event loop runs, so a blocked GUI thread would leave
    // `ticked` false.
    QTimer::singleShot(0, box, [&] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, kWaitMs));
    QTest::keyClicks(child<QLineEdit>("describeSentence"), u" please"_s);
    EXPECT_EQ(describer->text(), u"at 9 or at 10 please"_s);
    EXPECT_TRUE(describer->busy());
    describer->cancel();
}

// Sends twenty sentences without waiting between them, a mix of ones that become proposals, ones
// that are refused and ones that need the model. Each new sentence must displace the reading
// before it, so that no late answer reaches the box.
TEST_F(BoxFixture, typingTwentySentencesQuicklyLeavesOnlyTheLastResult)
{
    // Rival phrases go to a model that takes a moment; the rest the rules settle at once.
    const auto slowModel = std::make_shared<FakeModel>(AIAvailability::available(), 4096, 20ms, false,
                                                       [](const AIRequest &request) -> AIResult<QString> {
                                                           // Only the last sentence offers 10, so only its
                                                           // request is answered "10". Any other request gets
                                                           // "4", and a stale answer would show up as a
                                                           // different time.
                                                           const bool ten = request.prompt.contains(u"; 10"_s);
                                                           return pick(ten ? "10" : "4");
                                                       });
    fakes.model = slowModel;
    const QStringList sentences{
        u"every weekday at 7:30"_s, u"at 3 or at 4"_s,        u"every 3 days"_s,       u"every 15 minutes"_s,
        u"on February 30"_s,        u"every Monday at 9am"_s, u"at 5 or at 6"_s,       u"water the plants"_s,
        u"when the Mac wakes"_s,    u"every 20 minutes"_s,    u"at 1 or at 2"_s,       u"every Friday at 6pm"_s,
        u"at login"_s,              u"every 45 minutes"_s,    u"at 7 or at 8"_s,       u"every 2 days"_s,
        u"daily at noon"_s,         u"every Sunday at 8am"_s, u"when a folder changes"_s, u"at 9 or at 10"_s,
    };
    ASSERT_EQ(sentences.size(), 20);
    QStringList shownAfterLast;
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        // Recording starts just before the last sentence is typed, so everything shown from then
        // on is kept, including late results of earlier sentences. Signals that merely clear a
        // proposal or problem are skipped.
        if (i == sentences.size() - 1) {
            QObject::connect(describer.get(), &ScheduleDescriber::proposalChanged, box, [&] {
                if (describer->proposal())
                    shownAfterLast.append(describer->proposal()->summary());
            });
            QObject::connect(describer.get(), &ScheduleDescriber::problemChanged, box, [&] {
                if (describer->problem())
                    shownAfterLast.append(*describer->problem());
            });
        }
        typeAndPropose(sentences.at(i));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !describer->busy() && !describer->isReading(); }, kWaitMs));
    // Every answer is now queued for the GUI thread: let them all arrive. None may change the box.
    QCoreApplication::processEvents();

    // Exactly one entry: a stale proposal or problem would add another, even if the right one
    // replaced it afterwards.
    EXPECT_EQ(shownAfterLast, QStringList{u"Every day at 10:00 AM"_s});
    ASSERT_TRUE(describer->proposal());
    // The surviving proposal came from the model, so the slowest path won by being last, not by
    // being first to finish.
    EXPECT_FALSE(describer->proposal()->byRules);
    EXPECT_EQ(describer->problem(), std::nullopt);
    EXPECT_EQ(describer->text(), u"at 9 or at 10"_s);
    EXPECT_FALSE(describer->hasTask());
    EXPECT_FALSE(describer->gate().isBusy());
    EXPECT_EQ(text("proposalSummary"), u"Proposed: Every day at 10:00 AM"_s);
}

// Takes pictures of the main states in turn: busy, proposal, refusal, missing days and Put Back.
// Each step builds on the box the one before it left, so the order matters.
TEST_F(BoxFixture, Shots)
{
    // The width of the editor's When section; the height the box needs at that width.
    const auto fit = [&] {
        // Wrapped lines settle their height once the new width is laid out; twice is enough.
        for (int pass = 0; pass < 2; ++pass) {
            QCoreApplication::processEvents();
            window->resize(600, window->heightForWidth(600));
        }
    };
    // Keeps the fixture's undelayed model so that it can be put back after the busy picture. The
    // name hides the fixture's app model within this test.
    const auto model = fakes.model;
    fakes.model = modelAnswering(pick("10"), /*delay=*/1h);
    typeAndPropose(u"at 9 or at 10"_s);
    fit();
    EXPECT_FALSE(Screenshot::take(window.get(), u"describe-box-busy"_s).isNull());
    describer->cancel();
    fakes.model = model;

    typeAndPropose(u"every weekday at 7:30"_s);
    waitUntilIdle();
    fit();
    // A screenshot is measured in device pixels: on a display with a ratio of 2 it is 1200 wide,
    // which divides back to the window's 600.
    EXPECT_EQ(Screenshot::take(window.get(), u"describe-box-proposal"_s).width() / window->devicePixelRatio(), 600);

    typeAndPropose(u"every 3 days"_s);
    waitUntilIdle();
    fit();
    EXPECT_FALSE(Screenshot::take(window.get(), u"describe-box-refusal"_s).isNull());

    typeAndPropose(u"every weekday at 7:30 except fridays"_s);
    waitUntilIdle();
    fit();
    EXPECT_FALSE(Screenshot::take(window.get(), u"describe-box-missing-days"_s).isNull());

    // This works with the days still missing, because they do not hold back Use This Schedule.
    child<QAction>("useSchedule")->trigger();
    fit();
    EXPECT_FALSE(Screenshot::take(window.get(), u"describe-box-put-back"_s).isNull());
}
