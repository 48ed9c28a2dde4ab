#pragma once
/// A guard on one main window's close: the window closes only when `shouldClose` answers true.
/// The application does not use it; a window application that must confirm before its main window
/// closes does (unsaved work, a running job).
///
/// Qt mapping: routing the window's close button to the guard is an event filter on the window's
/// QCloseEvent; every close request that reaches the window (close button, QWidget::close(), the
/// standard Close Window command) goes through `shouldClose`, except the closes the guard itself
/// makes after asking. The weak reference to the window is a QPointer.
///
/// Example:
///     CloseGuard::shared().shouldClose = [&] { return !editor.hasUnsavedChanges(); };
///     CloseGuard::guardWindowOf(mainContent); // installs the guard on the window hosting it

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class CloseGuard final : public QObject
{
    Q_OBJECT
public:
    /// The one guard of the process, created on first use (GUI thread only).
    static CloseGuard &shared();

    /// Asked before the guarded window closes; initially always true.
    std::function<bool()> shouldClose = [] { return true; };
    /// The guarded window; none at first, and none again once that window is destroyed.
    QPointer<QWidget> main;

    /// Makes `window` the guarded window and routes its close requests through the guard. Installing
    /// on a window that already has the guard only makes it `main` again.
    void install(QWidget *window);

    /// What the guarded close button sends: the window is the sender's window when the sender is a
    /// widget, else `main`; with no window nothing happens; otherwise the window closes when
    /// `shouldClose` answers true and stays open when it answers false.
    void closeClicked(QObject *sender);

    /// Closes `window` when `shouldClose` answers true; returns that answer.
    bool closeIfAllowed(QWidget *window);

    /// Places a WindowReader behind `view` that installs the shared guard on every window the view
    /// is moved into.
    static void guardWindowOf(QWidget *view);

    CloseGuard(const CloseGuard &) = delete;
    CloseGuard &operator=(const CloseGuard &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CloseGuard() = default;
    // Closes without asking again: the answer has already been given.
    void closeAsked(QWidget *window);

    QPointer<QWidget> m_closing;
};
