/*
 * Fills the main window's menu bar and keeps its task items in step with the selection. attach()
 * builds the menus once; most items call the model directly, while some use a route given by the
 * caller, with a default for quitting and for the update check. The items hold the model by
 * pointer, so it must outlive the menus. shareMenus() then puts these same menus on another
 * window's bar, which makes it useful only after attach() has filled the source bar.
 */
#include "Zentrova/shell/AppCommands.h"

#include "menu_baseline/MenuBaseline.h"
#include "menu_baseline/Titles.h"
#include "Zentrova/browser/Sidebar.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/model/BundleInfo.h"
#include "Zentrova/services/Updater.h"
#include "Zentrova/shell/AboutPanel.h"
#include "Zentrova/shell/MoreAppsWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace {

// Makes one menu item. The menu owns the action and is also the connection's context, so both end
// with it. The shortcut applies to the whole application and thus works while another window is in
// front; an empty one leaves the item without a key. `run` must hold a function, as it is called
// unchecked.
QAction *addCommand(QMenu *menu, const QString &title, const QString &name, const QKeySequence &shortcut,
                    std::function<void()> run)
{
    auto *action = new QAction(Titles::literal(title), menu);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    menu->addAction(action);
    return action;
}

// Looks the row up afresh at each call; with nothing selected the answer is false.
bool selectedIsOwn(const AppModel &model)
{
    const std::optional<JobRow> row = model.selectedRow();
    return row && row->entry.ownership.isOwn();
}

bool selectedIsProgramsOwn(const AppModel &model)
{
    const std::optional<JobRow> row = model.selectedRow();
    return row && row->entry.ownership.isZentrova();
}

} // namespace

// Puts "go" before the pane's raw value with its first letter raised: a raw value "abc" gives
// "goAbc".
QString AppCommands::goItemName(Pane pane)
{
    const QString raw = Panes::rawValue(pane);
    return u"go"_s + raw.left(1).toUpper() + raw.mid(1);
}

// Can be called again for the same window: the first call makes the bar and places it, later ones
// only refill it from the source bar.
void AppCommands::shareMenus(const QMenuBar *menus, QWidget *window)
{
    auto *bar = window->findChild<QMenuBar *>(u"sharedMenus"_s, Qt::FindDirectChildrenOnly);
    const bool made = !bar;
    if (made) {
        bar = new QMenuBar(window);
        bar->setObjectName(u"sharedMenus"_s);
    }
    // The menus themselves are shared, not copied: their items, enabled states and shortcuts are
    // the main window's own.
    bar->clear();
    for (QAction *menu : menus->actions())
        bar->addAction(menu);
    // A refilled bar is already in the layout, and the window has already grown for it. Going on
    // would make a fixed window taller with each call.
    if (!made)
        return;
    if (QLayout *layout = window->layout())
        layout->setMenuBar(bar);
    // Equal minimum and maximum mean a fixed size, which leaves the new bar no room of its own. A
    // window 300 high with a bar of 22 becomes 322.
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(window->width(), window->height() + bar->sizeHint().height());
}

// Call once for a window, as each call adds the items anew. The actions read the selected row when
// they are triggered, not now, so they act on whatever is selected at that moment.
void AppCommands::attach(QMainWindow *window, AppModel &model, Routes routes)
{
    QMenuBar *bar = window->menuBar();
    AppModel *target = &model;

    QMenu *app = MenuBaseline::menu(bar, u"appMenu"_s, BundleInfo::displayName());
    QAction *about = addCommand(app, u"About "_s + BundleInfo::displayName(), u"about"_s, {}, [] { AboutPanel::show(); });
    about->setMenuRole(QAction::AboutRole);
    std::function<void()> checkForUpdates = routes.checkForUpdates;
    if (!checkForUpdates)
        checkForUpdates = [target] { Updater::shared(target->services()).checkNow(); };
    QAction *updates = addCommand(app, u"Check for Updates…"_s, u"checkForUpdates"_s, {}, std::move(checkForUpdates));
    // On macOS Qt moves items into the application menu by role; naming the role keeps it from
    // judging by the title.
    updates->setMenuRole(QAction::ApplicationSpecificRole);
    app->addAction(MoreAppsWindow::createMenuAction(app));
    app->addSeparator();
    std::function<void()> quit = routes.quit ? std::move(routes.quit) : [] { QCoreApplication::quit(); };
    QAction *quitItem = addCommand(app, u"Quit "_s + BundleInfo::displayName(), u"quit"_s, {}, std::move(quit));
    // Where the platform's key scheme names no key for Quit (Windows' scheme, which the offscreen
    // platform uses too), the usual Ctrl+Q still quits.
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty())
        quitKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitItem->setShortcuts(quitKeys);
    // Set here because addCommand() was given no shortcut and so left the context at its default.
    quitItem->setShortcutContext(Qt::ApplicationShortcut);
    quitItem->setMenuRole(QAction::QuitRole);

    QMenu *file = MenuBaseline::menu(bar, u"fileMenu"_s, u"File"_s);
    addCommand(file, u"New Task…"_s, u"newTask"_s, QKeySequence(Qt::CTRL | Qt::Key_N), [target] { target->newTask(); });
    file->addSeparator();
    addCommand(file, u"Import Tasks…"_s, u"importTasks"_s, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_I),
               [target] { target->chooseImport(); });
    QAction *exportTask = addCommand(file, u"Export Task…"_s, u"exportTask"_s, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_E),
                                     [target] {
                                         // The item is disabled without a suitable row, but the
                                         // row is still checked, since an empty optional must not
                                         // be dereferenced.
                                         if (const std::optional<JobRow> row = target->selectedRow())
                                             target->exportTask(*row);
                                     });
    // The baseline's Close Window forms a group of its own after these.
    file->addSeparator();

    QMenu *task = MenuBaseline::menu(bar, u"taskMenu"_s, u"Task"_s);
    QAction *runNow = addCommand(task, u"Run Now"_s, u"runNow"_s, QKeySequence(Qt::CTRL | Qt::Key_R), [target] {
        if (const std::optional<JobRow> row = target->selectedRow())
            target->runNow(*row);
    });
    QAction *edit = addCommand(task, u"Edit…"_s, u"editTask"_s, QKeySequence(Qt::CTRL | Qt::Key_E), [target] {
        if (const std::optional<JobRow> row = target->selectedRow())
            target->editTask(*row);
    });
    task->addSeparator();
    addCommand(task, u"Refresh"_s, u"refresh"_s, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_R), [target] { target->refresh(); });

    QMenu *go = MenuBaseline::menu(bar, u"goMenu"_s, u"Go"_s);
    const QList<Pane> &panes = Panes::allCases();
    for (qsizetype index = 0; index < panes.size(); ++index) {
        const Pane pane = panes[index];
        // Keys follow the pane order: index 0 gives Ctrl+1, index 2 gives Ctrl+3. The digits run
        // out after nine panes.
        addCommand(go, Sidebar::title(pane), goItemName(pane), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + index)),
                   [target, pane, showMain = routes.showMain] {
                       // The main window comes forward first, so the pane changes where the user
                       // can see it. The route is copied into every item because the loop needs it
                       // again.
                       if (showMain)
                           showMain();
                       target->setPane(pane);
                   });
    }

    const MenuHelp help{BundleInfo::displayName(), QKeySequence(QKeySequence::HelpContents), std::move(routes.showHelp)};
    // Runs after the File menu has been filled, so that the baseline's own items land below the
    // ones added above.
    MenuBaseline{CloseWindowAction::standard(), help, {}}.attach(bar);

    // Run Now asks for a job the user owns, Edit and Export for one that belongs to this program.
    const auto followSelection = [target, runNow, edit, exportTask] {
        runNow->setEnabled(selectedIsOwn(*target));
        edit->setEnabled(selectedIsProgramsOwn(*target));
        exportTask->setEnabled(selectedIsProgramsOwn(*target));
    };
    QObject::connect(&model, &AppModel::selectionChanged, task, followSelection);
    // A new snapshot can change the selected row or its ownership without any change of selection,
    // so both signals are followed.
    QObject::connect(&model, &AppModel::snapshotChanged, task, followSelection);
    // Neither signal has to arrive at startup, so the first state is set by hand.
    followSelection();
}
