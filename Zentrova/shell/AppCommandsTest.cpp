// The menu bar: its menus and items with their shortcuts, the enabled rules over the selected
// row, and what each item starts, triggered as a user would (by the action, and by its keys).
#include "Zentrova/shell/AppCommands.h"

#include "Zentrova/shell/AboutPanel.h"
#include "Zentrova/testing/ModelBench.h"

#include "Screenshot.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// A main window over a bench whose LaunchAgents hold one job of each kind of owner.
class CommandsBench
{
public:
    CommandsBench()
    {
        EXPECT_TRUE(bench.writeTask(ModelBench::hello()));
        EXPECT_TRUE(bench.writeJob(u"local.tool"_s));        // the user's own by prefix
        EXPECT_TRUE(bench.writeJob(u"com.vendor.tool"_s));   // another app's
        EXPECT_TRUE(bench.writeJob(u"com.apple.thing"_s));   // Apple's
        EXPECT_TRUE(bench.refreshed());
        AppCommands::attach(&window, bench.model,
                            {.showMain = {},
                             .showHelp = [this] { ++helps; },
                             .checkForUpdates = [this] { ++updateChecks; },
                             .quit = [this] { ++quits; }});
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QAction *action(const QString &name) const
    {
        auto *found = window.findChild<QAction *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    void select(const QString &label) { bench.model.setSelection(bench.plistPath(label)); }

    ModelBench bench;
    QMainWindow window;
    int helps = 0;
    int updateChecks = 0;
    int quits = 0;
};

// The menu's items as "title|shortcut", separators as "-".
QStringList items(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? u"-"_s
                                           : action->text() + u"|"_s + action->shortcut().toString(QKeySequence::PortableText));
    return texts;
}

} // namespace

TEST(AppCommands, menusHoldTheirItemsWithTheirShortcuts)
{
    CommandsBench b;
    QStringList menus;
    for (const QAction *action : b.window.menuBar()->actions())
        menus.append(action->menu()->objectName() + u"="_s + action->text());
    EXPECT_EQ(menus, (QStringList{u"appMenu=Pellimore"_s, u"fileMenu=File"_s, u"taskMenu=Task"_s, u"goMenu=Go"_s,
                                  u"helpMenu=Help"_s}));

    EXPECT_EQ(items(b.window.findChild<QMenu *>(u"appMenu"_s)),
              (QStringList{u"About Pellimore|"_s, u"Check for Updates…|"_s, u"More Mac Apps…|"_s, u"-"_s,
                           u"Quit Pellimore|Ctrl+Q"_s}));
    EXPECT_EQ(b.action(u"about"_s)->menuRole(), QAction::AboutRole);
    EXPECT_EQ(b.action(u"quit"_s)->menuRole(), QAction::QuitRole);
    Screenshot::take(b.window.findChild<QMenu *>(u"appMenu"_s), u"app-menu"_s);
    // The platform's own keys for Quit, where its key scheme names any (Ctrl+Q where it names none).
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Quit))
        EXPECT_TRUE(b.action(u"quit"_s)->shortcuts().contains(keys)) << keys.toString().toStdString();
    EXPECT_EQ(b.action(u"checkForUpdates"_s)->menuRole(), QAction::ApplicationSpecificRole);
    EXPECT_EQ(b.action(u"moreMacApps"_s)->menuRole(), QAction::ApplicationSpecificRole);

    EXPECT_EQ(items(b.window.findChild<QMenu *>(u"fileMenu"_s)),
              (QStringList{u"New Task…|Ctrl+N"_s, u"-"_s, u"Import Tasks…|Ctrl+Shift+I"_s, u"Export Task…|Ctrl+Shift+E"_s,
                           u"-"_s, u"Close Window|Ctrl+W"_s}));
    EXPECT_EQ(items(b.window.findChild<QMenu *>(u"taskMenu"_s)),
              (QStringList{u"Run Now|Ctrl+R"_s, u"Edit…|Ctrl+E"_s, u"-"_s, u"Refresh|Ctrl+Shift+R"_s}));
    EXPECT_EQ(items(b.window.findChild<QMenu *>(u"helpMenu"_s)), (QStringList{u"Pellimore Help|F1"_s}));

    // The shortcuts as key sequences, the way the table gives them (⌘ is Ctrl, ⇧ is Shift).
    struct Key {
        const char *name;
        QKeySequence keys;
    };
    const Key keys[] = {
        {"newTask", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"importTasks", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_I)},
        {"exportTask", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_E)},
        {"closeWindow", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"runNow", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"editTask", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"refresh", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_R)},
        {"help", QKeySequence(QKeySequence::HelpContents)},
        {"about", QKeySequence()},
        {"checkForUpdates", QKeySequence()},
        {"moreMacApps", QKeySequence()},
        {"quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const Key &key : keys) {
        SCOPED_TRACE(key.name);
        EXPECT_EQ(b.action(QString::fromLatin1(key.name))->shortcut(), key.keys);
    }
}

TEST(AppCommands, goListsThePanesInOrderWithCtrlAndTheirPosition)
{
    struct Item {
        Pane pane;
        const char *name;
        const char *title;
        Qt::Key key;
    };
    const Item expected[] = {
        {Pane::Mine, "goMine", "My Tasks", Qt::Key_1},
        {Pane::Failing, "goFailing", "Needs a Look", Qt::Key_2},
        {Pane::All, "goAll", "All Jobs", Qt::Key_3},
        {Pane::OtherApps, "goOtherApps", "Other Apps", Qt::Key_4},
        {Pane::Apple, "goApple", "Apple", Qt::Key_5},
        {Pane::Backups, "goBackups", "Deleted (Backups)", Qt::Key_6},
        {Pane::Agent, "goAgent", "Agent & Settings", Qt::Key_7},
    };
    CommandsBench b;
    const QList<QAction *> go = b.window.findChild<QMenu *>(u"goMenu"_s)->actions();
    ASSERT_EQ(go.size(), std::size(expected));
    for (qsizetype index = 0; index < go.size(); ++index) {
        const Item &item = expected[index];
        SCOPED_TRACE(item.title);
        EXPECT_EQ(go[index]->objectName(), QString::fromLatin1(item.name));
        // The text the menu shows: Qt drops a single "&" as a mnemonic marker.
        EXPECT_EQ(go[index]->iconText(), QString::fromUtf8(item.title));
        EXPECT_EQ(go[index]->shortcut(), QKeySequence(Qt::CTRL | item.key));
        EXPECT_TRUE(go[index]->isEnabled());
    }

    // Each item, by its keys, shows its pane, in any order; the pane already shown stays silent.
    QSignalSpy panes(&b.bench.model, &AppModel::paneChanged);
    for (const Item &item : {expected[5], expected[6], expected[0], expected[3], expected[1], expected[4], expected[2]}) {
        SCOPED_TRACE(item.title);
        QTest::keyClick(&b.window, item.key, Qt::ControlModifier);
        EXPECT_EQ(b.bench.model.pane(), item.pane);
    }
    EXPECT_EQ(panes.count(), 7);
    b.action(u"goAll"_s)->trigger();
    EXPECT_EQ(panes.count(), 7);
    EXPECT_EQ(b.bench.model.pane(), Pane::All);
}

// With nothing selected only the row commands are off; an own job made by hand allows Run Now;
// only a task made in the program allows Edit and Export; another app's or Apple's job none.
TEST(AppCommands, rowCommandsFollowTheSelectedRow)
{
    struct Case {
        const char *name;
        std::optional<QString> label;
        bool runNow;
        bool editAndExport;
    };
    const Case cases[] = {
        {"nothing selected", std::nullopt, false, false},
        {"a task made in the program", ModelBench::helloLabel(), true, true},
        {"the user's own job", u"local.tool"_s, true, false},
        {"another app's job", u"com.vendor.tool"_s, false, false},
        {"Apple's job", u"com.apple.thing"_s, false, false},
        {"a path no job has", u"local.gone"_s, false, false},
    };
    CommandsBench b;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.label)
            b.select(*c.label);
        else
            b.bench.model.setSelection(std::nullopt);
        EXPECT_EQ(b.action(u"runNow"_s)->isEnabled(), c.runNow);
        EXPECT_EQ(b.action(u"editTask"_s)->isEnabled(), c.editAndExport);
        EXPECT_EQ(b.action(u"exportTask"_s)->isEnabled(), c.editAndExport);
        for (const char *name : {"newTask", "importTasks", "refresh", "about", "checkForUpdates", "moreMacApps", "quit",
                                 "help", "closeWindow"}) {
            EXPECT_TRUE(b.action(QString::fromLatin1(name))->isEnabled()) << name;
        }
    }

    // The rule also follows a new snapshot under the same selection: a job that appears.
    b.select(u"local.later"_s);
    ASSERT_FALSE(b.action(u"runNow"_s)->isEnabled());
    ASSERT_TRUE(b.bench.writeJob(u"local.later"_s));
    ASSERT_TRUE(b.bench.refreshed());
    ASSERT_EQ(b.bench.model.selection(), b.bench.plistPath(u"local.later"_s));
    EXPECT_TRUE(b.action(u"runNow"_s)->isEnabled());
    EXPECT_FALSE(b.action(u"editTask"_s)->isEnabled());
}

TEST(AppCommands, eachItemStartsItsOperation)
{
    CommandsBench b;
    FakeServices &fakes = b.bench.fakes;
    b.select(ModelBench::helloLabel());

    b.action(u"newTask"_s)->trigger();
    ASSERT_TRUE(b.bench.model.editor());
    EXPECT_EQ(b.bench.model.editor()->task.label, u"local.pellimore.new-task"_s);

    b.action(u"editTask"_s)->trigger();
    ASSERT_TRUE(b.bench.model.editor());
    EXPECT_EQ(b.bench.model.editor()->task.label, ModelBench::helloLabel());
    EXPECT_EQ(b.bench.model.editor()->replacing, b.bench.row(ModelBench::helloLabel())->entry);

    b.action(u"importTasks"_s)->trigger();
    EXPECT_EQ(fakes.panels->opens.size(), 1);  // the open panel of chooseImport, cancelled

    b.action(u"exportTask"_s)->trigger();
    ASSERT_EQ(fakes.panels->saves.size(), 1);  // the save panel of exportTask, cancelled
    EXPECT_EQ(fakes.panels->saves.first().proposedName, u"Say hello.pellimore"_s);

    // Every refresh ends with a detail load, which notifies: the count tells when each has ended.
    QSignalSpy details(&b.bench.model, &AppModel::detailChanged);
    fakes.launchctl->reset();
    b.action(u"runNow"_s)->trigger();
    const QStringList kickstart{u"kickstart"_s, b.bench.target(ModelBench::helloLabel())};
    EXPECT_TRUE(QTest::qWaitFor([&] { return fakes.launchctl->calls().contains(kickstart); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return details.count() == 1; }, 10000));
    EXPECT_EQ(b.bench.model.notice(), (Notice{u"Started “Say hello”."_s, false}));

    QSignalSpy snapshots(&b.bench.model, &AppModel::snapshotChanged);
    b.action(u"refresh"_s)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return details.count() == 2; }, 10000));
    EXPECT_EQ(snapshots.count(), 1);

    b.action(u"checkForUpdates"_s)->trigger();
    EXPECT_EQ(b.updateChecks, 1);
    b.action(u"help"_s)->trigger();
    EXPECT_EQ(b.helps, 1);
    b.action(u"quit"_s)->trigger();
    EXPECT_EQ(b.quits, 1);

    b.action(u"about"_s)->trigger();
    QWidget *about = AboutPanel::existing();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    about->close();
}

// The keys reach the same items: Ctrl+N opens the editor, Shift+Ctrl+I the open panel, Ctrl+Q
// quits.
TEST(AppCommands, shortcutsTriggerTheirItems)
{
    CommandsBench b;
    QTest::keyClick(&b.window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(b.bench.model.editor());
    QTest::keyClick(&b.window, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(b.bench.fakes.panels->opens.size(), 1);
    QTest::keyClick(&b.window, Qt::Key_F1);
    EXPECT_EQ(b.helps, 1);
    QTest::keyClick(&b.window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(b.quits, 1);
}

// Without a selected row the row commands do nothing, even when asked directly.
TEST(AppCommands, rowCommandsWithoutASelectionDoNothing)
{
    CommandsBench b;
    b.bench.model.setSelection(std::nullopt);
    b.bench.fakes.launchctl->reset();
    for (const char *name : {"runNow", "editTask", "exportTask"}) {
        QAction *action = b.action(QString::fromLatin1(name));
        action->setEnabled(true);  // as if the rule had not caught up yet
        action->trigger();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(b.bench.model.editor(), std::nullopt);
    EXPECT_TRUE(b.bench.fakes.panels->saves.isEmpty());
    EXPECT_TRUE(b.bench.fakes.launchctl->calls().isEmpty());
    EXPECT_EQ(b.bench.model.notice(), std::nullopt);
}
