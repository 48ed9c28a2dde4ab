#pragma once
/// The application's menu bar: every item calls one AppModel operation, switches the sidebar
/// pane, opens one of the application's windows, or shows the About panel. The menus, in order:
/// - the application menu ("appMenu", titled with the display name): "About Pellimore"
///   ("about"), "Check for Updates…" ("checkForUpdates"), "More Mac Apps…" ("moreMacApps");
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
/// menu bar serves every window of the application. The About item carries QAction::AboutRole
/// and the other two of its menu ApplicationSpecificRole, so that Qt on macOS moves them into the
/// application menu. The asynchronous operations are started and not awaited.
///
/// Enabled rules, followed on every change of the model's selection or snapshot: "Run Now" needs
/// a selected row of the user's own (Ownership::isOwn); "Edit…" and "Export Task…" need a selected
/// row made in the program (Ownership::Zentrova); every other item is always enabled. An item that
/// needs the selected row does nothing when there is none at the moment it runs.
///
/// Example (the shell, for the main window):
///     AppCommands::attach(mainWindow, model, {.showHelp = [this] { showHelp(); }});

#include "Zentrova/Pane.h"

#include <QString>

#include <functional>

class AppModel;
class QMainWindow;

namespace AppCommands {

/// What the items that open other windows run.
struct Routes {
    /// The Help item: opens the window "help", or brings it to the front.
    std::function<void()> showHelp;
    /// "Check for Updates…"; when empty, Updater::shared(model.services()).checkNow().
    std::function<void()> checkForUpdates;
};

/// Builds the menus above into the window's menu bar; their actions are children of the menus.
void attach(QMainWindow *window, AppModel &model, Routes routes);

/// The object name of a pane's Go item: "go" followed by its raw value with a capital first
/// letter ("goMine", "goOtherApps").
QString goItemName(Pane pane);

} // namespace AppCommands
