/*
 * Exercises the job browser inside a real main window that the ShownMainWindow fixture provides,
 * working from both sides: a test changes the model and checks the widgets, or clicks and types in
 * the widgets and checks the model. Most tests put a built snapshot straight into the model, while
 * the test of a confirmed deletion writes plists into the fake home and refreshes. Commands to
 * launchctl end in a fake that records them, so a test can check both what was sent and that
 * nothing was. Results that need the event loop, such as loads, notices, layout and the removal of
 * closed dialogs, are awaited with the ASSERT_EVENTUALLY macros; a plain EXPECT right after an
 * action demands that the effect is there when the call returns.
 */
#include "Zentrova/browser/MainView.h"

#include "Eventually.h"
#include "Screenshot.h"
#include "TestFiles.h"
#include "TextRoom.h"
#include "Zentrova/browser/JobListView.h"
#include "Zentrova/browser/NoticeBar.h"
#include "Zentrova/browser/Sidebar.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/panes/AgentView.h"
#include "Zentrova/shell/MainWindow.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/ShownMainWindow.h"
#include "Zentrova/testing/SnapshotBuilder.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Symbols.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

using Launchd = SnapshotBuilder::Launchd;

// Looks up widgets and actions by object name at the moment of use, so the names are part of what
// these tests fix: renaming an object breaks them even when its behaviour stays the same.
class MainViewTest : public ShownMainWindow
{
protected:
    // GoogleTest's fatal ASSERT macros can't be used in a function that returns a value, so a
    // missing object is recorded with its name and null goes back to the caller.
    template <typename T>
    T *find(const char *name) const
    {
        auto *found = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The search covers everything below the window, so it also finds actions outside the tool
    // bar, such as "dismissNoticeAction" on the notice bar.
    QAction *command(const char *name) const { return find<QAction>(name); }
};

// One kind of selected row and the tool bar state it must lead to: four enabled flags, and the
// title and symbol of the button that turns a job on or off.
struct ToolBarCase {
    const char *name;
    std::optional<Ownership> ownership;  // none: no row selected
    Launchd launchd;
    bool runNow, turn, edit, deleteJob;
    const char *turnTitle;
    const char *turnSymbol;
};

// Run Now and the Turn button read different facts. A task that is on but not loaded can be run,
// yet its button already says "Turn On", while a task that is off offers "Turn On" with Run Now
// disabled. For other owners the buttons are disabled whatever launchd reports, as the running job
// of another app shows, and the disabled Turn button reads "Turn Off", just as it does with no
// selection.
const ToolBarCase kToolBarCases[] = {
    {"nothing selected", std::nullopt, Launchd(), false, false, false, false, "Turn Off", "pause.circle"},
    {"program's task, on", Ownership::Zentrova, Launchd(), true, true, true, true, "Turn Off", "pause.circle"},
    {"program's task, off", Ownership::Zentrova, Launchd::turnedOff(true), false, true, true, true, "Turn On", "power"},
    {"program's task, on but not loaded", Ownership::Zentrova, Launchd::notLoaded(), true, true, true, true, "Turn On", "power"},
    {"mine, on", Ownership::Mine, Launchd(), true, true, false, true, "Turn Off", "pause.circle"},
    {"mine, off", Ownership::Mine, Launchd::turnedOff(false), false, true, false, true, "Turn On", "power"},
    {"other app", Ownership::OtherApp, Launchd::running(4), false, false, false, false, "Turn Off", "pause.circle"},
    {"apple", Ownership::Apple, Launchd(), false, false, false, false, "Turn Off", "pause.circle"},
};

} // namespace

// The window is already shown when the test body starts, so the refresh of the first show has left
// its mark in the fake before anything here acts.
TEST_F(MainViewTest, theFirstShowRefreshesOnceAndTheToolBarRefreshesAgain)
{
    // Counts the calls whose whole argument list is "list"; a call with further arguments would
    // not match.
    const qsizetype listed = fakes.launchctl->calls().count(QStringList{u"list"_s});
    EXPECT_EQ(listed, 1);
    // Hiding and showing sends the view a second show event, which must not start another refresh.
    // Waiting until the model is no longer loading gives a wrongly started one time to show up in
    // the count.
    window.hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EVENTUALLY(!model.loading());
    EXPECT_EQ(fakes.launchctl->calls().count(QStringList{u"list"_s}), 1);

    // The spy is made after the earlier loads, so the one signal it waits for belongs to the
    // Refresh command.
    QSignalSpy snapshots(&model, &AppModel::snapshotChanged);
    command("toolbarRefresh")->trigger();
    ASSERT_EVENTUALLY_EQ(snapshots.size(), 1);
    EXPECT_EQ(fakes.launchctl->calls().count(QStringList{u"list"_s}), 2);
    EXPECT_TRUE(command("toolbarNewTask")->isEnabled());
    EXPECT_TRUE(command("toolbarRefresh")->isEnabled());
}

// Checks both directions between sidebar and model, and that the badges count what the search
// leaves over.
TEST_F(MainViewTest, theSidebarSwitchesPanesAndItsBadgesFollowTheSearch)
{
    model.setSnapshot(SnapshotBuilder::realistic(fakes.home(), fakes.now));
    auto *sidebar = find<Sidebar>("sidebar");
    auto *stack = find<QStackedWidget>("paneStack");
    auto *search = find<QLineEdit>("search");
    // Compares each job pane's badge with the model's own filtered rows. The fixed 14 and 2 below
    // keep this from passing when the badge and the model are wrong in the same way.
    for (Pane pane : {Pane::Mine, Pane::Failing, Pane::All, Pane::OtherApps, Pane::Apple}) {
        SCOPED_TRACE(Panes::rawValue(pane).toStdString());
        EXPECT_EQ(sidebar->badge(pane), QString::number(model.visibleRows(pane).size()));
    }
    EXPECT_EQ(sidebar->badge(Pane::Mine), u"14"_s);
    EXPECT_EQ(sidebar->badge(Pane::Backups), u"2"_s);
    EXPECT_EQ(sidebar->badge(Pane::Agent), QString());

    QTest::keyClicks(search, u"north"_s);
    EXPECT_EQ(model.search(), u"north"_s);
    // The two matches are both jobs of other apps, so All and Other Apps show 2. A pane with no
    // match shows an empty badge, not "0". The badge for Backups stays at 2 because the search
    // does not filter it.
    EXPECT_EQ(sidebar->badge(Pane::All), u"2"_s);
    EXPECT_EQ(sidebar->badge(Pane::OtherApps), u"2"_s);
    EXPECT_EQ(sidebar->badge(Pane::Mine), QString());
    EXPECT_EQ(sidebar->badge(Pane::Apple), QString());
    EXPECT_EQ(sidebar->badge(Pane::Backups), u"2"_s);

    QSignalSpy paneChanges(&model, &AppModel::paneChanged);
    // An item view gets its mouse events through its viewport, and visualItemRect() is in viewport
    // coordinates, so the click goes there and not to the sidebar itself.
    const auto click = [sidebar](Pane pane) {
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualItemRect(sidebar->item(pane)).center());
    };
    click(Pane::Backups);
    EXPECT_EQ(model.pane(), Pane::Backups);
    EXPECT_EQ(stack->currentWidget(), find<QScrollArea>("backupsScroll"));
    EXPECT_EQ(search->text(), u"north"_s);
    // Clicking the pane that is already chosen must not announce a change. The count stays at 1
    // here and reaches 3 below, after the clicks on Agent and Other Apps.
    click(Pane::Backups);
    EXPECT_EQ(paneChanges.size(), 1);
    click(Pane::Agent);
    EXPECT_EQ(stack->currentWidget(), find<QScrollArea>("agentScroll"));
    click(Pane::OtherApps);
    EXPECT_EQ(stack->currentWidget()->objectName(), u"jobSplit"_s);
    EXPECT_EQ(paneChanges.size(), 3);

    // The model's pane and search reach the sidebar and the field.
    model.setPane(Pane::Apple);
    EXPECT_EQ(sidebar->currentPane(), Pane::Apple);
    model.setSearch(u"apple"_s);
    EXPECT_EQ(search->text(), u"apple"_s);
}

// Runs the table above against one window, so each case also checks that the state left by the
// case before it is fully replaced.
TEST_F(MainViewTest, theToolBarFollowsTheSelectedRow)
{
    for (const ToolBarCase &c : kToolBarCases) {
        SCOPED_TRACE(c.name);
        SnapshotBuilder jobs(fakes.home(), fakes.now);
        std::optional<QString> path;
        // An empty optional equals no ownership value, so the case without a selection takes
        // neither branch, adds no job and leaves the path empty.
        if (c.ownership == Ownership::Zentrova)
            path = jobs.task(u"Backup"_s, Trigger::daily(9, 0), c.launchd);
        else if (c.ownership)
            path = jobs.job(u"local.job"_s, *c.ownership,
                            *c.ownership == Ownership::Mine ? jobs.userAgents() : SnapshotBuilder::sharedAgents(), {}, c.launchd);
        // The snapshot goes in before the selection, so that the selected path names a row the
        // model already holds.
        model.setSnapshot(jobs.snapshot());
        model.setSelection(path);
        EXPECT_TRUE(command("toolbarNewTask")->isEnabled());
        EXPECT_EQ(command("toolbarRunNow")->isEnabled(), c.runNow);
        EXPECT_EQ(command("toolbarTurn")->isEnabled(), c.turn);
        EXPECT_EQ(command("toolbarEdit")->isEnabled(), c.edit);
        EXPECT_EQ(command("toolbarDelete")->isEnabled(), c.deleteJob);
        EXPECT_TRUE(command("toolbarRefresh")->isEnabled());
        EXPECT_EQ(command("toolbarTurn")->text(), QString::fromLatin1(c.turnTitle));
        EXPECT_EQ(Symbols::name(command("toolbarTurn")), QString::fromLatin1(c.turnSymbol));
    }
}

// Fixes the wording of the tool tips and the symbols of the buttons that don't depend on the
// selection.
TEST_F(MainViewTest, theToolBarsHelpTextsNameTheMenuShortcuts)
{
    // The expected shortcut is built with NativeText, as its spelling differs by platform: Ctrl+N
    // on one, the command sign and N on macOS.
    const QString newTask = QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText);
    EXPECT_EQ(command("toolbarNewTask")->toolTip(), u"Make a new task ("_s + newTask + u")"_s);
    EXPECT_EQ(command("toolbarEdit")->toolTip(), u"Edit the task (tasks made in Pellimore only)"_s);
    EXPECT_EQ(command("toolbarDelete")->toolTip(), u"Delete the task (a backup copy is kept)"_s);
    EXPECT_EQ(Symbols::name(command("toolbarNewTask")), u"plus"_s);
    EXPECT_EQ(Symbols::name(command("toolbarRefresh")), u"arrow.clockwise"_s);
    EXPECT_EQ(find<QLineEdit>("search")->placeholderText(), u"Find a job"_s);
}

// Goes through the commands in turn on one task that is on but not loaded, and checks what each
// sends to launchctl or writes to the model.
TEST_F(MainViewTest, theToolBarsCommandsActOnTheSelectedRow)
{
    SnapshotBuilder jobs(fakes.home(), fakes.now);
    const QString path = jobs.task(u"Backup"_s, Trigger::daily(9, 0), Launchd::notLoaded());
    model.setSnapshot(jobs.snapshot());
    // This is launchctl's form for a job in a user's login session: the domain "gui", the user id,
    // then the label.
    const QString service = u"gui/501/local.pellimore.backup"_s;

    // With nothing selected, the commands that need a row do nothing, even when triggered.
    for (const char *name : {"toolbarRunNow", "toolbarTurn", "toolbarEdit", "toolbarDelete"}) {
        // Triggering a disabled QAction does nothing, so the actions are enabled by force. Only
        // then does this reach the code behind them and show that it copes with having no row.
        command(name)->setEnabled(true);
        command(name)->trigger();
    }
    EXPECT_FALSE(model.pendingDelete().has_value());
    EXPECT_TRUE(fakes.launchctl->changes().isEmpty());
    EXPECT_FALSE(model.editor().has_value());

    model.setSelection(path);
    command("toolbarRunNow")->trigger();
    ASSERT_EVENTUALLY(model.notice() == (Notice{u"Started “Backup”."_s, false}));
    // Comparing the whole list shows that Run Now sends one change only: it doesn't enable the
    // task as a side effect.
    EXPECT_EQ(fakes.launchctl->changes(), (QList<QStringList>{{u"kickstart"_s, service}}));

    // Not loaded, so the second button turns the task on.
    model.setSnapshot(jobs.snapshot());
    model.setSelection(path);
    ASSERT_EQ(command("toolbarTurn")->text(), u"Turn On"_s);
    command("toolbarTurn")->trigger();
    ASSERT_EVENTUALLY(model.notice() == (Notice{u"Turned “Backup” on."_s, false}));
    // The list keeps growing through the test, so mid(1) skips the kickstart from Run Now. Only
    // the first step of turning on is checked; calls after it are left open.
    EXPECT_EQ(fakes.launchctl->changes().mid(1).first(), (QStringList{u"enable"_s, service}));

    // The snapshot and the selection are set again so that Edit starts from the known row,
    // whatever turning the task on has left in the model.
    model.setSnapshot(jobs.snapshot());
    model.setSelection(path);
    command("toolbarEdit")->trigger();
    ASSERT_TRUE(model.editor().has_value());
    EXPECT_EQ(model.editor()->task.name, u"Backup"_s);
    // A request to edit carries the entry it will replace, while one for a new task carries none.
    // New Task below is triggered with the edit request still set, so it must overwrite that
    // request as a whole.
    ASSERT_TRUE(model.editor()->replacing.has_value());
    EXPECT_EQ(model.editor()->replacing->path, path);

    command("toolbarNewTask")->trigger();
    EXPECT_EQ(model.editor()->task.label, u"local.pellimore.new-task"_s);
    EXPECT_FALSE(model.editor()->replacing.has_value());
}

// Follows a notice through appearing, being replaced and being dismissed, using the height of the
// pane stack to see whether the bar takes room and gives it back.
TEST_F(MainViewTest, theNoticeBarShowsTheNoticeAndDismissClearsIt)
{
    auto *bar = find<NoticeBar>("noticeBar");
    auto *stack = find<QStackedWidget>("paneStack");
    EXPECT_FALSE(bar->isVisible());
    const int fullHeight = stack->height();

    // The name holds tags on purpose: the label's text must keep them character for character.
    model.setNotice(Notice{u"Deleted “<b>Backup</b>”. A copy is in Deleted (Backups)."_s, false});
    ASSERT_EVENTUALLY(stack->height() < fullHeight);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->findChild<ElidedLabel *>(u"noticeText"_s)->text(), u"Deleted “<b>Backup</b>”. A copy is in Deleted (Backups)."_s);
    EXPECT_EQ(Symbols::name(bar->findChild<QLabel *>(u"noticeIcon"_s)), u"checkmark.circle.fill"_s);

    // The flag in the notice picks the icon: false gives the check mark, true the warning
    // triangle. The second notice replaces the first without a dismissal between them.
    model.setNotice(Notice{u"It isn't loaded. Turn it on first."_s, true});
    EXPECT_EQ(Symbols::name(bar->findChild<QLabel *>(u"noticeIcon"_s)), u"exclamationmark.triangle.fill"_s);

    // Dismissing clears the model's notice, and the bar hides as a result, both before trigger()
    // returns. The stack grows back only with the next layout, so its height is awaited.
    command("dismissNoticeAction")->trigger();
    EXPECT_FALSE(model.notice().has_value());
    EXPECT_FALSE(bar->isVisible());
    ASSERT_EVENTUALLY_EQ(stack->height(), fullHeight);
}

// Both ways of saying no must clear the pending delete, send nothing to launchctl and leave the
// selection alone.
TEST_F(MainViewTest, deletingAsksFirstAndCancelOrEscapeLeaveTheJob)
{
    SnapshotBuilder jobs(fakes.home(), fakes.now);
    const QString path = jobs.task(u"Water “Plants”"_s, Trigger::daily(8, 0), Launchd());
    model.setSnapshot(jobs.snapshot());
    command("toolbarDelete")->trigger();
    EXPECT_FALSE(model.pendingDelete().has_value()) << "nothing selected";

    model.setSelection(path);
    for (const char *dismissal : {"cancel", "escape"}) {
        SCOPED_TRACE(dismissal);
        command("toolbarDelete")->trigger();
        ASSERT_TRUE(model.pendingDelete().has_value());
        EXPECT_EQ(model.pendingDelete()->entry.path, path);
        QMessageBox *box = nullptr;
        ASSERT_EVENTUALLY((box = window.findChild<QMessageBox *>(u"deleteConfirmation"_s)) && box->isVisible());
        // The task's name has curly quotes of its own. They stay as they are inside the pair the
        // question adds, which is why two closing quotes meet at the end.
        EXPECT_EQ(box->text(), u"Delete “Water “Plants””?"_s);
        // Plain text keeps a name with tags in it from being drawn as formatted text.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->informativeText(), u"Pellimore unloads it and moves its plist to Deleted (Backups), where you can "
                                          "restore it. Its run history is kept."_s);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        // Wrapping the pointer in a QByteArray makes this compare the characters; two bare char
        // pointers would be compared by address.
        if (QByteArray(dismissal) == "cancel")
            box->findChild<QPushButton *>(u"cancelDelete"_s)->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
        // The model is cleared by the time the dialog has been dismissed, but the box itself goes
        // later. Waiting for it to disappear also keeps the next pass from finding the old box by
        // its name.
        EXPECT_FALSE(model.pendingDelete().has_value());
        ASSERT_EVENTUALLY(window.findChild<QMessageBox *>(u"deleteConfirmation"_s) == nullptr);
    }
    EXPECT_TRUE(fakes.launchctl->changes().isEmpty());
    EXPECT_EQ(model.selection(), std::optional<QString>(path));

    // The confirmation follows pendingDelete alone: cleared elsewhere, it closes.
    model.setPendingDelete(model.selectedRow());
    ASSERT_EVENTUALLY(window.findChild<QMessageBox *>(u"deleteConfirmation"_s) != nullptr);
    model.setPendingDelete(std::nullopt);
    ASSERT_EVENTUALLY(window.findChild<QMessageBox *>(u"deleteConfirmation"_s) == nullptr);
}

// Uses real plist files in the fake home, so the deletion can be checked on disk and not just in
// the model.
TEST_F(MainViewTest, onlyTheConfirmationsDeleteButtonDeletesAndItDeletesTheRowItAsked)
{
    const QString folder = fakes.paths().launchAgents;
    for (const QString &label : {u"local.keep"_s, u"local.old"_s})
        ASSERT_TRUE(TestFiles::tryWrite(folder + u"/"_s + label + u".plist"_s, JobFixtures::plist(label)));
    model.refresh();
    ASSERT_EVENTUALLY_EQ(model.rows().size(), 2);
    const QString old = folder + u"/local.old.plist"_s;
    model.setSelection(old);
    command("toolbarDelete")->trigger();
    QMessageBox *box = nullptr;
    ASSERT_EVENTUALLY((box = window.findChild<QMessageBox *>(u"deleteConfirmation"_s)) && box->isVisible());
    // The selection moving on while the confirmation is open does not change what it deletes.
    model.setSelection(folder + u"/local.keep.plist"_s);
    // While the question is open, nothing has been touched.
    EXPECT_TRUE(QFile::exists(old));

    // The selection now points at local.keep, so a deletion that read the selection instead of the
    // pending row would remove the wrong file. The checks on both files below would catch that.
    box->findChild<QPushButton *>(u"confirmDelete"_s)->click();
    // The pending row is cleared at once, while the deletion is still under way; its end is seen
    // by the notice.
    EXPECT_FALSE(model.pendingDelete().has_value());
    ASSERT_EVENTUALLY(model.notice() == (Notice{u"Deleted “local.old”. A copy is in Deleted (Backups)."_s, false}));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(folder + u"/local.keep.plist"_s));
    // The badge is awaited on its own, because the new count of backups need not be there when the
    // notice is.
    ASSERT_EVENTUALLY_EQ(find<Sidebar>("sidebar")->badge(Pane::Backups), u"1"_s);
}

// Selecting a row is enough to load its detail; no other call is made here.
TEST_F(MainViewTest, changingTheSelectionLoadsItsDetail)
{
    SnapshotBuilder jobs(fakes.home(), fakes.now);
    const QString first = jobs.job(u"local.one"_s, Ownership::Mine, jobs.userAgents(), {}, Launchd());
    const QString second = jobs.job(u"local.two"_s, Ownership::Mine, jobs.userAgents(), {}, Launchd());
    model.setSnapshot(jobs.snapshot());
    // One change at a time: loads of two quick changes are not ordered, and the one that ends last
    // is kept even when it is not the selected row's (the detail view then hides it).
    for (const QString &selected : {first, second}) {
        model.setSelection(selected);
        ASSERT_EVENTUALLY(model.detail().has_value() && model.detail()->id == selected);
    }
    // Dropping the selection has nothing to load, so the detail must be gone when the call
    // returns, without a wait.
    model.setSelection(std::nullopt);
    EXPECT_FALSE(model.detail().has_value());
}

// Checks where a plugged-in view ends up and that the view takes ownership: replacing a view
// deletes the one before it.
TEST_F(MainViewTest, otherViewsPlugIntoTheDetailSideAndTheToolPanes)
{
    MainView *view = window.view();
    auto *detail = new QLabel(u"detail"_s);
    view->setDetailView(detail);
    EXPECT_EQ(view->detailView(), detail);
    EXPECT_EQ(detail->parentWidget(), find<QWidget>("detailSlot"));
    // A QPointer turns null when its object is destroyed. No event loop runs between the
    // replacement and the check, so the old view has to be deleted within setDetailView() itself
    // and not by deleteLater().
    QPointer<QLabel> replaced = detail;
    view->setDetailView(new QLabel(u"another"_s));
    EXPECT_TRUE(replaced.isNull());

    auto *backups = new QLabel(u"backups"_s);
    view->setToolPane(Pane::Backups, backups);
    EXPECT_EQ(view->toolPane(Pane::Backups), backups);
    // The other tool pane keeps the view the window put there.
    EXPECT_NE(qobject_cast<AgentView *>(view->toolPane(Pane::Agent)), nullptr);
    model.setPane(Pane::Backups);
    ASSERT_EVENTUALLY(backups->isVisible());
    // The position is measured against the scroll area's content widget, so it shows the 24 pixels
    // of padding at the left and the top.
    EXPECT_EQ(backups->mapTo(find<QScrollArea>("backupsScroll")->widget(), QPoint(0, 0)), QPoint(24, 24));
}

TEST_F(MainViewTest, aSheetIsOpenWhileItsRequestIsSet)
{
    MainView *view = window.view();
    int built = 0;
    view->setEditorSheet([&built](const EditorRequest &request, QWidget *parent) {
        ++built;
        auto *sheet = new QDialog(parent);
        sheet->setObjectName(u"editorSheet"_s);
        sheet->setWindowTitle(request.task.name);
        return sheet;
    });
    // Looks the sheet up anew each time, since every request gets its own dialog and the earlier
    // ones are deleted.
    const auto sheet = [this] { return window.findChild<QDialog *>(u"editorSheet"_s); };

    TaskDefinition task;
    task.name = u"First"_s;
    model.setEditor(EditorRequest::make(task, std::nullopt));
    ASSERT_EVENTUALLY(sheet() && sheet()->isVisible());
    EXPECT_EQ(sheet()->windowModality(), Qt::WindowModal);

    // Closing the sheet clears the request.
    sheet()->reject();
    EXPECT_FALSE(model.editor().has_value());
    ASSERT_EVENTUALLY(sheet() == nullptr);

    // A new request opens a fresh sheet; clearing the request closes it.
    model.setEditor(EditorRequest::make(task, std::nullopt));
    ASSERT_EVENTUALLY(sheet() != nullptr);
    QPointer<QDialog> first = sheet();
    task.name = u"Second"_s;
    model.setEditor(EditorRequest::make(task, std::nullopt));
    // The first sheet is closed while the second request is already set. If its closing cleared
    // whatever request the model held, the second sheet awaited below would not stay open.
    ASSERT_EVENTUALLY(first.isNull());
    ASSERT_EVENTUALLY(sheet() && sheet()->windowTitle() == u"Second"_s);
    // Three requests were made: the first, the one with the same task again, and "Second". The
    // same task still got a new sheet, as a sheet belongs to its request and not to the task.
    // Clearing the request below builds nothing.
    EXPECT_EQ(built, 3);
    model.setEditor(std::nullopt);
    ASSERT_EVENTUALLY(sheet() == nullptr);
    EXPECT_EQ(built, 3);
}

// Clearing the field has to reach the model as well, or the table would stay filtered by a word
// that is no longer shown.
TEST_F(MainViewTest, escapeInTheSearchFieldClearsIt)
{
    auto *search = find<QLineEdit>("search");
    search->setFocus();
    QTest::keyClicks(search, u"north"_s);
    ASSERT_EQ(model.search(), u"north"_s);
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(model.search(), QString());
    // An empty field passes Escape on and stays empty.
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(search->text(), QString());
}

// Rows to look through are worth more than room around one job's detail: a window larger than
// the default gives its extra height to the table.
TEST_F(MainViewTest, aLargerWindowGivesItsExtraHeightToTheJobTable)
{
    model.setSnapshot(SnapshotBuilder::realistic(fakes.home(), fakes.now));
    const QWidget *list = find<QWidget>("jobList");
    const QWidget *detail = find<QWidget>("detailSlot");
    window.resize(MainWindow::defaultSize);
    ASSERT_EVENTUALLY_EQ(window.size(), MainWindow::defaultSize);
    // The heights are read only after the split has been laid out; before that, the values taken
    // as the starting point would mean little.
    ASSERT_EVENTUALLY(list->height() + detail->height() > 500);
    const int listBefore = list->height();
    const int detailBefore = detail->height();
    EXPECT_GE(listBefore, 300);
    EXPECT_GE(detailBefore, 300);

    window.resize(1600, 1000);
    ASSERT_EVENTUALLY(list->height() > listBefore);
    // The table must gain more than three times what the detail gains. Of 200 extra pixels, a
    // share of 160 to 40 passes (160 > 120), while 150 to 50 fails (150 > 150 is false).
    EXPECT_GT(list->height() - listBefore, 3 * (detail->height() - detailBefore));
    EXPECT_GT(list->height(), detail->height());

    // A laptop's smaller window takes its lack of room from the table first.
    window.resize(MainWindow::fittedSize({1366, 738}));
    ASSERT_EVENTUALLY(list->height() < listBefore);
    // The detail's height is compared exactly, so the table has to bear the whole loss.
    EXPECT_EQ(detail->height(), detailBefore);
}

// The confirmation is as wide as an alert: its message wraps into two lines, not a narrow box's
// five, whether the task's name is short or longer than a line.
TEST_F(MainViewTest, theDeleteConfirmationHasRoomForItsWords)
{
    struct Case {
        const char *name;
        QString task;
        const char *shot;
    };
    const Case cases[] = {
        {"short name", u"Backup"_s, "main-window-delete-confirmation-short"},
        {"long name", u"Copy the whole photo library to the external drive every night, checksums and all"_s,
         "main-window-delete-confirmation"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotBuilder jobs(fakes.home(), fakes.now);
        const QString path = jobs.task(c.task, Trigger::daily(8, 0), Launchd());
        model.setSnapshot(jobs.snapshot());
        model.setSelection(path);
        command("toolbarDelete")->trigger();
        QMessageBox *box = nullptr;
        ASSERT_EVENTUALLY((box = window.findChild<QMessageBox *>(u"deleteConfirmation"_s)) && box->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        EXPECT_THAT(TextRoom::cutTexts(box), testing::IsEmpty());
        EXPECT_EQ(TextRoom::cutTitle(box), QString());
        const QLabel *message = nullptr;
        // The message label is found by its text, which the box also gives as its informative
        // text, so no object name inside QMessageBox is needed.
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == box->informativeText())
                message = label;
        }
        ASSERT_NE(message, nullptr);
        // At the greatest width a widget can have, the text doesn't wrap, so this is the height of
        // a single line with the label's own margins.
        const int oneLine = message->heightForWidth(QWIDGETSIZE_MAX);
        // One more line spacing allows exactly two lines. With a line height and spacing of 16
        // pixels, 32 passes and a third line, at 48, fails.
        EXPECT_LE(message->height(), oneLine + message->fontMetrics().lineSpacing());
        Screenshot::take(box, QString::fromLatin1(c.shot));
        // Closes the question before the next case, which needs a pending delete of its own to
        // open a box for its task.
        QTest::keyClick(box, Qt::Key_Escape);
        ASSERT_EVENTUALLY(!model.pendingDelete().has_value());
    }
}

namespace {

// Where the things a user points at lie on the screen: each row of the job table and each button
// of the detail, by name and global position; and how many table rows show whole.
struct PointerTargets {
    // Each entry is a string such as "row 3 at 412,260", so a failed comparison of two lists shows
    // what moved and where to.
    QStringList places;
    // Kept apart from the places because a row can keep its position and still be cut off when the
    // table gets shorter.
    int wholeRows = 0;
};

// Takes the places of all rows, also of those scrolled out of view, so a change in scrolling shows
// up as well. Positions are global, which catches a move of the table itself, not just of rows
// within it.
PointerTargets pointerTargets(const QWidget &window)
{
    PointerTargets targets;
    const auto *table = window.findChild<QTableView *>(u"jobTable"_s);
    const QRect viewport = table->viewport()->rect();
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        const QPoint at = table->viewport()->mapToGlobal(cell.topLeft());
        targets.places.append(u"row "_s + QString::number(row) + u" at "_s + QString::number(at.x()) + u","_s
                              + QString::number(at.y()));
        // The last pixel line of a row is left out of the test. A row covering 96 to 119 in a
        // viewport that ends at 118 still counts as whole; one pixel less room and it doesn't.
        targets.wholeRows += viewport.contains(cell.adjusted(0, 0, 0, -1)) ? 1 : 0;
    }
    const QWidget *detail = window.findChild<QWidget *>(u"jobDetail"_s);
    for (const QAbstractButton *button : detail->findChildren<QAbstractButton *>()) {
        // Buttons hidden within the window, for instance on a page that isn't shown, can't be
        // clicked, and their positions may be out of date.
        if (!button->isVisibleTo(&window))
            continue;
        const QPoint at = button->mapToGlobal(QPoint());
        targets.places.append(button->objectName() + u" "_s + button->text() + u" at "_s + QString::number(at.x())
                              + u","_s + QString::number(at.y()));
    }
    return targets;
}

} // namespace

// A notice that comes, changes or goes moves nothing the pointer may be on: the table's rows and
// the detail's buttons keep their places, and the table keeps as many rows in view. The notice's
// room comes out of the foot of the detail, in a fitted split and in one the user chose alike.
TEST_F(MainViewTest, aNoticeMovesNothingUnderThePointer)
{
    struct Case {
        const char *name;
        QSize window;
        std::optional<QList<int>> chosenSplit;
    };
    const Case cases[] = {
        {"default size, fitted split", MainWindow::defaultSize, std::nullopt},
        {"a 690-pixel window, fitted split", QSize(1180, 690), std::nullopt},
        {"the least window, fitted split", QSize(980, 640), std::nullopt},
        // Last: once chosen, the split stays the user's.
        {"default size, split chosen by hand", MainWindow::defaultSize, QList<int>{300, 400}},
    };
    model.setSnapshot(SnapshotBuilder::realistic(fakes.home(), fakes.now));
    const QList<JobRow> rows = model.visibleRows(Pane::Mine);
    // The pane also holds jobs without a task, so the first row that has one is picked; the detail
    // then has its Run Now button to wait for.
    const auto task = std::find_if(rows.begin(), rows.end(), [](const JobRow &row) { return row.task.has_value(); });
    ASSERT_NE(task, rows.end());
    model.setSelection(task->entry.path);
    ASSERT_EVENTUALLY(model.detail() && model.detail()->id == task->entry.path);
    // The detail's header shows its buttons once its load has arrived and been laid out.
    ASSERT_EVENTUALLY(window.findChild<QAbstractButton *>(u"detailRunNowButton"_s)
                      && window.findChild<QAbstractButton *>(u"detailRunNowButton"_s)->isVisibleTo(&window));
    const auto *bar = find<NoticeBar>("noticeBar");
    const QWidget *column = find<QWidget>("detailColumn");
    const auto *stack = find<QStackedWidget>("paneStack");
    // The notice bar sits at the foot of the column, under the pane content, once laid out.
    const auto laidOut = [&](bool notice) {
        // QRect::bottom() is the last line inside the rectangle, hence the 1: in a column 600
        // high, a bar 40 high at y 560 has its bottom at 599. Without a notice, the stack must
        // fill the column again. Waiting for this keeps positions from being read halfway through
        // a layout.
        return bar->isVisible() == notice
            && (notice ? stack->geometry().bottom() < bar->y() && bar->geometry().bottom() == column->height() - 1
                       : stack->height() == column->height());
    };
    // Two notices of different length, shown one after the other without a dismissal, also cover
    // the bar growing while it is visible.
    const Notice oneLine{u"Started “Back Up Photos”."_s, false};
    const Notice threeLines{u"Couldn't turn “Nightly Git Fetch” on: launchctl answered “Bootstrap failed: 5: Input/output "
                            "error”. Try again after a restart, or look at the plist in the Plist tab. "
                            "Nothing was changed, and the job stays as it was before you asked."_s,
                            true};

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.setNotice(std::nullopt);
        window.resize(c.window);
        ASSERT_EVENTUALLY_EQ(window.size(), c.window);
        // Restoring a split marks it as chosen, and nothing in this test undoes that, so the cases
        // with a fitted split have to run first.
        if (c.chosenSplit)
            window.view()->restoreJobSplit(*c.chosenSplit);
        ASSERT_EVENTUALLY(laidOut(false));
        const PointerTargets before = pointerTargets(window);
        // Without at least one whole row in view, the comparisons below would say nothing about
        // the table.
        ASSERT_GE(before.wholeRows, 1);

        for (const Notice &notice : {oneLine, threeLines}) {
            SCOPED_TRACE(notice.text.toStdString());
            model.setNotice(notice);
            ASSERT_EVENTUALLY(laidOut(true));
            ASSERT_GT(bar->height(), 0);
            const PointerTargets with = pointerTargets(window);
            EXPECT_EQ(with.places, before.places);
            // With a notice up, more whole rows would be fine but fewer would not. Once it is
            // dismissed, the count must be the same as before.
            EXPECT_GE(with.wholeRows, before.wholeRows);
        }

        command("dismissNoticeAction")->trigger();
        ASSERT_EVENTUALLY(laidOut(false));
        const PointerTargets after = pointerTargets(window);
        EXPECT_EQ(after.places, before.places);
        EXPECT_EQ(after.wholeRows, before.wholeRows);
    }
    // The picture shows the state of the last case, the default size with the split set by hand,
    // with the longer notice over it.
    model.setNotice(threeLines);
    ASSERT_EVENTUALLY(laidOut(true));
    Screenshot::take(&window, u"main-window-notice-over-detail"_s);
}
