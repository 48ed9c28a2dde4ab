/*
 * Keeps a front-to-back order of the top-level widgets, fed by an event filter on the application
 * object, and classifies windows by their flags and class. Showing or activating a window moves it
 * to the front, and activation may also make it the main window. Hiding, minimising and activation
 * are passed on as signals. The lists hold guarded pointers, so a destroyed window reads as null
 * instead of dangling.
 */
#include "updates/AppWindows.h"

#include <QApplication>
#include <QDialog>
#include <QWindowStateChangeEvent>
#include <algorithm>

static const char *const numberProperty = "appWindowNumber";

// Installed as soon as the application object exists, so that the order of every window is known
// by the time an update is offered.
static void installAppWindows()
{
    AppWindows::shared();
}
Q_COREAPP_STARTUP_FUNCTION(installAppWindows)

AppWindows::AppWindows(QObject *parent)
    : QObject(parent)
{
}

AppWindows &AppWindows::shared()
{
    // The application object owns the registry, so this pointer turns null when that object is
    // destroyed, and a later application object gets a fresh registry.
    static QPointer<AppWindows> registry;
    if (!registry) {
        registry = new AppWindows(qApp);
        qApp->installEventFilter(registry);
    }
    return *registry;
}

QList<QWidget *> AppWindows::frontToBack() const
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &window : m_order) {
        if (window)
            windows.append(window);
    }
    QList<QWidget *> unseen;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!windows.contains(window))
            unseen.append(window);
    }
    // Asking for a number gives the window one if it has none, and it then stays fixed, so the
    // comparisons agree throughout the sort.
    std::sort(unseen.begin(), unseen.end(), [](QWidget *a, QWidget *b) { return number(a) > number(b); });
    return windows + unseen;
}

QWidget *AppWindows::keyWindow()
{
    return QApplication::activeWindow();
}

QWidget *AppWindows::mainWindow() const
{
    // m_main is kept while its window is hidden or minimised, so the window counts as main again
    // once it is back, without a new activation.
    if (m_main && m_main->isVisible() && !m_main->isMinimized())
        return m_main;
    return nullptr;
}

qint64 AppWindows::number(QWidget *window)
{
    static qint64 lastNumber = 0;
    const QVariant stored = window->property(numberProperty);
    if (stored.isValid())
        return stored.toLongLong();
    // The counter rises before it is stored, so the first window gets 1. The number lives on the
    // widget and goes away with it.
    window->setProperty(numberProperty, ++lastNumber);
    return lastNumber;
}

bool AppWindows::canBecomeMain(const QWidget *window)
{
    // A QDialog can be given the plain Qt::Window type, so its class is checked too.
    return window->windowType() == Qt::Window && !qobject_cast<const QDialog *>(window);
}

// Popups, tool tips and splash screens float over the windows with no frame of their own.
static bool isTransient(const QWidget *window)
{
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

bool AppWindows::isNormalLevel(const QWidget *window)
{
    return !isTransient(window)
        && !(window->windowFlags() & (Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint));
}

bool AppWindows::isSheet(const QWidget *window)
{
    if (window->windowType() == Qt::Sheet)
        return true;
    const bool isDialog = qobject_cast<const QDialog *>(window) || window->windowType() == Qt::Dialog;
    return isDialog && window->windowModality() == Qt::WindowModal && window->parentWidget();
}

bool AppWindows::isPanel(const QWidget *window)
{
    switch (window->windowType()) {
    case Qt::Tool:
    case Qt::Drawer:
    case Qt::Dialog:
        return !isSheet(window);
    default:
        return qobject_cast<const QDialog *>(window) && !isSheet(window);
    }
}

bool AppWindows::hasTitleBar(const QWidget *window)
{
    return !isTransient(window) && !(window->windowFlags() & Qt::FramelessWindowHint);
}

void AppWindows::bringToFront(QWidget *window)
{
    // Removing the old entry keeps each window in the list once; dropping null entries stops the
    // list growing as windows are destroyed.
    m_order.removeIf([window](const QPointer<QWidget> &entry) { return entry.isNull() || entry == window; });
    m_order.prepend(window);
}

bool AppWindows::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate
        && type != QEvent::WindowStateChange)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow())
        return false;

    switch (type) {
    case QEvent::Show:
        number(window);
        bringToFront(window);
        break;
    case QEvent::WindowActivate:
        bringToFront(window);
        if (canBecomeMain(window))
            m_main = window;
        // Sent after the order and the main window are updated, so receivers see the new state.
        emit windowDidBecomeKey(window);
        break;
    case QEvent::Hide:
        // A spontaneous hide is the window system's (a minimised window on X11), not a close.
        if (!event->spontaneous())
            emit windowWillClose(window);
        break;
    case QEvent::WindowStateChange: {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // Comparing with the old state avoids a second signal when another state flag changes
        // while the window stays minimised.
        if (window->isMinimized() && !(change->oldState() & Qt::WindowMinimized))
            emit windowDidMiniaturize(window);
        break;
    }
    default:
        break;
    }
    // The filter only watches: returning false lets the event reach its widget.
    return false;
}
