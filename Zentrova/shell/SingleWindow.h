#pragma once
/// The application's windows that exist once per process (the About panel, More Mac Apps): made on
/// first use and centred on the screen, then prepared, shown and brought to the front on every call.
///
/// Example:
///     static QPointer<QWidget> panel;
///     SingleWindow::show(panel, [] { return makePanel(); });

#include <QPointer>
#include <QWidget>

#include <functional>

namespace SingleWindow {

/// Makes the window with `make` when `slot` holds none, centring it on the primary screen, then
/// runs the preparation (when one is set), brings the window to the front and returns it. GUI
/// thread only.
QWidget *show(QPointer<QWidget> &slot, const std::function<QWidget *()> &make);

/// What show() does to each window before bringing it to the front (the application shell gives
/// every window its menus); an empty function for none.
void setPreparation(std::function<void(QWidget *window)> prepare);

/// Shows the window, raises it and gives it the keyboard focus.
void bringToFront(QWidget *window);

} // namespace SingleWindow
