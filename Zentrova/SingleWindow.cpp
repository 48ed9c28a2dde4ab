/*
 * Creates a window on first use, then raises that same window on later calls.
 */
#include "SingleWindow.h"

#include <QGuiApplication>
#include <QScreen>

QWidget *SingleWindow::show(QPointer<QWidget> &slot, const std::function<QWidget *()> &make)
{
    // A QPointer turns null once its window is destroyed, so the next call makes and centres a new
    // one.
    if (!slot) {
        slot = make();
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = slot->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            slot->move(frame.topLeft());
        }
    }
    bringToFront(slot);
    return slot;
}

void SingleWindow::bringToFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
