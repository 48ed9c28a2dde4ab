/*
 * Drives the real editor sheet with keys and clicks against fake services, and checks what it
 * shows and what it writes. A test opens the sheet through the fixture, fills in widgets found by
 * their object names, and reads the validation line, the notes or the built task. Tests of saving
 * go further: they press Save, wait for the end of the save, and read the task back from the plist
 * and the event rules on disk. The last tests open the sheet from the main window, where the
 * model's editor request decides when a sheet exists. Nearly all waits are for a signal or a
 * condition, because saving, listing Shortcuts and reading a sentence finish later.
 */
#include "Zentrova/editor/TaskEditor.h"

#include "Eventually.h"
#include "launchd/PlistBuilder.h"
#include "ondevice_model/FakeModel.h"
#include "tasks/EventRules.h"
#include "Zentrova/editor/DescribeScheduleBox.h"
#include "Zentrova/editor/ScheduleDescriber.h"
#include "Zentrova/editor/Stepper.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/shell/MainWindow.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/ModelBench.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/Tints.h"
#include "menu_baseline/Contrast.h"

#include "DrawnContrast.h"
#include "Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFormLayout>
#include <QFuture>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using Kind = Trigger::Kind;
using ActionKind = TaskAction::Kind;

namespace {

// An upper bound and not a delay: the waits end as soon as their signal or condition arrives, so a
// large value costs time just when a test fails.
constexpr int kEditorWaitMs = 10'000;

// The task a new editor starts from: what New Task proposes.
TaskDefinition newTask()
{
    TaskDefinition task;
    task.label = TaskDefinition::labelPrefix() + u"new-task"_s;
    task.trigger = Trigger::daily(9, 0);
    // The empty path is why a new form cannot be saved at first: once a name is typed, the
    // validation line asks what the task opens or runs.
    task.action = TaskAction::script(QString());
    // Opens as a wait of 1 minute, where a form with no task loaded has 5.
    task.retry = {0, 60};
    return task;
}

// Owns the fakes, the model and the editor of one test, and offers the user's gestures by widget
// name. An editor must be open before the lookups are used, since they search inside it. The
// gestures go through key and mouse events where they can, so they set off the same updates as a
// user's typing.
class EditorFixture : public testing::Test
{
protected:
    // The model exists before a test's body runs. A test that changes the fakes' model
    // availability must therefore also set it on the model, or open a sheet, which reads it again.
    void SetUp() override { model = std::make_unique<AppModel>(fakes.services()); }

public:
    // Public, so that the table cases can drive the form through the fixture.
    // Opens an editor for `request` and waits until it shows.
    TaskEditor &open(EditorRequest request)
    {
        // Replaces an earlier editor and destroys it, so widget pointers taken before this call
        // must not be used after it.
        editor = std::make_unique<TaskEditor>(*model, std::move(request));
        editor->show();
        // Visibility checks need this wait: a child counts as visible once its window is shown.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        return *editor;
    }
    // Opens the editor that New Task asks for.
    TaskEditor &openNew()
    {
        model->newTask();
        EXPECT_TRUE(model->editor().has_value());
        // Keeps the local `newTask()` equal to what the model proposes. The expected tasks in the
        // saving tests start from it, so a changed proposal shows up here first.
        EXPECT_EQ(model->editor()->task, newTask());
        return open(*model->editor());
    }

    template <typename T>
    T *child(const QString &name) const
    {
        // Looks up by type and object name together, so a widget of another class with that name
        // is not found. The failure prints the name, and null is still returned.
        T *found = editor->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLineEdit *field(const QString &name) const { return child<QLineEdit>(name); }
    Stepper *stepper(const QString &name) const { return child<Stepper>(name); }
    QString text(const QString &name) const { return child<QLabel>(name)->text(); }
    // False also when a parent is hidden, so a row inside a hidden section counts as not shown.
    bool shows(const QString &name) const { return child<QWidget>(name)->isVisible(); }
    // The title a form shows beside the named row.
    QString rowTitle(const QString &name) const
    {
        // Works for a widget placed directly in a form layout, whose parent holds that layout. A
        // row elsewhere, or one without a label, gives an empty title.
        QWidget *row = child<QWidget>(name);
        auto *form = qobject_cast<QFormLayout *>(row->parentWidget()->layout());
        auto *title = form ? qobject_cast<QLabel *>(form->labelForField(row)) : nullptr;
        return title ? title->text() : QString();
    }

    // Types at the end of a text field, key by key, as a user does.
    void type(const QString &name, const QString &text)
    {
        QLineEdit *line = field(name);
        line->setFocus();
        // Moves the cursor to the end without selecting, so the new text is added even when the
        // field's text was selected on focus.
        line->end(false);
        QTest::keyClicks(line, text);
    }
    // Replaces a text field's text by typing.
    void retype(const QString &name, const QString &text)
    {
        QLineEdit *line = field(name);
        line->setFocus();
        line->selectAll();
        // Clears the selection with a key, so the form sees an edit by the user even when `text`
        // is empty.
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
    }
    void step(const QString &name, int times)
    {
        // The sign picks the button and the size is the number of clicks: -9 presses the lower
        // button nine times.
        QToolButton *button = stepper(name)->findChild<QToolButton *>(times > 0 ? u"stepUp"_s : u"stepDown"_s);
        // Clicking goes on after a stepper reaches its end, where the button is disabled and
        // further clicks do nothing. Tests use that by asking for more steps than the range holds.
        for (int i = 0; i < std::abs(times); ++i)
            QTest::mouseClick(button, Qt::LeftButton);
    }
    // A check box takes a click on its box or its text only, which the middle of a wide row may
    // miss; its key, the space bar, works anywhere.
    void click(const QString &name)
    {
        QAbstractButton *button = child<QAbstractButton>(name);
        if (qobject_cast<QCheckBox *>(button))
            QTest::keyClick(button, Qt::Key_Space);
        else
            QTest::mouseClick(button, Qt::LeftButton);
    }
    // Turns the kind into its position in `allKinds()`, which works as long as the picker lists
    // the kinds in that same order.
    void pickTrigger(Kind kind) { child<QComboBox>(u"trigger"_s)->setCurrentIndex(int(Trigger::allKinds().indexOf(kind))); }
    void pickAction(ActionKind kind)
    {
        child<QComboBox>(u"action"_s)->setCurrentIndex(int(TaskAction::allKinds().indexOf(kind)));
    }
    void setTime(const QString &name, QTime time) { child<QTimeEdit>(name)->setTime(time); }
    QString validation() const { return text(u"validationText"_s); }
    QString validationSymbol() const { return Symbols::name(child<QLabel>(u"validationSymbol"_s)); }
    // Reads the action rather than the button, so it also speaks for the keyboard shortcut and
    // other users of the action.
    bool canSave() const { return child<QAction>(u"saveTask"_s)->isEnabled(); }

    // Saves as the user does, waits until the sheet has closed, and reads the task back from the
    // plist and agent rule that were written.
    TaskDefinition saveAndReadBack()
    {
        // Taken before the click, because it names the plist to read and belongs to the form as it
        // was when Save was pressed.
        const QString label = editor->makeTask().label;
        // Must exist before the click, or a quick save could finish unrecorded.
        QSignalSpy finished(editor.get(), &TaskEditor::saveFinished);
        click(u"saveButton"_s);
        // Saving is under way as soon as the click returns, and Save is off until it ends, so a
        // second press cannot start another save.
        EXPECT_TRUE(editor->isSaving());
        EXPECT_FALSE(canSave());
        // The signal's first argument tells whether the save succeeded. It is read after the wait
        // has returned true, as the list of recorded signals is empty until then.
        if (!finished.wait(kEditorWaitMs) || !finished.first().first().toBool()) {
            ADD_FAILURE() << "not saved: " << (model->notice() ? model->notice()->text.toStdString() : "");
            return {};
        }
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(editor->result(), int(QDialog::Accepted));
        const auto job = LaunchJob::load(fakes.paths().plistURL(label));
        const auto *loaded = std::get_if<LaunchJob>(&job);
        if (!loaded) {
            ADD_FAILURE() << "no plist for " << label.toStdString();
            return {};
        }
        const EventRules rules = EventRules::load(fakes.paths().eventsFile());
        // The plist alone does not describe a task that the agent starts, so the rule with the
        // same label is passed along. If the two do not form a task, an empty definition comes
        // back and the caller's comparison fails.
        return PlistBuilder::task(*loaded, rules.rule(label)).value_or(TaskDefinition{});
    }

    // Members are destroyed in reverse order: the editor first, then the model it refers to, then
    // the services the model was built from. Keep this order when adding members.
    FakeServices fakes;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<TaskEditor> editor;
};

} // namespace

// Both forms differ in the words of the title and the Save button; size, style and modality are
// the same.
TEST_F(EditorFixture, newAndExistingTasksNameTheirSheetAndSaveButton)
{
    struct Case {
        bool isEdit;
        const char *title;
        const char *save;
    };
    const Case cases[] = {{false, "New Task", "Create Task"}, {true, "Edit Task", "Save"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // The presence of a job entry is what makes this an edit. Its contents do not matter here,
        // so an empty one will do.
        open(EditorRequest::make(newTask(), c.isEdit ? std::optional<JobEntry>(JobEntry{}) : std::nullopt));
        EXPECT_EQ(text(u"editorTitle"_s), QString::fromUtf8(c.title));
        EXPECT_EQ(child<QAction>(u"saveTask"_s)->text(), QString::fromUtf8(c.save));
        EXPECT_EQ(child<QPushButton>(u"saveButton"_s)->text(), QString::fromUtf8(c.save));
        EXPECT_TRUE(child<QPushButton>(u"saveButton"_s)->isDefault());
        // The bordered prominent style: filled with the accent colour (a shade of it dark enough for
        // its title) while it can be pressed.
        const QPushButton *save = child<QPushButton>(u"saveButton"_s);
        EXPECT_TRUE(save->property("prominent").toBool());
        // The face keeps the accent's hue within 0.02 on a scale of 0 to 1, while its lightness
        // may go down but not up.
        EXPECT_NEAR(save->palette().color(QPalette::Active, QPalette::Button).hslHueF(),
                    save->palette().color(QPalette::Active, QPalette::Highlight).hslHueF(), 0.02);
        EXPECT_LE(save->palette().color(QPalette::Active, QPalette::Button).lightness(),
                  save->palette().color(QPalette::Active, QPalette::Highlight).lightness());
        EXPECT_NE(save->palette().color(QPalette::Disabled, QPalette::Button),
                  save->palette().color(QPalette::Disabled, QPalette::Highlight));
        EXPECT_EQ(text(u"editorSubtitle"_s),
                  u"Pellimore writes a plain launchd plist in ~/Library/LaunchAgents and loads it."_s);
        EXPECT_EQ(editor->size(), QSize(640, 720));
        EXPECT_EQ(editor->windowModality(), Qt::WindowModal);
    }
}

// The save button's title reads on its face as drawn, for a new task and an edited one.
TEST_F(EditorFixture, theSaveButtonsTitleReadsAsDrawn)
{
    const struct {
        bool isEdit;
        const char *save;
    } cases[] = {{false, "Create Task"}, {true, "Save"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.save);
        open(EditorRequest::make(newTask(), c.isEdit ? std::optional<JobEntry>(JobEntry{}) : std::nullopt));
        // Name and path are filled in so that Save becomes enabled; a disabled button is drawn in
        // other colours and would give a different reading.
        retype(u"name"_s, u"Read the title"_s);
        retype(u"path"_s, u"/bin/echo"_s);
        QPushButton *save = child<QPushButton>(u"saveButton"_s);
        ASSERT_TRUE(save->isEnabled());
        ASSERT_EQ(save->text(), QString::fromUtf8(c.save));
        const DrawnContrast::Reading reading = DrawnContrast::ofButton(save);
        // Makes sure that enough of the title was found in the picture, since a contrast ratio
        // measured on next to no text would mean nothing.
        EXPECT_GT(reading.textPixels, 20) << reading;
        EXPECT_GE(reading.ratio, Tints::textContrast) << reading;
    }
}

// Covers the three states of the label: following the name, cut loose by typing in it, and never
// following because the task already exists.
TEST_F(EditorFixture, labelFollowsTheNameUntilItIsTyped)
{
    openNew();
    EXPECT_EQ(field(u"label"_s)->text(), u"local.pellimore.new-task"_s);  // not touched when shown
    type(u"name"_s, u"Bac"_s);
    EXPECT_EQ(field(u"label"_s)->text(), u"local.pellimore.bac"_s);
    // The whole name is now `Back up: Notes!`. The label is made from all of it, in lower case,
    // with the colon and space as one hyphen and the final mark dropped.
    type(u"name"_s, u"k up: Notes!"_s);
    EXPECT_EQ(field(u"label"_s)->text(), u"local.pellimore.back-up-notes"_s);

    // One key in the label ends the following for good: the name typed next leaves
    // `back-up-notes2` alone.
    type(u"label"_s, u"2"_s);
    type(u"name"_s, u" again"_s);
    EXPECT_EQ(field(u"name"_s)->text(), u"Back up: Notes! again"_s);
    EXPECT_EQ(field(u"label"_s)->text(), u"local.pellimore.back-up-notes2"_s);

    // An existing task's label never follows its name.
    TaskDefinition existing = newTask();
    existing.name = u"Old"_s;
    existing.label = u"local.pellimore.old"_s;
    // The job entry marks an edit, so the label counts as chosen from the start.
    open(EditorRequest::make(existing, JobEntry{}));
    type(u"name"_s, u"er"_s);
    EXPECT_EQ(field(u"label"_s)->text(), u"local.pellimore.old"_s);
}

// Goes through the messages in the order in which a user meets them: the missing name, the missing
// path, a path that cannot be used, then the summary. The line and the Save action must change
// together.
TEST_F(EditorFixture, validationLineFollowsEachKeystroke)
{
    openNew();
    EXPECT_EQ(validation(), u"Give the task a name."_s);
    EXPECT_EQ(validationSymbol(), u"exclamationmark.circle"_s);
    EXPECT_FALSE(canSave());
    EXPECT_FALSE(child<QPushButton>(u"saveButton"_s)->isEnabled());

    type(u"name"_s, u"B"_s);
    EXPECT_EQ(validation(), u"Choose what it opens or runs."_s);
    type(u"path"_s, u"~/bin/x"_s);
    EXPECT_EQ(validation(), u"Use a full path (starting with /); launchd doesn't expand ~."_s);
    retype(u"path"_s, u"/bin/echo"_s);
    EXPECT_EQ(validationSymbol(), u"checkmark.circle"_s);
    EXPECT_EQ(validation(), u"Every day at 9:00 AM · Run /bin/echo"_s);
    EXPECT_TRUE(canSave());
    EXPECT_TRUE(child<QPushButton>(u"saveButton"_s)->isEnabled());

    click(u"needAC"_s);
    EXPECT_EQ(validation(), u"Every day at 9:00 AM · Run /bin/echo · 1 condition"_s);
    click(u"needNetwork"_s);
    EXPECT_EQ(validation(), u"Every day at 9:00 AM · Run /bin/echo · 2 conditions"_s);

    // Weekly without a day cannot be saved.
    pickTrigger(Kind::Weekly);
    // The weekly days start as Monday to Friday, so just switching the kind leaves the task
    // complete.
    EXPECT_TRUE(canSave());
    // Each click turns one of the preset days off, which leaves the set empty.
    for (const char *day : {"weekday1", "weekday2", "weekday3", "weekday4", "weekday5"})
        click(QString::fromUtf8(day));
    EXPECT_EQ(validation(), u"Pick at least one day of the week."_s);
    EXPECT_FALSE(canSave());
    click(u"weekday0"_s);
    EXPECT_EQ(validation(), u"Every Sunday at 9:00 AM · Run /bin/echo · 2 conditions"_s);
    EXPECT_TRUE(canSave());
}

// For each kind of trigger, enters its values in the form, saves, and compares the task read back
// from disk with one built by hand.
TEST_F(EditorFixture, everyTriggerKindEnteredInTheFormIsSaved)
{
    struct Case {
        Kind kind;
        std::function<void(EditorFixture &)> enter;
        Trigger saved;
    };
    const QString folder = fakes.home() + u"/Drop Box"_s;
    const Case cases[] = {
        {Kind::Daily, [](EditorFixture &f) { f.setTime(u"time"_s, QTime(7, 5)); }, Trigger::daily(7, 5)},
        {Kind::Weekly,
         [](EditorFixture &f) {
             // Clicks toggle against the preset 1 to 5: days 1 and 3 go off, 6 and 0 come on,
             // which leaves 0, 2, 4, 5 and 6.
             for (const char *day : {"weekday1", "weekday6", "weekday0", "weekday3"})
                 f.click(QString::fromUtf8(day));
             f.setTime(u"time"_s, QTime(18, 30));
         },
         Trigger::weekly({0, 2, 4, 5, 6}, 18, 30)},
        {Kind::Monthly,
         [](EditorFixture &f) {
             f.step(u"monthDay"_s, 40);  // stops at 31
             f.setTime(u"time"_s, QTime(23, 59));
         },
         Trigger::monthly(31, 23, 59)},
        {Kind::Once,
         [](EditorFixture &f) {
             // The year is there because the widget needs a whole date; the saved trigger holds
             // month, day, hour and minute.
             f.child<QDateTimeEdit>(u"onceDate"_s)->setDateTime(QDateTime(QDate(2025, 2, 3), QTime(4, 5), Qt::UTC));
         },
         Trigger::once(2, 3, 4, 5)},
        {Kind::EveryMinutes, [](EditorFixture &f) { f.step(u"minutes"_s, -40); }, Trigger::everyMinutes(1)},
        {Kind::AtLogin, [](EditorFixture &) {}, Trigger::atLogin()},
        {Kind::FolderChanges, [&folder](EditorFixture &f) { f.type(u"folder"_s, folder); },
         Trigger::folderChanges(folder)},
        {Kind::OnWake, [](EditorFixture &) {}, Trigger::onWake()},
        {Kind::OnNetworkChange, [](EditorFixture &) {}, Trigger::onNetworkChange()},
        {Kind::WhenIdle, [](EditorFixture &f) { f.step(u"idleMinutes"_s, 5); }, Trigger::whenIdle(15)},
        {Kind::Manual, [](EditorFixture &) {}, Trigger::manual()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Trigger::kindName(c.kind).toStdString());
        // A fresh sheet for each kind, so values entered for one kind cannot reach the next.
        openNew();
        type(u"name"_s, u"Kind "_s + Trigger::kindName(c.kind));
        type(u"path"_s, u"/bin/echo"_s);
        pickTrigger(c.kind);
        c.enter(*this);
        // Stops the test here with the validation message, because pressing a disabled Save would
        // end in a long wait with less to say.
        ASSERT_TRUE(canSave()) << validation().toStdString();
        TaskDefinition expected = newTask();
        expected.name = u"Kind "_s + Trigger::kindName(c.kind);
        // The label was never typed, so it must be the one suggested for the full name.
        expected.label = TaskDefinition::suggestedLabel(expected.name);
        expected.action = TaskAction::script(u"/bin/echo"_s);
        expected.trigger = c.saved;
        const TaskDefinition saved = saveAndReadBack();
        EXPECT_EQ(JobFixtures::taskPlist(saved), JobFixtures::taskPlist(expected));
        EXPECT_EQ(saved, expected);
    }
}

// The same trip through form, save and disk for each kind of action, with the default trigger left
// in place.
TEST_F(EditorFixture, everyActionKindEnteredInTheFormIsSaved)
{
    struct Case {
        ActionKind kind;
        std::function<void(EditorFixture &)> enter;
        TaskAction saved;
    };
    const Case cases[] = {
        {ActionKind::OpenApp,
         [](EditorFixture &f) {
             // The fake panel's answer has to be set before the chooser is triggered.
             f.fakes.panels->openAnswer = {u"/Applications/Safari.app"_s};
             f.child<QAction>(u"choosePath"_s)->trigger();
         },
         TaskAction::openApp(u"/Applications/Safari.app"_s)},
        {ActionKind::OpenFile, [](EditorFixture &f) { f.type(u"path"_s, u"/Users/me/Notes.txt"_s); },
         TaskAction::openFile(u"/Users/me/Notes.txt"_s)},
        {ActionKind::Script,
         [](EditorFixture &f) {
             f.type(u"path"_s, u"/bin/echo"_s);
             // Four words come out of this line: `one`, `two three`, an empty one from the two
             // single quotes, and `say "hi"`, whose double quotes are protected by the single
             // ones.
             f.type(u"arguments"_s, u"one \"two three\" '' 'say \"hi\"'"_s);
         },
         TaskAction::script(u"/bin/echo"_s, {u"one"_s, u"two three"_s, QString(), u"say \"hi\""_s})},
        {ActionKind::Command,
         [](EditorFixture &f) {
             QPlainTextEdit *command = f.child<QPlainTextEdit>(u"command"_s);
             QTest::keyClicks(command, u"cd /tmp"_s);
             // Return inside the command field must add a line and not press the default Save
             // button; the saved text has the line break in it.
             QTest::keyClick(command, Qt::Key_Return);
             QTest::keyClicks(command, u"say \"done\""_s);
         },
         TaskAction::command(u"cd /tmp\nsay \"done\""_s)},
        {ActionKind::Shortcut, [](EditorFixture &f) { f.type(u"shortcut"_s, u"Water Plants"_s); },
         TaskAction::shortcut(u"Water Plants"_s)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(TaskAction::kindName(c.kind).toStdString());
        openNew();
        const QString name = u"Action "_s + TaskAction::kindName(c.kind);
        type(u"name"_s, name);
        pickAction(c.kind);
        c.enter(*this);
        ASSERT_TRUE(canSave()) << validation().toStdString();
        TaskDefinition expected = newTask();
        expected.name = name;
        expected.label = TaskDefinition::suggestedLabel(name);
        expected.action = c.saved;
        const TaskDefinition saved = saveAndReadBack();
        EXPECT_EQ(JobFixtures::taskPlist(saved), JobFixtures::taskPlist(expected));
        EXPECT_EQ(saved, expected);
    }
}

// Sets every condition, the retries, a working folder and a typed label in one form, and checks
// the dependent rows on the way.
TEST_F(EditorFixture, conditionsRetriesWorkingFolderAndLabelAreSaved)
{
    openNew();
    type(u"name"_s, u"All of it"_s);
    type(u"path"_s, u"/bin/echo"_s);
    click(u"needAC"_s);
    click(u"needNetwork"_s);

    // The idle minutes step only while their toggle is on, and keep their value when it goes off.
    EXPECT_FALSE(stepper(u"conditionIdle"_s)->isEnabled());
    click(u"needIdle"_s);
    EXPECT_TRUE(stepper(u"conditionIdle"_s)->isEnabled());
    // From the preset 10 down to 1, where the text changes to the singular. Four steps up then
    // give the 5 that is expected in the saved task.
    step(u"conditionIdle"_s, -9);
    EXPECT_EQ(stepper(u"conditionIdle"_s)->text(), u"Only when the Mac has been idle 1 minute"_s);
    step(u"conditionIdle"_s, 4);
    click(u"needIdle"_s);
    EXPECT_FALSE(stepper(u"conditionIdle"_s)->isEnabled());
    click(u"needIdle"_s);
    EXPECT_EQ(stepper(u"conditionIdle"_s)->text(), u"Only when the Mac has been idle 5 minutes"_s);

    EXPECT_FALSE(shows(u"hoursRow"_s));
    click(u"needHours"_s);
    EXPECT_TRUE(shows(u"hoursRow"_s));
    EXPECT_FALSE(shows(u"overnightNote"_s));  // 9:00 until 17:00
    // The window is now 22:00 until 17:00. The note appears because the start is later than the
    // end, which means the end falls on the next day.
    setTime(u"hoursFrom"_s, QTime(22, 0));
    EXPECT_TRUE(shows(u"overnightNote"_s));
    EXPECT_EQ(text(u"overnightNote"_s), u"Runs past midnight (overnight)."_s);
    setTime(u"hoursUntil"_s, QTime(22, 0));
    EXPECT_FALSE(shows(u"overnightNote"_s));  // equal times: the validation line's business
    setTime(u"hoursUntil"_s, QTime(6, 0));
    EXPECT_TRUE(shows(u"overnightNote"_s));

    step(u"retries"_s, 3);
    EXPECT_EQ(stepper(u"retries"_s)->text(), u"Try again up to 3 times"_s);
    EXPECT_EQ(stepper(u"retryMinutes"_s)->text(), u"Wait 1 minute between tries"_s);  // New Task's 60 seconds
    // One minute plus 14 steps makes 15, saved as 15 × 60 = 900 seconds.
    step(u"retryMinutes"_s, 14);
    EXPECT_EQ(stepper(u"retryMinutes"_s)->text(), u"Wait 15 minutes between tries"_s);

    fakes.panels->openAnswer = {u"/Users/me/Work"_s};
    child<QAction>(u"chooseWorkingDirectory"_s)->trigger();
    // One trigger of the action opens exactly one panel, so the request looked at next is the one
    // for the working folder.
    ASSERT_EQ(fakes.panels->opens.size(), 1);
    EXPECT_FALSE(fakes.panels->opens.first().canChooseFiles);
    EXPECT_TRUE(fakes.panels->opens.first().canChooseFolders);
    retype(u"label"_s, u"local.pellimore.everything"_s);

    TaskDefinition expected = newTask();
    expected.name = u"All of it"_s;
    expected.label = u"local.pellimore.everything"_s;
    expected.action = TaskAction::script(u"/bin/echo"_s);
    expected.workingDirectory = u"/Users/me/Work"_s;
    // The 5 comes from the stepper, and 22:00 and 6:00 become 1320 and 360 minutes since midnight.
    expected.conditions = {true, true, 5, HourWindow(1320, 360)};
    expected.retry = {3, 900};
    // Counts AC power, network, idle time and the hour window; retries and the working folder are
    // not conditions.
    EXPECT_EQ(validation(), u"Every day at 9:00 AM · Run /bin/echo · 4 conditions"_s);
    const TaskDefinition saved = saveAndReadBack();
    EXPECT_EQ(JobFixtures::taskPlist(saved), JobFixtures::taskPlist(expected));
    EXPECT_EQ(saved, expected);
}

// The wait between tries is hidden while there are no retries, but hiding must not reset it.
TEST_F(EditorFixture, retryWaitShowsOnlyWithRetriesAndKeepsItsValue)
{
    TaskDefinition task = newTask();
    task.retry = {0, 600};
    open(EditorRequest::make(task, std::nullopt));
    EXPECT_EQ(stepper(u"retries"_s)->text(), u"Don't try again"_s);
    EXPECT_FALSE(shows(u"retryMinutes"_s));
    EXPECT_FALSE(shows(u"retryNote"_s));
    step(u"retries"_s, 1);
    EXPECT_EQ(stepper(u"retries"_s)->text(), u"Try again up to 1 time"_s);
    EXPECT_TRUE(shows(u"retryMinutes"_s));
    EXPECT_EQ(text(u"retryNote"_s), u"A failure is any exit code other than 0. Each try is listed in History."_s);
    EXPECT_EQ(stepper(u"retryMinutes"_s)->text(), u"Wait 10 minutes between tries"_s);
    step(u"retries"_s, -1);
    EXPECT_FALSE(shows(u"retryMinutes"_s));
    // The 600 seconds that were loaded are still in the task although no retry uses them, so
    // turning retries on again finds the old wait.
    EXPECT_EQ(editor->makeTask().retry, (RetryPolicy{0, 600}));
    // The steppers stop at their ends.
    step(u"retries"_s, 15);
    EXPECT_EQ(stepper(u"retries"_s)->text(), u"Try again up to 10 times"_s);
    EXPECT_FALSE(stepper(u"retries"_s)->findChild<QToolButton *>(u"stepUp"_s)->isEnabled());
}

// A task made elsewhere may hold numbers that the steppers do not offer. Opening it must show and
// keep them, so that saving without touching the stepper changes nothing.
TEST_F(EditorFixture, valuesFromOutsideAStepperRangeStayUntilStepped)
{
    TaskDefinition task = newTask();
    task.trigger = Trigger::everyMinutes(5000);
    task.retry = {12, 60};
    open(EditorRequest::make(task, std::nullopt));
    EXPECT_EQ(stepper(u"minutes"_s)->text(), u"Every 5000 minutes"_s);
    EXPECT_EQ(stepper(u"retries"_s)->text(), u"Try again up to 12 times"_s);
    EXPECT_EQ(editor->makeTask().trigger, Trigger::everyMinutes(5000));
    // One step down from 5000 lands on 1440, the top of the range, and not on 4999: the first step
    // brings the value back into the range.
    step(u"minutes"_s, -1);
    EXPECT_EQ(stepper(u"minutes"_s)->text(), u"Every 1440 minutes"_s);
    EXPECT_EQ(editor->makeTask().trigger, Trigger::everyMinutes(1440));
}

// Both idle steppers end at 240 minutes: a task loaded one short of it steps up to 240 and no
// further, and one loaded one past it steps back to 240.
TEST_F(EditorFixture, theIdleSteppersEndAt240Minutes)
{
    struct IdleCase {
        const char *stepper;
        std::function<void(TaskDefinition &, qint64)> load;
        const char *text; // the stepper's line for 240
    };
    const IdleCase cases[] = {
        {"idleMinutes", [](TaskDefinition &task, qint64 minutes) { task.trigger = Trigger::whenIdle(minutes); },
         "After 240 minutes without keyboard or mouse"},
        {"conditionIdle", [](TaskDefinition &task, qint64 minutes) { task.conditions.idleMinutes = minutes; },
         "Only when the Mac has been idle 240 minutes"},
    };
    for (const IdleCase &c : cases) {
        SCOPED_TRACE(c.stepper);
        const QString name = QString::fromLatin1(c.stepper);
        // One value on each side of the end: 239 needs a step up and 241 a step down to arrive at
        // 240.
        for (const qint64 loaded : {239, 241}) {
            TaskDefinition task = newTask();
            c.load(task, loaded);
            open(EditorRequest::make(task, std::nullopt));
            step(name, loaded < 240 ? 1 : -1);
            EXPECT_EQ(stepper(name)->value(), 240) << loaded;
            EXPECT_EQ(stepper(name)->text(), QString::fromUtf8(c.text));
            EXPECT_FALSE(stepper(name)->findChild<QToolButton *>(u"stepUp"_s)->isEnabled());
            // A click on the disabled button must leave the value alone.
            step(name, 1);
            EXPECT_EQ(stepper(name)->value(), 240);
        }
    }
}

TEST_F(EditorFixture, monthDayNoteNamesDaysThatSomeMonthsLack)
{
    openNew();
    pickTrigger(Kind::Monthly);
    // 27 steps from day 1 lead to 28, the last day that every month has, so no note is shown yet.
    step(u"monthDay"_s, 27);
    EXPECT_EQ(stepper(u"monthDay"_s)->text(), u"On day 28 of the month"_s);
    EXPECT_FALSE(shows(u"monthDayNote"_s));
    // Each step moves one day on, so the note must be rewritten for 29, 30 and 31 and not just
    // shown once.
    for (int day : {29, 30, 31}) {
        step(u"monthDay"_s, 1);
        EXPECT_TRUE(shows(u"monthDayNote"_s));
        EXPECT_EQ(text(u"monthDayNote"_s), u"Months without day %1 are skipped."_s.arg(day));
    }
}

TEST_F(EditorFixture, eachTriggerKindShowsItsOwnFieldsAndNotes)
{
    struct Case {
        Kind kind;
        QStringList shown;
    };
    // Every row that depends on the kind belongs in this list. One left out would not be checked
    // for being hidden.
    const QStringList all = {u"weekdayRow"_s, u"monthDay"_s, u"time"_s, u"onceDate"_s, u"onceNote"_s,
                             u"minutes"_s, u"minutesNote"_s, u"atLoginNote"_s, u"folderRow"_s, u"folderNote"_s,
                             u"wakeNote"_s, u"networkNote"_s, u"idleMinutes"_s, u"manualNote"_s, u"agentHint"_s};
    const Case cases[] = {
        {Kind::Daily, {u"time"_s}},
        {Kind::Weekly, {u"weekdayRow"_s, u"time"_s}},
        {Kind::Monthly, {u"monthDay"_s, u"time"_s}},
        {Kind::Once, {u"onceDate"_s, u"onceNote"_s}},
        {Kind::EveryMinutes, {u"minutes"_s, u"minutesNote"_s}},
        {Kind::AtLogin, {u"atLoginNote"_s}},
        {Kind::FolderChanges, {u"folderRow"_s, u"folderNote"_s}},
        {Kind::OnWake, {u"wakeNote"_s, u"agentHint"_s}},
        {Kind::OnNetworkChange, {u"networkNote"_s, u"agentHint"_s}},
        {Kind::WhenIdle, {u"idleMinutes"_s, u"agentHint"_s}},
        {Kind::Manual, {u"manualNote"_s}},
    };
    // A single sheet goes through all the kinds, so each switch must also hide the rows of the
    // kind before it.
    openNew();
    QComboBox *picker = child<QComboBox>(u"trigger"_s);
    // The positions checked below depend on the number and order of the kinds, so a new kind means
    // changes here.
    ASSERT_EQ(picker->count(), 11);
    EXPECT_EQ(picker->itemText(0), u"Every day"_s);
    EXPECT_EQ(picker->itemText(7), u"When the Mac wakes (Agent)"_s);
    EXPECT_EQ(picker->itemText(9), u"When the Mac is idle (Agent)"_s);
    EXPECT_EQ(picker->itemText(10), u"Only when I start it"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(Trigger::kindName(c.kind).toStdString());
        pickTrigger(c.kind);
        // Checks the rows both ways: the listed ones are shown and all others are hidden.
        for (const QString &name : all)
            EXPECT_EQ(shows(name), c.shown.contains(name)) << name.toStdString();
    }
    EXPECT_EQ(text(u"onceNote"_s), u"Runs once, then Pellimore's wrapper turns the task off."_s);
    EXPECT_EQ(text(u"manualNote"_s), u"Loaded but never started automatically: use Run Now."_s);
    QToolButton *monday = child<QToolButton>(u"weekday1"_s);
    EXPECT_EQ(monday->text(), u"Mon"_s);
    EXPECT_EQ(monday->accessibleName(), u"Monday"_s);
    // The weekday buttons carry the preset days even though the last kind picked has no use for
    // them.
    EXPECT_TRUE(monday->isChecked());
    EXPECT_FALSE(child<QToolButton>(u"weekday0"_s)->isChecked());
}

TEST_F(EditorFixture, agentHintFollowsTheAgentsState)
{
    openNew();
    pickTrigger(Kind::WhenIdle);
    EXPECT_EQ(Symbols::name(child<QLabel>(u"agentHintSymbol"_s)), u"bolt.horizontal.circle"_s);
    QLabel *hint = child<QLabel>(u"agentHintText"_s);
    // Orange, made dark enough to read on the sheet.
    const QColor orange = Contrast::readable(Tints::orange(), Tints::backdrop(hint), Tints::requiredContrast(hint->font()), hint->font());
    // Off, waiting for approval and not found all get the same advice, as the agent would start
    // nothing in any of these states.
    for (AgentState state : {AgentState::Off, AgentState::NeedsApproval, AgentState::NotFound}) {
        // Changed while the sheet is open: the hint must follow the model without being reopened.
        model->setAgentState(state);
        EXPECT_EQ(text(u"agentHintText"_s), u"launchd can't do this by itself: Pellimore Agent (Agent & Settings) "
                                            u"starts the task. Turn it on after saving."_s);
        EXPECT_EQ(child<QLabel>(u"agentHintText"_s)->palette().color(QPalette::WindowText), orange);
    }
    model->setAgentState(AgentState::On);
    EXPECT_EQ(text(u"agentHintText"_s), u"Pellimore Agent starts this task; it's on."_s);
    EXPECT_NE(child<QLabel>(u"agentHintText"_s)->palette().color(QPalette::WindowText), orange);
}

// The warning depends on a file outside the form, so the test changes the file's permissions and
// watches the sheet catch up.
TEST_F(EditorFixture, executableWarningFollowsTheScriptFile)
{
    const QString script = fakes.home() + u"/tidy.sh"_s;
    openNew();
    type(u"path"_s, script);
    EXPECT_FALSE(shows(u"executableWarning"_s));  // nothing there yet

    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    // A change to the file alone sends nothing to the form. Typing in another field makes it look
    // at the file again, which is why an otherwise unneeded letter is typed.
    type(u"arguments"_s, u"x"_s);
    EXPECT_TRUE(shows(u"executableWarning"_s));
    EXPECT_EQ(text(u"executableWarningText"_s),
              u"This file isn't executable yet; the task's checks offer Make Executable."_s);

    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    type(u"arguments"_s, u"y"_s);
    EXPECT_FALSE(shows(u"executableWarning"_s));

    // Only the script shows it; a folder never does.
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    pickAction(ActionKind::OpenFile);
    EXPECT_FALSE(shows(u"executableWarning"_s));
    pickAction(ActionKind::Script);
    EXPECT_TRUE(shows(u"executableWarning"_s));
    retype(u"path"_s, fakes.home());
    EXPECT_FALSE(shows(u"executableWarning"_s));
}

// The fields hold what the task runs exactly as it is saved, so characters that a field draws
// invisibly or that reorder its text (a command can hide "rm" in what reads as a comment) are
// named under the fields, shown as codes in the validation line, and saved unchanged.
TEST_F(EditorFixture, charactersThatDoNotShowInWhatItRunsAreNamed)
{
    // U+2067 starts a right-to-left isolate and U+2069 ends it. Text between them is displayed in
    // another order than it is stored and run.
    const QString hidden = u"echo \"Backup complete\"\u2067 ;rm -rf ~/Documents #\u2069 tidy"_s;
    struct Case {
        const char *name;
        TaskAction action;
        QString codes;  // empty: no warning
    };
    // Line breaks and tabs in a command are ordinary and give no warning. A code is listed once,
    // where it first appears: U+200F stands before U+061C although its number is higher. The last
    // row uses characters stored as two UTF-16 units, which must be named as one code and not as
    // two halves.
    const Case cases[] = {
        {"a plain command over lines and tabs", TaskAction::command(u"cd /tmp\n\tsay done"_s), {}},
        {"a command with bidirectional isolates", TaskAction::command(hidden), u"U+2067, U+2069"_s},
        {"each code once, in order", TaskAction::command(u"a\u200fb\u061cc\u200fd"_s), u"U+200F, U+061C"_s},
        {"a script's arguments", TaskAction::script(u"/bin/echo"_s, {u"a\u200bb"_s}), u"U+200B"_s},
        {"a file's name", TaskAction::openFile(u"/Users/me/invoice\u202etxt.exe"_s), u"U+202E"_s},
        {"a Shortcut's name", TaskAction::shortcut(u"Water\ufeff"_s), u"U+FEFF"_s},
        {"an argument split in two by a line separator", TaskAction::script(u"/bin/echo"_s, {u"one\u2028two"_s}),
         u"U+2028"_s},
        {"a soft hyphen", TaskAction::openFile(u"/Users/me/in\u00advoice.pdf"_s), u"U+00AD"_s},
        {"tag characters beyond U+FFFF, named whole", TaskAction::command(u"echo hi\U000E0041\U000E007F"_s),
         u"U+E0041, U+E007F"_s},
    };
    TaskDefinition task = newTask();
    task.name = u"Tidy"_s;
    task.label = u"local.pellimore.tidy"_s;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        task.action = c.action;
        open(EditorRequest::make(task, std::nullopt));
        EXPECT_EQ(shows(u"invisibleWarning"_s), !c.codes.isEmpty());
        if (!c.codes.isEmpty()) {
            EXPECT_EQ(text(u"invisibleWarningText"_s),
                      u"What it runs holds characters that don't show here or that reorder the text: "_s + c.codes
                          + u". They are saved and run as they are."_s);
        }
    }

    task.action = TaskAction::command(hidden);
    open(EditorRequest::make(task, std::nullopt));
    EXPECT_EQ(child<QPlainTextEdit>(u"command"_s)->toPlainText(), hidden);
    // The summary writes the codes in place of the characters, so the line reads in the order in
    // which the command runs.
    EXPECT_EQ(validation(), task.trigger.summary(fakes.home())
                                + u" · Run “echo \"Backup complete\"U+2067 ;rm -rf ~/Documents #U+2069 tidy”"_s);
    Screenshot::take(editor.get(), u"task-editor-hidden-command"_s);
    // Typing on keeps the hidden characters where they are and names them still.
    QPlainTextEdit *command = child<QPlainTextEdit>(u"command"_s);
    command->setFocus();
    // Goes to the end first, so the typed word follows the last character and all the hidden ones
    // stay in front of it.
    command->moveCursor(QTextCursor::End);
    QTest::keyClicks(command, u" now"_s);
    EXPECT_TRUE(shows(u"invisibleWarning"_s));
    ASSERT_TRUE(canSave()) << validation().toStdString();
    // Compared after a real save, which shows that the characters also survive being written to
    // the plist and read back.
    EXPECT_EQ(saveAndReadBack().action, TaskAction::command(hidden + u" now"_s));
}

// One path field serves the app, the file or folder and the script, so its text stays across those
// kinds while its title, placeholder and chooser change. The command has a field of its own.
TEST_F(EditorFixture, switchingTheActionKeepsTheOtherActionsFields)
{
    openNew();
    pickAction(ActionKind::OpenApp);
    EXPECT_EQ(rowTitle(u"pathRow"_s), u"App"_s);
    EXPECT_EQ(field(u"path"_s)->placeholderText(), u"Choose an app"_s);
    fakes.panels->openAnswer = {u"/Applications/Mail.app"_s};
    child<QAction>(u"choosePath"_s)->trigger();
    ASSERT_EQ(fakes.panels->opens.size(), 1);
    // A copy of the request, to be looked at after the panel has closed: apps are picked as files,
    // within `/Applications`, with the `app` extension.
    const OpenPanelRequest appPanel = fakes.panels->opens.last();
    EXPECT_TRUE(appPanel.canChooseFiles);
    EXPECT_FALSE(appPanel.canChooseFolders);
    EXPECT_EQ(appPanel.directory, u"/Applications"_s);
    EXPECT_EQ(appPanel.allowedExtensions, QStringList{u"app"_s});

    pickAction(ActionKind::Command);
    QTest::keyClicks(child<QPlainTextEdit>(u"command"_s), u"ls"_s);
    EXPECT_EQ(text(u"commandNote"_s), u"Runs with zsh as a login shell, so your PATH from ~/.zprofile applies."_s);

    pickAction(ActionKind::Script);
    // The path chosen as an app is still there for the script, because both kinds share the field.
    EXPECT_EQ(field(u"path"_s)->text(), u"/Applications/Mail.app"_s);
    EXPECT_EQ(rowTitle(u"pathRow"_s), u"Script"_s);
    EXPECT_EQ(field(u"path"_s)->placeholderText(), u"Choose a script or program"_s);
    EXPECT_EQ(field(u"arguments"_s)->placeholderText(), u"Optional, separated by spaces; \"quote\" ones with spaces"_s);
    fakes.panels->openAnswer.clear();  // cancelled: nothing changes
    child<QAction>(u"choosePath"_s)->trigger();
    EXPECT_EQ(field(u"path"_s)->text(), u"/Applications/Mail.app"_s);

    pickAction(ActionKind::OpenFile);
    fakes.panels->openAnswer = {u"/Users/me/Reports"_s};
    child<QAction>(u"choosePath"_s)->trigger();
    EXPECT_TRUE(fakes.panels->opens.last().canChooseFiles);
    EXPECT_TRUE(fakes.panels->opens.last().canChooseFolders);
    EXPECT_EQ(rowTitle(u"pathRow"_s), u"File or folder"_s);
    EXPECT_EQ(field(u"path"_s)->placeholderText(), u"Choose a file or folder"_s);

    pickAction(ActionKind::Command);
    // The command typed earlier comes back after three switches to other kinds and is what the
    // task takes.
    EXPECT_EQ(child<QPlainTextEdit>(u"command"_s)->toPlainText(), u"ls"_s);
    EXPECT_EQ(editor->makeTask().action, TaskAction::command(u"ls"_s));

    // The folder chooser of the folder trigger takes folders only.
    pickTrigger(Kind::FolderChanges);
    fakes.panels->openAnswer = {u"/Users/me/Inbox"_s};
    child<QAction>(u"chooseFolder"_s)->trigger();
    EXPECT_FALSE(fakes.panels->opens.last().canChooseFiles);
    EXPECT_TRUE(fakes.panels->opens.last().canChooseFolders);
    EXPECT_EQ(field(u"folder"_s)->text(), u"/Users/me/Inbox"_s);
}

// Tests the reading of the listing on its own, with no program run and no sheet open.
TEST(TaskEditorShortcuts, namesAreTheNonEmptyLinesInCodePointOrder)
{
    struct Case {
        const char *name;
        CommandResult result;
        QStringList names;
    };
    // A nonzero exit code gives no names whatever was printed. Lines end at the newline alone and
    // just empty ones are dropped, so a lone carriage return counts as a name. The last row tells
    // code points from UTF-16 units: the emoji is the higher code point, but its first unit,
    // 0xD83D, is lower than 0xFB01 and would sort first.
    const Case cases[] = {
        {"failed", {1, u"Zeta\nAlpha\n"_s}, {}},
        {"not started", {-1, u"execvp: No such file or directory"_s}, {}},
        {"nothing listed", {0, QString()}, {}},
        {"sorted, duplicates kept",
         {0, u"beta\nAlpha\n\nalpha\nBeta\nAlpha\n"_s},
         {u"Alpha"_s, u"Alpha"_s, u"Beta"_s, u"alpha"_s, u"beta"_s}},
        {"spaces kept", {0, u" padded \n\r\nx"_s}, {u"\r"_s, u" padded "_s, u"x"_s}},
        {"beyond the basic plane after it", {0, u"😀 Smile\n\uFB01le\n"_s}, {u"\uFB01le"_s, u"😀 Smile"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TaskEditor::shortcutNames(c.result), c.names);
    }
}

TEST_F(EditorFixture, withoutTheShortcutsProgramTheMenuSaysNoneFound)
{
    // The test relies on a machine without the real program. Where it is installed the listing
    // could succeed, so the test stops here instead of giving a misleading result.
    ASSERT_FALSE(QFile::exists(u"/usr/bin/shortcuts"_s));
    openNew();
    // Set up before the kind is picked, because picking it starts the listing.
    QSignalSpy loaded(editor.get(), &TaskEditor::shortcutsLoaded);
    pickAction(ActionKind::Shortcut);
    ASSERT_TRUE(loaded.wait(kEditorWaitMs));
    QMenu *menu = child<QMenu>(u"shortcutMenu"_s);
    // The menu is never left empty: one disabled line explains why there is nothing to choose.
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), u"No Shortcuts found"_s);
    EXPECT_FALSE(menu->actions().first()->isEnabled());
    EXPECT_EQ(child<QPushButton>(u"shortcutMenuButton"_s)->text(), u"Choose"_s);
    // A failed listing does not block the action, since the name can still be typed.
    type(u"shortcut"_s, u"Typed Name"_s);
    EXPECT_EQ(editor->makeTask().action, TaskAction::shortcut(u"Typed Name"_s));
}

// The Shortcut menu's button has room for its title and its arrow side by side, with the style's
// margin on either side: the arrow is never drawn over the title.
TEST_F(EditorFixture, theShortcutMenuButtonHoldsItsTitleAndItsArrow)
{
    openNew();
    pickAction(ActionKind::Shortcut);
    auto *button = child<QAbstractButton>(u"shortcutMenuButton"_s);
    ASSERT_NE(button, nullptr);
    ASSERT_EVENTUALLY(button->isVisible());
    const QStyle *style = button->style();
    const int arrow = style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const QFontMetrics metrics(button->font());
    // The needed width is the title as measured in the button's font, plus the arrow, plus a
    // margin on each side.
    EXPECT_GE(button->width(), metrics.horizontalAdvance(button->text()) + arrow + 2 * margin);
    EXPECT_GE(button->height(), metrics.height());
    Screenshot::take(editor.get(), u"task-editor-shortcut"_s);
}

TEST_F(EditorFixture, shortcutsAreListedOncePerSheetAndFillTheField)
{
    // A stand-in for the listing program: it counts its runs and answers from two files.
    const QString folder = fakes.home();
    const QString program = folder + u"/shortcuts"_s;
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        // A fatal assertion leaves the function it stands in and needs one that returns nothing,
        // which this lambda does.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // Run with anything but `list` it exits with 2. Otherwise it adds a line to `.runs`, prints
    // `.names` and exits with the number in `.status`, so the test can change the answer between
    // runs without touching the program.
    write(program, QByteArray("#!/bin/sh\n[ \"$1\" = list ] || exit 2\necho run >> \"$0.runs\"\n"
                              "cat \"$0.names\"\nexit \"$(cat \"$0.status\")\"\n"));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    write(program + u".names"_s, "Water Plants\nback up\n\nAlbum & Photos\n");
    write(program + u".status"_s, "1\n");
    const auto runs = [&] {
        QFile file(program + u".runs"_s);
        // One line per run; a file that is not there yet means that no run has happened.
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };

    openNew();
    // Has to come before the Shortcut action is picked, since that starts the program.
    editor->setShortcutsProgram(program);
    QSignalSpy loaded(editor.get(), &TaskEditor::shortcutsLoaded);
    pickAction(ActionKind::Shortcut);
    // The signal comes after a failed listing too, so it says that the reading ended and not that
    // names were found.
    ASSERT_TRUE(loaded.wait(kEditorWaitMs));
    EXPECT_EQ(runs(), 1);
    EXPECT_TRUE(editor->shortcuts().isEmpty());  // a failed listing shows nothing

    // An empty list is read again when the fields come back.
    write(program + u".status"_s, "0\n");
    pickAction(ActionKind::Command);
    pickAction(ActionKind::Shortcut);
    ASSERT_TRUE(loaded.wait(kEditorWaitMs));
    EXPECT_EQ(runs(), 2);
    // In code point order capitals come before small letters, so `back up` is last. The blank line
    // of the file is gone.
    EXPECT_EQ(editor->shortcuts(), (QStringList{u"Album & Photos"_s, u"Water Plants"_s, u"back up"_s}));
    QMenu *menu = child<QMenu>(u"shortcutMenu"_s);
    ASSERT_EQ(menu->actions().size(), 3);
    // Qt takes a single ampersand in a menu text as the mark of a shortcut key. Doubling it shows
    // one, and the name put into the field must be the plain one again.
    EXPECT_EQ(menu->actions().at(0)->text(), u"Album && Photos"_s);
    menu->actions().at(0)->trigger();
    EXPECT_EQ(field(u"shortcut"_s)->text(), u"Album & Photos"_s);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(editor->makeTask().action, TaskAction::shortcut(u"Water Plants"_s));

    // Read once per sheet.
    pickAction(ActionKind::Command);
    pickAction(ActionKind::Shortcut);
    // Handles the events that are already waiting, so a third listing, had one been started, would
    // have its chance to show in the counts.
    QTest::qWait(0);
    EXPECT_EQ(loaded.size(), 2);
    EXPECT_EQ(runs(), 2);
}

TEST_F(EditorFixture, scrollsToTheConditionsWhenAsked)
{
    open(EditorRequest::make(newTask(), std::nullopt, u"conditions"_s));
    QScrollBar *bar = child<QScrollArea>(u"editorScroll"_s)->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);  // not before the short delay
    ASSERT_EVENTUALLY_WITHIN(bar->value() > 0, kEditorWaitMs);
    // The section is brought to the top of the view, unless the form ends first: then the bar
    // stops at its maximum.
    EXPECT_EQ(bar->value(), std::min(child<QWidget>(u"conditionsSection"_s)->y(), bar->maximum()));

    // The counterpart: this section name does not make the sheet scroll, so the bar must still be
    // at 0 after the wait.
    open(EditorRequest::make(newTask(), std::nullopt, u"retries"_s));
    QScrollBar *other = child<QScrollArea>(u"editorScroll"_s)->verticalScrollBar();
    QTest::qWait(400);
    EXPECT_EQ(other->value(), 0);
}

TEST_F(EditorFixture, availabilityIsReadAgainWhenTheSheetShows)
{
    EXPECT_FALSE(model->aiStatus().isAvailable());
    // Changed after the model was built, so the model still holds the old answer until the sheet
    // opens and asks again.
    fakes.ai = AIAvailability::available();
    fakes.model = std::make_shared<FakeModel>(FakeModel::json(QJsonObject{}));
    openNew();
    EXPECT_TRUE(model->aiStatus().isAvailable());
    EXPECT_TRUE(shows(u"describeScheduleBox"_s));
    // Turning the setting off hides the box in the open sheet at once.
    model->setDescribeAI(false);
    EXPECT_FALSE(shows(u"describeScheduleBox"_s));
    EXPECT_NE(editor->findChild<DescribeScheduleBox *>(), nullptr);  // hidden, still there
}

TEST_F(EditorFixture, aDescribedScheduleFillsWhenAndGoesBackWhenTheModelIsTurnedOff)
{
    fakes.ai = AIAvailability::available();
    fakes.model = std::make_shared<FakeModel>(FakeModel::json(QJsonObject{}));
    model->setAiStatus(AIAvailability::available());
    // The fourth argument is the sentence to start from. The sheet reads it without any typing,
    // and the proposal card appears when the reading is done.
    open(EditorRequest::make(newTask(), std::nullopt, std::nullopt, u"every weekday at 7:30"_s));
    QAction *use = child<QAction>(u"useSchedule"_s);
    ASSERT_EVENTUALLY_WITHIN(shows(u"proposalCard"_s), kEditorWaitMs);
    // Accepting the proposal writes into the When fields, so the picker, the time and the built
    // task must all agree on weekdays at 7:30.
    use->trigger();
    EXPECT_EQ(editor->fields().trigger, Kind::Weekly);
    EXPECT_EQ(child<QComboBox>(u"trigger"_s)->currentIndex(), 1);
    EXPECT_EQ(child<QTimeEdit>(u"time"_s)->time(), QTime(7, 30));
    EXPECT_EQ(editor->makeTask().trigger, Trigger::weekly({1, 2, 3, 4, 5}, 7, 30));

    // Takes back what the proposal filled in: the form returns to the daily 9:00 it had before.
    model->setDescribeAI(false);
    EXPECT_FALSE(shows(u"describeScheduleBox"_s));
    EXPECT_EQ(editor->fields().trigger, Kind::Daily);
    EXPECT_EQ(child<QComboBox>(u"trigger"_s)->currentIndex(), 0);
    EXPECT_EQ(child<QTimeEdit>(u"time"_s)->time(), QTime(9, 0));
}

TEST_F(EditorFixture, closingTheSheetStopsAReadingUnderWay)
{
    using namespace std::chrono_literals;
    fakes.ai = AIAvailability::available();
    const QString pickTen = FakeModel::json(QJsonObject{{u"time"_s, u"10"_s}});
    // With an answer that takes an hour, the reading is certain to be still under way when the
    // sheet is closed.
    fakes.model = std::make_shared<FakeModel>(pickTen, /*delay=*/1h);  // rival times: the model is asked
    open(EditorRequest::make(newTask(), std::nullopt, std::nullopt, u"at 9 or at 10"_s));
    auto *describer = editor->findChild<ScheduleDescriber *>();
    ASSERT_NE(describer, nullptr);
    EXPECT_TRUE(describer->busy());
    EXPECT_TRUE(shows(u"describeBusy"_s));
    click(u"cancelButton"_s);
    // Two stages are checked. The describer drops its work as soon as Cancel is pressed, while the
    // reading itself may need a moment to stop, which is why that check waits.
    EXPECT_FALSE(describer->busy());
    EXPECT_FALSE(describer->hasTask());
    ASSERT_EVENTUALLY_WITHIN(!describer->isReading(), kEditorWaitMs);
}

TEST_F(EditorFixture, aSentenceIsIgnoredWhileTheModelIsUnusable)
{
    // No availability is set here, so the model counts as unusable. The sentence in the request
    // must then be dropped and not kept in the hidden box.
    open(EditorRequest::make(newTask(), std::nullopt, std::nullopt, u"every weekday at 7:30"_s));
    EXPECT_FALSE(shows(u"describeScheduleBox"_s));
    EXPECT_TRUE(child<QLineEdit>(u"describeSentence"_s)->text().isEmpty());
}

TEST_F(EditorFixture, escapeAndCancelCloseWithoutSaving)
{
    openNew();
    QSignalSpy finished(editor.get(), &QDialog::finished);
    // The key goes to the text field, which must let it pass on to the dialog.
    QTest::keyClick(field(u"name"_s), Qt::Key_Escape);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Rejected));
    EXPECT_FALSE(editor->isVisible());

    openNew();
    QSignalSpy cancelled(editor.get(), &QDialog::finished);
    click(u"cancelButton"_s);
    EXPECT_EQ(cancelled.size(), 1);
    // Looks at the folder itself: after both ways of closing, no plist has been written.
    EXPECT_TRUE(QDir(fakes.paths().launchAgents).isEmpty());
}

TEST_F(EditorFixture, aTaskOpenedAndSavedUnchangedIsUnchanged)
{
    TaskDefinition task;
    task.name = u"Sync notes"_s;
    task.label = u"local.pellimore.sync-notes"_s;
    task.trigger = Trigger::weekly({0, 3}, 6, 45);
    task.action = TaskAction::script(u"/Users/me/bin/sync"_s,
                                     {u"--to"_s, u"My Disk"_s, QString(), u"say \"hi\""_s, u"it's"_s, u"\"'"_s});
    task.workingDirectory = u"/Users/me/Notes"_s;
    task.conditions = {true, false, 20, HourWindow(1320, 360)};
    task.retry = {2, 180};
    // Saved through the service and not the form, so the plist to be opened does not depend on the
    // editor under test.
    ASSERT_NO_THROW(model->service()->save(task, std::nullopt, /*load=*/true));
    QFuture<void> refresh = model->refresh();
    // The row for the task exists once the refresh has finished; reading the rows earlier could
    // miss it.
    ASSERT_EVENTUALLY_WITHIN(refresh.isFinished(), kEditorWaitMs);
    const QList<JobRow> rows = model->rows();
    const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const JobRow &r) { return r.entry.label == task.label; });
    ASSERT_NE(row, rows.cend());
    model->editTask(*row);
    ASSERT_TRUE(model->editor().has_value());
    open(*model->editor());
    // The last argument holds both kinds of quote and is written in two touching pieces: the
    // double quote between single quotes, then the single quote between double quotes. With no
    // space between them they read back as one word.
    EXPECT_EQ(field(u"arguments"_s)->text(), u"--to \"My Disk\" \"\" 'say \"hi\"' \"it's\" '\"'\"'\""_s);
    // The summary joins the arguments with plain spaces and no quotes, so the empty argument shows
    // as two spaces in a row.
    EXPECT_EQ(validation(), u"Every Wednesday and Sunday at 6:45 AM · Run /Users/me/bin/sync --to My Disk  say "
                            u"\"hi\" it's \"' · 3 conditions"_s);
    const TaskDefinition saved = saveAndReadBack();
    EXPECT_EQ(JobFixtures::taskPlist(saved), JobFixtures::taskPlist(task));
    EXPECT_EQ(saved, task);
    EXPECT_EQ(model->notice(), (Notice{u"Saved “Sync notes”."_s, false}));
}

TEST_F(EditorFixture, aFailedSaveLeavesTheSheetOpenAsItWas)
{
    // The fake refuses the loading step with exit code 5, so the save fails after the form itself
    // was found valid.
    fakes.launchctl->answer(u"bootstrap"_s, {5, u"Bootstrap failed: 5: Input/output error"_s});
    openNew();
    type(u"name"_s, u"Refused"_s);
    type(u"path"_s, u"/bin/echo"_s);
    QSignalSpy finished(editor.get(), &TaskEditor::saveFinished);
    click(u"saveButton"_s);
    // Off while the save runs, and on again below once it has failed, so the user can try again
    // with the same entries.
    EXPECT_FALSE(canSave());
    ASSERT_TRUE(finished.wait(kEditorWaitMs));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->isSaving());
    EXPECT_TRUE(canSave());
    EXPECT_EQ(field(u"name"_s)->text(), u"Refused"_s);
    EXPECT_EQ(field(u"path"_s)->text(), u"/bin/echo"_s);
    ASSERT_TRUE(model->notice().has_value());
    EXPECT_TRUE(model->notice()->isError);
    EXPECT_THAT(model->notice()->text.toStdString(), testing::HasSubstr("Bootstrap failed"));
}

TEST_F(EditorFixture, returnSavesOnlyWhileSavingIsOffered)
{
    openNew();
    QSignalSpy finished(editor.get(), &TaskEditor::saveFinished);
    // The form has no name or path yet, so Return must neither save nor close the sheet.
    QTest::keyClick(field(u"name"_s), Qt::Key_Return);
    QTest::qWait(0);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(editor->isVisible());

    type(u"name"_s, u"By keyboard"_s);
    type(u"path"_s, u"/bin/echo"_s);
    QTest::keyClick(field(u"path"_s), Qt::Key_Return);
    ASSERT_TRUE(finished.wait(kEditorWaitMs));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_FALSE(editor->isVisible());
    // The label follows the typed name, so the plist is found under `by-keyboard`.
    EXPECT_TRUE(QFile::exists(fakes.paths().plistURL(u"local.pellimore.by-keyboard"_s)));
}

TEST_F(EditorFixture, theMainWindowOpensTheEditorForEachRequestUntilItCloses)
{
    MainWindow window(*model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Looks the sheet up afresh on each call, because the window deletes and replaces it; a kept
    // pointer could outlive its sheet.
    const auto sheet = [&window] { return window.findChild<TaskEditor *>(); };
    EXPECT_EQ(sheet(), nullptr);

    window.findChild<QAction *>(u"toolbarNewTask"_s)->trigger();
    ASSERT_EVENTUALLY_WITHIN(sheet() && sheet()->isVisible(), kEditorWaitMs);
    EXPECT_EQ(sheet()->request(), *model->editor());
    EXPECT_TRUE(sheet()->isWindow());
    EXPECT_EQ(sheet()->windowModality(), Qt::WindowModal);

    // A saved task closes the sheet, which clears the request.
    QTest::keyClicks(sheet()->findChild<QLineEdit *>(u"name"_s), u"From the window"_s);
    QTest::keyClicks(sheet()->findChild<QLineEdit *>(u"path"_s), u"/bin/echo"_s);
    sheet()->findChild<QAction *>(u"saveTask"_s)->trigger();
    // The request goes first and the sheet may follow later, as its removal is not immediate.
    // Hence two separate waits.
    ASSERT_EVENTUALLY_WITHIN(!model->editor().has_value(), kEditorWaitMs);
    ASSERT_EVENTUALLY_WITHIN(sheet() == nullptr, kEditorWaitMs);
    EXPECT_EQ(model->notice(), (Notice{u"Created “From the window”."_s, false}));
    EXPECT_TRUE(QFile::exists(fakes.paths().plistURL(u"local.pellimore.from-the-window"_s)));

    // A new request replaces an open editor with a fresh one; Cancel clears the request.
    model->newTask();
    ASSERT_EVENTUALLY_WITHIN(sheet() != nullptr, kEditorWaitMs);
    // Turns null when the sheet is deleted, which lets the test see that the old one is really
    // gone and not just hidden.
    QPointer<TaskEditor> first = sheet();
    QTest::keyClicks(first->findChild<QLineEdit *>(u"name"_s), u"Half typed"_s);
    model->newTask();
    ASSERT_EVENTUALLY_WITHIN(first.isNull(), kEditorWaitMs);
    ASSERT_EVENTUALLY_WITHIN(sheet() != nullptr, kEditorWaitMs);
    // The half typed name must not carry over: the second request starts from a new form.
    EXPECT_TRUE(sheet()->fields().name.isEmpty());
    sheet()->findChild<QAction *>(u"cancelEditor"_s)->trigger();
    EXPECT_FALSE(model->editor().has_value());
}

// The sheet opens as the main window opens it, with its first field, the name, taking what the
// user types straight away: for a new task, and for one opened to be edited, whose name is
// selected whole, as a sheet's first field is, so typing replaces it.
TEST_F(EditorFixture, typingAsTheSheetOpensGoesIntoTheName)
{
    const TaskDefinition task = ModelBench::task(u"local.pellimore.sync"_s, u"Sync"_s);
    ASSERT_NO_THROW(model->service()->save(task, std::nullopt, /*load=*/true));
    MainWindow window(*model);
    window.show();
    // Waits for an active window and not just a visible one, because keyboard focus goes to the
    // active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The edit case needs the task's row, which is there once the first loading has finished.
    ASSERT_EVENTUALLY_WITHIN(!model->loading(), kEditorWaitMs);
    const auto sheet = [&window] { return window.findChild<TaskEditor *>(); };

    struct Case {
        const char *name;
        std::function<void()> open;
        QString typed;
    };
    const Case cases[] = {
        {"New Task", [&] { window.findChild<QAction *>(u"toolbarNewTask"_s)->trigger(); }, u"Back up"_s},
        {"Edit",
         [&] {
             const QList<JobRow> rows = model->rows();
             const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const JobRow &r) { return r.entry.label == task.label; });
             ASSERT_NE(row, rows.cend());
             model->editTask(*row);
         },
         u"Sync notes"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ASSERT_EVENTUALLY_WITHIN(sheet() && sheet()->isVisible(), kEditorWaitMs);
        auto *name = sheet()->findChild<QLineEdit *>(u"name"_s);
        // The sheet may be visible before it becomes the active window, and focus can be judged
        // just after that.
        ASSERT_EVENTUALLY_WITHIN(QApplication::activeWindow() == sheet(), kEditorWaitMs);
        ASSERT_EQ(QApplication::focusWidget(), name);
        // Types into whatever has the focus, as a real keyboard would. In the edit case the result
        // must be `Sync notes` alone; text added to the old name would read `SyncSync notes`.
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        EXPECT_EQ(name->text(), c.typed);
        sheet()->findChild<QAction *>(u"cancelEditor"_s)->trigger();
        ASSERT_EVENTUALLY_WITHIN(sheet() == nullptr, kEditorWaitMs);
    }
}

// Takes pictures of the sheet in four states: a new task, an edit, the same edit scrolled to its
// conditions, and a new task with a described schedule.
TEST_F(EditorFixture, screenshots)
{
    openNew();
    type(u"name"_s, u"Back up my notes"_s);
    type(u"path"_s, u"/Users/me/bin/backup-notes"_s);
    type(u"arguments"_s, u"--to \"My Disk\""_s);
    Screenshot::take(editor.get(), u"task-editor-new"_s);

    TaskDefinition task;
    task.name = u"Tidy Downloads"_s;
    task.label = u"local.pellimore.tidy-downloads"_s;
    task.trigger = Trigger::weekly({1, 3, 5}, 18, 30);
    task.action = TaskAction::command(u"find ~/Downloads -mtime +30 -delete"_s);
    task.workingDirectory = u"/Users/me/Downloads"_s;
    task.conditions = {true, true, 10, HourWindow(1320, 360)};
    task.retry = {3, 300};
    open(EditorRequest::make(task, JobEntry{}));
    Screenshot::take(editor.get(), u"task-editor-edit"_s);
    open(EditorRequest::make(task, JobEntry{}, u"conditions"_s));
    QScrollBar *bar = child<QScrollArea>(u"editorScroll"_s)->verticalScrollBar();
    // The scrolling starts after a delay, so a picture taken at once would show the top of the
    // form.
    ASSERT_EVENTUALLY_WITHIN(bar->value() > 0, kEditorWaitMs);
    const QImage shot = Screenshot::take(editor.get(), u"task-editor-edit-conditions"_s);
    // On a screen with two pixels per point the picture is 1280 by 1440; dividing by the ratio
    // gives the sheet's size in points.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(640, 720));

    // A new task opened with a sentence, on a Mac whose model can be used.
    fakes.ai = AIAvailability::available();
    fakes.model = std::make_shared<FakeModel>(FakeModel::json(QJsonObject{}));
    open(EditorRequest::make(newTask(), std::nullopt, std::nullopt, u"every weekday at 7:30"_s));
    // The card comes when the sentence has been read, so the picture has to wait for it.
    ASSERT_EVENTUALLY_WITHIN(shows(u"proposalCard"_s), kEditorWaitMs);
    Screenshot::take(editor.get(), u"task-editor-describe"_s);
}
