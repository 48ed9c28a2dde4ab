#pragma once
/// The application's menu bar: every item calls one AppModel operation, switches the sidebar
/// pane, opens one of the application's windows, or shows the About panel. The menus, in order:
/// - the application menu ("appMenu", titled with the display name): "About Pellimore"
///   ("about"), "Check for Updates…" ("checkForUpdates"), "More Mac Apps…" ("moreMacApps"), a
///   separator, "Quit Pellimore" ("quit": QKeySequence::Quit, Ctrl+Q where the platform names no
///   key for it);
/// - "File" ("fileMenu"): "New Task…" (Ctrl+N, "newTask"), a separator, "Import Tasks…"
///   (Shift+Ctrl+I, "importTasks"), "Export Task…" (Shift+Ctrl+E, "exportTask"), then the menu
///   baseline's "Close Window" (Ctrl+W, "closeWindow");
/// - "Task" ("taskMenu"): "Run Now" (Ctrl+R, "runNow"), "Edit…" (Ctrl+E, "editTask"), a
///   separator, "Refresh" (Shift+Ctrl+R, "refresh");
/// - "Go" ("goMenu"): one item per pane in Pane order, Ctrl+1 to Ctrl+7 ("goMine", "goFailing",
///   "goAll", "goOtherApps", "goApple", "goBackups", "goAgent"); each only sets AppModel::pane;
/// - "Help" ("helpMenu"), from the menu baseline: "Pellimore Help" (F1, QKeySequence::HelpContents).
///
/// Qt mapping: ⌘ is Qt::CTRL (Command on macOS); the shortcuts are application-wide, as a macOS
/// menu bar serves every window of the application. Without a menu bar shared by all windows,
/// the shell gives each of its other windows the same menus (shareMenus), and a Go item shows
/// the main window before it switches the pane. The About item carries QAction::AboutRole, Quit
/// QAction::QuitRole and the other two of its menu ApplicationSpecificRole, so that Qt on macOS
/// moves them into the application menu (where the system puts its own Quit). The asynchronous
/// operations are started and not awaited.
///
/// Enabled rules, followed on every change of the model's selection or snapshot: "Run Now" needs
/// a selected row of the user's own (Ownership::isOwn); "Edit…" and "Export Task…" need a selected
/// row made in the program (Ownership::Zentrova); every other item is always enabled. An item that
/// needs the selected row does nothing when there is none at the moment it runs.
///
/// Example (the shell, for the main window):
///     AppCommands::attach(mainWindow, model, {.showMain = [this] { showMain(); }, .showHelp = [this] { showHelp(); },
///                                             .checkForUpdates = {}, .quit = [this] { quit(); }});
///     AppCommands::shareMenus(mainWindow->menuBar(), helpWindow);

#include "Zentrova/model/Pane.h"

#include <QString>

#include <functional>

class AppModel;
class QMainWindow;
class QMenuBar;
class QWidget;

namespace AppCommands {

/// What the items that open other windows run.
struct Routes {
    /// Shows the window "main"; the Go items run it before switching the pane, so the pane is
    /// seen even when the main window was closed. Nothing when empty.
    std::function<void()> showMain;
    /// The Help item: opens the window "help", or brings it to the front.
    std::function<void()> showHelp;
    /// "Check for Updates…"; when empty, Updater::shared(model.services()).checkNow().
    std::function<void()> checkForUpdates;
    /// "Quit Pellimore" (AppShell::quit); when empty, QCoreApplication::quit().
    std::function<void()> quit;
};

/// Builds the menus above into the window's menu bar; their actions are children of the menus.
void attach(QMainWindow *window, AppModel &model, Routes routes);

/// Gives `window` a menu bar ("sharedMenus") holding the same menus as `menus`, so that every
/// window offers the application's commands and their shortcuts (Qt serves a menu shortcut only
/// while a menu bar holding it is shown). The bar goes at the top of the window's layout; a
/// window of fixed size grows by its height. Asking again for the same window only brings its
/// menus up to date.
void shareMenus(const QMenuBar *menus, QWidget *window);

/// The object name of a pane's Go item: "go" followed by its raw value with a capital first
/// letter ("goMine", "goOtherApps").
QString goItemName(Pane pane);

} // namespace AppCommands
