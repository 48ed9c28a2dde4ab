#include "CloseWindowAction.h"

#include "CloseGuard.h"

#include <QApplication>
#include <QWidget>

const CloseWindowAction &CloseWindowAction::standard()
{
    static const CloseWindowAction action{[] {
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    }};
    return action;
}

const CloseWindowAction &CloseWindowAction::guarded()
{
    static const CloseWindowAction action{[] {
        CloseGuard &guard = CloseGuard::shared();
        QWidget *window = QApplication::activeWindow();
        // Qt has no "main window" apart from the active one; the guarded window stands in for it.
        if (!window && guard.main && guard.main->isVisible())
            window = guard.main;
        if (!window)
            return;
        if (window == guard.main)
            guard.closeIfAllowed(window);
        else
            window->close();
    }};
    return action;
}
