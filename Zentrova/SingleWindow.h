#pragma once
/// The application's windows that exist once per process (the About panel, More Mac Apps): made on
/// first use and centred on the screen, then shown and brought to the front on every call.
///
/// Example:
///     static QPointer<QWidget> panel;
///     SingleWindow::show(panel, [] { return makePanel(); });

#include <QPointer>
#include <QWidget>

#include <functional>

namespace SingleWindow {

/// Makes the window with `make` when `slot` holds none, centring it on the primary screen, then
/// brings it to the front and returns it. GUI thread only.
QWidget *show(QPointer<QWidget> &slot, const std::function<QWidget *()> &make);

/// Shows the window, raises it and gives it the keyboard focus.
void bringToFront(QWidget *window);

} // namespace SingleWindow
