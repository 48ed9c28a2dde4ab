#pragma once
/// The application's windows as the update bar's rules see them. Qt keeps no front-to-back list of
/// windows and no "main window", so this registry watches every top-level widget from the start of
/// the process (it installs itself when the application object is created) and records the order in
/// which windows were shown or activated. It also passes on the three window events the update bar
/// follows, for windows of any kind.
///
/// How the window notions map onto Qt widgets:
///
/// | Notion                  | Here                                                                      |
/// |-------------------------|---------------------------------------------------------------------------|
/// | window                  | a top-level QWidget (isWindow())                                          |
/// | ordered window list     | frontToBack(): the window most recently shown or activated first          |
/// | window number           | number(): given to each window when first asked, never reused             |
/// | visible                 | QWidget::isVisible()                                                      |
/// | miniaturised            | QWidget::isMinimized()                                                    |
/// | key window              | QApplication::activeWindow(), the window with keyboard focus            |
/// | main window             | mainWindow(): the window that can become main and was activated last,     |
/// |                         | while it is visible and not minimised (a panel that becomes key leaves it) |
/// | can become main         | a plain window (type Qt::Window), framed or not                           |
/// | normal level            | neither stays-on-top nor stays-on-bottom, and not a popup, tool tip or    |
/// |                         | splash screen                                                             |
/// | sheet                   | a Qt::Sheet window, or a window-modal dialog over a parent window (the    |
/// |                         | application's sheets are window-modal QDialogs)                           |
/// | panel                   | a tool window (Qt::Tool, Qt::Drawer) or any other dialog (QDialog or type |
/// |                         | Qt::Dialog): alerts, file dialogs and the updater's dialogs are dialogs   |
/// | title bar in style mask | not Qt::FramelessWindowHint, and not a popup, tool tip or splash screen   |
/// | frame                   | QWidget::frameGeometry(), in screen coordinates (y grows downwards)       |
/// | will close              | the window is hidden (close() hides it; a window hidden any other way is  |
/// |                         | just as gone for the bar)                                                 |
/// | did miniaturise         | a WindowStateChange into the minimised state                              |
/// | did become key          | QEvent::WindowActivate                                                    |
///
/// Example: for (QWidget *window : AppWindows::shared().frontToBack()) ...

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class AppWindows final : public QObject {
    Q_OBJECT
public:
    /// The registry of this process, made and installed on the application object on first use.
    /// Needs the application object.
    static AppWindows &shared();

    /// Every top-level widget, front to back: the most recently shown or activated first, then any
    /// window the registry has not seen shown (newest first).
    QList<QWidget *> frontToBack() const;
    /// The key window, or nullptr.
    static QWidget *keyWindow();
    /// The main window, or nullptr.
    QWidget *mainWindow() const;

    static qint64 number(QWidget *window);
    static bool canBecomeMain(const QWidget *window);
    static bool isNormalLevel(const QWidget *window);
    static bool isSheet(const QWidget *window);
    static bool isPanel(const QWidget *window);
    static bool hasTitleBar(const QWidget *window);

signals:
    void windowWillClose(QWidget *window);
    void windowDidMiniaturize(QWidget *window);
    void windowDidBecomeKey(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit AppWindows(QObject *parent);
    void bringToFront(QWidget *window);

    QList<QPointer<QWidget>> m_order; ///< front first
    QPointer<QWidget> m_main;
};
