#include "CloseGuard.h"

#include "WindowReader.h"

#include <QCloseEvent>

// Marks the windows that already carry the guard's filter, so a second install adds no second one.
static const char *const guardedProperty = "closeGuardInstalled";

CloseGuard &CloseGuard::shared()
{
    static CloseGuard *guard = new CloseGuard;  // lives for the whole process
    return *guard;
}

void CloseGuard::install(QWidget *window)
{
    if (!window)
        return;
    main = window;
    if (window->property(guardedProperty).toBool())
        return;
    window->setProperty(guardedProperty, true);
    window->installEventFilter(this);
}

void CloseGuard::closeClicked(QObject *sender)
{
    QWidget *window = main;
    if (auto *widget = qobject_cast<QWidget *>(sender))
        window = widget->window();
    if (!window)
        return;
    if (shouldClose())
        closeAsked(window);
}

bool CloseGuard::closeIfAllowed(QWidget *window)
{
    const bool allowed = shouldClose();
    if (allowed && window)
        closeAsked(window);
    return allowed;
}

void CloseGuard::guardWindowOf(QWidget *view)
{
    auto *reader = new WindowReader([](QWidget *window) { CloseGuard::shared().install(window); }, view);
    reader->lower();
}

void CloseGuard::closeAsked(QWidget *window)
{
    m_closing = window;
    window->close();
    m_closing = nullptr;
}

bool CloseGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Close || watched == m_closing.data())
        return QObject::eventFilter(watched, event);
    // A close request that did not come through the guard: the close button or a plain close().
    if (!shouldClose()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
