#pragma once
/// The two standard menu items of a window application: "Close Window" (Ctrl+W, which Qt shows as
/// ⌘W on macOS) in the File menu, and the Help menu's "<app name> Help" item followed by any extra
/// help items. Texts come from this package's own "en" and "es" tables (Localization.h).
///
/// Qt mapping: the platform's standard menus are the menus of a QMenuBar found by object name
/// ("fileMenu", "helpMenu") and made when missing. "Before the Save group" is before the File
/// menu's action named "save" when there is one, else at the end of the File menu. "Replacing the
/// Help group" makes our group the Help menu's whole content; without `help` the Help menu is not
/// touched (nor made). The actions are named "closeWindow" and "help"; Close Window is an
/// application-wide shortcut, since a macOS menu bar serves every window.
///
/// Example:
///     MenuBaseline baseline{CloseWindowAction::standard(),
///                           MenuHelp{Brand::name(), QKeySequence(QKeySequence::HelpContents), showHelp}};
///     baseline.attach(&mainWindow);

#include "menu_baseline/CloseWindowAction.h"
#include "menu_baseline/MenuHelp.h"

#include <functional>
#include <optional>

class QMainWindow;
class QMenu;
class QMenuBar;

struct MenuBaseline {
    CloseWindowAction close;
    std::optional<MenuHelp> help;
    /// Further items placed after the help item (the application adds none).
    std::function<void(QMenu *helpMenu)> helpItems;

    /// Adds the items to `bar`, in this order: Close Window, then (with `help`) the help group.
    void attach(QMenuBar *bar) const;
    /// attach() on the window's menu bar.
    void attach(QMainWindow *window) const;

    /// The menu of `bar` with that object name, made with `title` (at the end) when missing.
    static QMenu *menu(QMenuBar *bar, const QString &objectName, const QString &title);
};
