/*
 * Keeps one window per caller-owned slot: the first call makes and centres it, and each call then
 * prepares, shows, raises and activates it.
 */
#include "Zentrova/shell/SingleWindow.h"

#include <QGuiApplication>
#include <QScreen>

static std::function<void(QWidget *)> &preparation()
{
    static std::function<void(QWidget *)> prepare;
    return prepare;
}

void SingleWindow::setPreparation(std::function<void(QWidget *window)> prepare)
{
    preparation() = std::move(prepare);
}

QWidget *SingleWindow::show(QPointer<QWidget> &slot, const std::function<QWidget *()> &make)
{
    // A QPointer turns null when its widget is deleted, so a deleted window is made anew, while a
    // hidden one keeps its position.
    if (!slot) {
        slot = make();
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = slot->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            slot->move(frame.topLeft());
        }
    }
    if (preparation())
        preparation()(slot);
    bringToFront(slot);
    return slot;
}

void SingleWindow::bringToFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
