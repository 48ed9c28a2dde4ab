/*
 * Keeps the update bar in one window at a time and takes its changes to that window back when the
 * bar leaves. attach() records what it altered (the tool bar or overlay, the added top margin, the
 * added height) in members that detach() uses and then resets, so attach() must only run while no
 * window holds the bar. While the connections exist, losing the window detaches at once and queues
 * reattachIfNeeded(), and a window becoming key calls it directly if the bar has no window.
 * Choosing a window goes through candidates(), which turns widgets into plain values for
 * UpdateBannerLogic to judge.
 */
#include "updates/UpdateBannerHost.h"

#include "updates/AppWindows.h"
#include "updates/UpdateBanner.h"
#include "updates/UpdateBannerLogic.h"
#include "updates/UpdateBannerView.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <cmath>

using namespace Qt::StringLiterals;

static const int minimumBarHeight = 30;

UpdateBannerHost::UpdateBannerHost(UpdateBanner &banner, QObject *parent)
    : QObject(parent)
    , m_banner(banner)
{
}

UpdateBannerHost::~UpdateBannerHost()
{
    // The bar belongs to the window, not to this object, so it has to be taken off here for the
    // window to get its margin and height back.
    stopObserving();
}

void UpdateBannerHost::attach(QWidget *window)
{
    auto *view = new UpdateBannerView(m_banner);
    // A size hint of 24 gives 30, one of 42 gives 42. The same number later sets the tool bar's
    // minimum, the reserved margin and the window's growth, so they agree.
    const int height = std::max(minimumBarHeight, view->sizeHint().height());
    view->setFixedHeight(height);

    const auto placement = UpdateBannerLogic::placement(AppWindows::hasTitleBar(window));
    if (placement == UpdateBannerPlacement::TitlebarAccessory) {
        if (auto *mainWindow = qobject_cast<QMainWindow *>(window)) {
            auto *bar = new QToolBar(mainWindow);
            bar->setObjectName(u"UpdateBannerAccessory"_s);
            bar->setMovable(false);
            bar->setFloatable(false);
            bar->setAllowedAreas(Qt::TopToolBarArea);
            // QMainWindow's context menu lists its tool bars through these actions; hiding this
            // one keeps users from switching the bar off there.
            bar->toggleViewAction()->setVisible(false);
            bar->setContextMenuPolicy(Qt::PreventContextMenu);
            bar->setStyleSheet(u"QToolBar { border: 0px; padding: 0px; margin: 0px; spacing: 0px; }"_s);
            bar->setContentsMargins(0, 0, 0, 0);
            // The layout has margins of its own besides the widget's, and either would keep the
            // bar from reaching the window's edges.
            bar->layout()->setContentsMargins(0, 0, 0, 0);
            bar->setMinimumHeight(height);
            bar->addWidget(view);
            // Its own row, below the tool bars the window already has.
            const QList<QToolBar *> toolBars = mainWindow->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly);
            const bool belowOthers = std::any_of(toolBars.begin(), toolBars.end(), [&](QToolBar *other) {
                return other != bar && mainWindow->toolBarArea(other) == Qt::TopToolBarArea;
            });
            // The break has to go in before the bar: it ends the current row, so the next tool bar
            // added starts a new one.
            if (belowOthers)
                mainWindow->addToolBarBreak(Qt::TopToolBarArea);
            mainWindow->addToolBar(Qt::TopToolBarArea, bar);
            m_accessory = bar;
        } else {
            view->setParent(window);
            QMargins margins = window->contentsMargins();
            margins.setTop(margins.top() + height);
            window->setContentsMargins(margins);
            // Also a flag: above zero it tells eventFilter() and detach() that m_accessory is a
            // plain child rather than a tool bar.
            m_reservedTop = height;
            placeOnTop(view);
            m_accessory = view;
        }
        // A window of fixed size has no room to give: it grows by the strip while the bar is there.
        if (window->minimumHeight() == window->maximumHeight()) {
            // A window fixed at 400 with a strip of 30 becomes fixed at 430, so its content keeps
            // 400. An overlay takes no room and needs no growth.
            window->setFixedHeight(window->maximumHeight() + height);
            m_grownBy = height;
        }
    } else {
        view->setParent(window);
        placeOnTop(view);
        m_overlay = view;
    }
    m_view = view;
    m_window = window;
    window->installEventFilter(this);
}

void UpdateBannerHost::placeOnTop(QWidget *bar)
{
    bar->setGeometry(0, 0, bar->parentWidget()->width(), bar->height());
    // setParent() hides a widget, so it must be shown explicitly.
    bar->show();
    bar->raise();
}

// With no bar every step falls through, so repeated calls are harmless. If the window has already
// been deleted, m_window is null and only the members are reset.
void UpdateBannerHost::detach()
{
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_accessory && m_window) {
        auto *mainWindow = qobject_cast<QMainWindow *>(m_window);
        auto *bar = qobject_cast<QToolBar *>(m_accessory);
        if (mainWindow && bar) {
            // The break is found through the bar, so it must go while the bar is still in the
            // window's layout.
            if (mainWindow->toolBarBreak(bar))
                mainWindow->removeToolBarBreak(bar);
            mainWindow->removeToolBar(bar);
        } else if (m_reservedTop > 0) {
            QMargins margins = m_window->contentsMargins();
            // Subtracts its own share instead of restoring a saved value, so a margin changed in
            // the meantime keeps that change: 8 became 38 with a strip of 30 and returns to 8.
            margins.setTop(std::max(0, margins.top() - m_reservedTop));
            m_window->setContentsMargins(margins);
        }
        if (m_grownBy > 0)
            m_window->setFixedHeight(std::max(0, m_window->maximumHeight() - m_grownBy));
    }
    // Deleted later: the bar may be taken off from inside one of its own button presses.
    for (QWidget *bar : {m_accessory.data(), m_overlay.data()}) {
        if (bar) {
            // Deletion waits for the event loop; until then the bar would stay visible.
            bar->hide();
            bar->deleteLater();
        }
    }
    m_accessory.clear();
    m_overlay.clear();
    m_view.clear();
    m_reservedTop = 0;
    m_grownBy = 0;
    m_window.clear();
}

void UpdateBannerHost::observe()
{
    // A second set of connections would run each handler twice.
    if (!m_observers.isEmpty())
        return;
    AppWindows &windows = AppWindows::shared();
    m_observers.append(connect(&windows, &AppWindows::windowWillClose, this, &UpdateBannerHost::windowLeft));
    m_observers.append(connect(&windows, &AppWindows::windowDidMiniaturize, this, &UpdateBannerHost::windowLeft));
    m_observers.append(connect(&windows, &AppWindows::windowDidBecomeKey, this, [this] {
        // A bar that has a window stays there, whichever window becomes key.
        if (!m_window)
            reattachIfNeeded();
    }));
}

void UpdateBannerHost::windowLeft(QWidget *window)
{
    // Other windows may come and go without moving the bar.
    if (!m_window || window != m_window)
        return;
    detach();
    // After the close or minimising has finished, so the window that left is no longer a choice.
    QTimer::singleShot(0, this, &UpdateBannerHost::reattachIfNeeded);
}

void UpdateBannerHost::stopObserving()
{
    detach();
    for (const QMetaObject::Connection &observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
}

void UpdateBannerHost::reattachIfNeeded()
{
    // The second test matters for the queued call: a window that became key in between may already
    // hold the bar.
    if (!m_banner.offer() || m_window)
        return;
    if (QWidget *window = pickWindow())
        attach(window);
}

QWidget *UpdateBannerHost::window() const
{
    return m_window;
}

UpdateBannerView *UpdateBannerHost::view() const
{
    return m_view;
}

bool UpdateBannerHost::isObserving() const
{
    return !m_observers.isEmpty();
}

bool UpdateBannerHost::eventFilter(QObject *watched, QEvent *event)
{
    // A strip or an overlay is a plain child: keep it as wide as the window and above the content.
    if (event->type() == QEvent::Resize && watched == m_window) {
        // A tool bar is left out, because QMainWindow lays it out itself. The window already has
        // its new size when this event arrives, so placeOnTop() reads the right width.
        for (QWidget *bar : {m_reservedTop > 0 ? m_accessory.data() : nullptr, m_overlay.data()}) {
            if (bar)
                placeOnTop(bar);
        }
    }
    // The window must still handle its own resize.
    return false;
}

QWidget *UpdateBannerHost::pickWindow()
{
    const auto list = candidates();
    QList<UpdateWindowCandidate> values;
    values.reserve(list.size());
    for (const auto &[window, value] : list)
        values.append(value);
    // The rules see only values, so the chosen id is matched back to its widget below.
    const std::optional<qint64> picked = UpdateBannerLogic::pickWindow(values);
    if (!picked)
        return nullptr;
    for (const auto &[window, value] : list) {
        if (value.id == *picked)
            return window;
    }
    return nullptr;
}

QList<std::pair<QWidget *, UpdateWindowCandidate>> UpdateBannerHost::candidates()
{
    QList<std::pair<QWidget *, UpdateWindowCandidate>> list;
    for (QWidget *window : AppWindows::shared().frontToBack())
        list.append({window, candidate(window)});
    return list;
}

UpdateWindowCandidate UpdateBannerHost::candidate(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    // Filled by position: the order must match the fields of UpdateWindowCandidate.
    return {
        AppWindows::number(window),
        window->isVisible(),
        window->isMinimized(),
        window == AppWindows::keyWindow(),
        window == AppWindows::shared().mainWindow(),
        AppWindows::canBecomeMain(window),
        AppWindows::isNormalLevel(window),
        AppWindows::isSheet(window),
        AppWindows::isPanel(window),
        isUpdaterWindow(window),
        AppWindows::hasTitleBar(window),
        double(frame.width()),
        double(frame.height()),
    };
}

bool UpdateBannerHost::isUpdaterWindow(const QWidget *window)
{
    const auto fromUpdater = [](const QObject *object) {
        // An unset property reads as an empty string and so does not match; a missing controller
        // arrives as null.
        return object && object->property(bundleIdentifierProperty).toString() == QLatin1String(updaterBundleIdentifier);
    };
    const auto *controller = window->property(windowControllerProperty).value<QObject *>();
    return fromUpdater(window) || fromUpdater(controller);
}

void UpdateBannerHost::centerUpdaterWindows(const QRectF &frame)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !isUpdaterWindow(window))
            continue;
        // move() positions a window by its frame, so the size must include the frame too.
        const QSize size = window->frameGeometry().size();
        // std::round takes halves away from zero.
        const double x = std::round(frame.center().x() - size.width() / 2.0);
        const double y = std::round(frame.center().y() - size.height() / 2.0);
        window->move(int(x), int(y));
    }
}
