#pragma once
/// The application's shell, in the role of the platform's application delegate and scenes: it
/// owns the two windows, "main" (shown at launch) and "help" (made on first use), each opened at
/// most once (asking again raises it); it hands task bundles given to the application (paths on
/// the command line at launch, QFileOpenEvent later) to AppModel::importFiles in the order
/// received (the file-open events of one event-loop turn together, as the platform hands several
/// dropped bundles over at once); and it starts the update service once launching has finished. The application quits
/// when its last window closes (QGuiApplication::quitOnLastWindowClosed stays on; the help window
/// counts as a window), or with the Quit command, which closes every window first.
///
/// Every window of the application (help, About, More Mac Apps) carries the application's menus,
/// so the main window can be opened again from any of them and the menu shortcuts keep working
/// while it is closed; a sheet (window-modal) takes Quit's keys as well. What needs the main window brings it back first: a Go item, the task
/// editor (New Task, Edit), the import review, and files handed to the application. The main
/// window's frame and splits are put back from the settings when it is first made.
///
/// Example (the program's entry):
///     QApplication app(argc, argv);
///     AppShell shell(AppModel::shared());
///     shell.launch(app.arguments().mid(1));
///     return app.exec();

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class AppModel;
class HelpWindow;
class MainWindow;
class QWidget;

class AppShell final : public QObject
{
    Q_OBJECT
public:
    /// Watches the application for file-open events; opens no window yet.
    explicit AppShell(AppModel &model, QObject *parent = nullptr);
    ~AppShell() override;

    /// Opens the main window, hands `paths` (the command-line arguments) to the model as opened
    /// files when there are any, and then, from the event loop, finishes launching: the update
    /// service starts and launchingFinished() is emitted.
    void launch(const QStringList &paths);

    /// Opens the main window, or raises it when it is open.
    MainWindow *showMain();
    /// Opens the help window, made on first use, or raises it when it is open.
    HelpWindow *showHelp();

    MainWindow *mainWindow() const;
    /// None until the help window is first asked for.
    HelpWindow *helpWindow() const;

    /// Shows the main window and hands opened files to the model, in the order given; nothing for
    /// an empty list.
    void openFiles(const QStringList &paths);
    /// Another launch asked for the application (SingleInstance): opens or raises the main
    /// window, then opens the files it was given.
    void activate(const QStringList &paths);

    /// The Quit command: closes every window of the application through its own close, sheets
    /// and dialogs before the windows they belong to, and then ends the application (quitting(),
    /// then QCoreApplication::quit()). When the task editor is open with changes it has not saved,
    /// a window-modal question on it ("quitQuestion") asks first: its Quit button
    /// ("quitDiscarding") goes on, Cancel ("cancelQuit", the default, and Escape) keeps every
    /// window as it was. Asked again while the question is open, it brings the question up.
    void quit();

    /// Gives the running application the bundle's names and version (GUI thread, once, before
    /// any window).
    static void prepareApplication();

signals:
    /// Files handed to the application, just before the model receives them.
    void filesOpened(const QStringList &paths);
    /// Launching has finished and the update service has been started.
    void launchingFinished();
    /// Quit has closed every window; the application's event loop is told to end right after.
    void quitting();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attachMenus(MainWindow *window);
    void shareMenus(QWidget *window);
    void showMainFor(bool needed);
    void openPendingFiles();
    void closeEveryWindowAndQuit();

    AppModel &m_model;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<HelpWindow> m_help;
    QStringList m_pendingFiles; // file-open events of one event-loop turn, handed over together
    QPointer<QWidget> m_quitQuestion;
    bool m_launched = false;
};
