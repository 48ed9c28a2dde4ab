#pragma once
/// What the "Close Window" menu item does: an action without arguments, run on the GUI thread.
///
/// Qt mapping: the platform's key window is QApplication::activeWindow(), and its perform-close is
/// QWidget::close(), which sends a QCloseEvent that the window (or an event filter such as
/// CloseGuard) may refuse, as a window delegate may refuse a close on macOS.
///
/// Example: MenuBaseline{CloseWindowAction::standard(), help}.attach(window.menuBar());

#include <functional>

struct CloseWindowAction {
    std::function<void()> run;

    /// Asks the active window to close as if its close button had been pressed; does nothing when
    /// no window is active.
    static const CloseWindowAction &standard();

    /// Closes through CloseGuard::shared(): the active window, else the guard's main window when it
    /// is shown; with neither, nothing. The guarded main window closes only when the guard's
    /// shouldClose answers true; any other window is asked to close as usual.
    static const CloseWindowAction &guarded();
};
