/*
 * Creates and shows the application's windows, passes opened files to the model and runs the Quit
 * sequence. Command-line paths, later launches and file-open events all converge on openFiles, the
 * last gathered first by an application-wide event filter. The main window is made on first need
 * and its menu bar is the source the other windows' menus are taken from, so it has to exist
 * before they can share it. Model signals bring it up when an editor or import review begins. Quit
 * may stop at a question or at a window that refuses to close.
 */
#include "Zentrova/shell/AppShell.h"

#include "Zentrova/editor/TaskEditor.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/model/BundleInfo.h"
#include "Zentrova/services/Updater.h"
#include "Zentrova/shell/AppCommands.h"
#include "Zentrova/shell/HelpWindow.h"
#include "Zentrova/shell/MainWindow.h"
#include "Zentrova/shell/SingleWindow.h"
#include "Zentrova/widgets/Alerts.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

AppShell::AppShell(AppModel &model, QObject *parent)
    : QObject(parent), m_model(model)
{
    QGuiApplication::setQuitOnLastWindowClosed(true);
    // Installed on the application object, the filter sees events for every object in the GUI
    // thread, not only the application's own.
    qApp->installEventFilter(this);
    // Connected before any main window exists, so the window is shown before its sheet opens.
    connect(&m_model, &AppModel::editorChanged, this, [this] { showMainFor(m_model.editor().has_value()); });
    connect(&m_model, &AppModel::importRequestChanged, this,
            [this] { showMainFor(m_model.importRequest().has_value()); });
    SingleWindow::setPreparation([this](QWidget *window) { shareMenus(window); });
}

AppShell::~AppShell()
{
    // The preparation set in the constructor captures this shell, so it must not outlive it.
    SingleWindow::setPreparation({});
}

void AppShell::prepareApplication()
{
    QCoreApplication::setOrganizationName(BundleInfo::makerName());
    QCoreApplication::setApplicationName(BundleInfo::displayName());
    QCoreApplication::setApplicationVersion(BundleInfo::version());
    QGuiApplication::setApplicationDisplayName(BundleInfo::displayName());
    // Linux desktops use this name to match the windows to their desktop entry.
    QGuiApplication::setDesktopFileName(BundleInfo::bundleIdentifier());
    Symbols::useIconTheme();
    // The smallest text a selection carries is the label under a selected row's name.
    QApplication::setPalette(
        Tints::withReadableSelection(QApplication::palette(), TextStyles::font(TextStyle::Caption, QApplication::font())));
    QGuiApplication::setWindowIcon(Symbols::applicationIcon());
}

void AppShell::launch(const QStringList &paths)
{
    showMain();
    QStringList files;
    // Relative paths are resolved now, against the current directory: "a.pellimore" started in
    // /work becomes /work/a.pellimore, while an absolute path keeps its place.
    for (const QString &path : paths)
        files.append(QFileInfo(path).absoluteFilePath());
    openFiles(files);
    // Launching ends when the event loop runs: the windows exist and have been shown by then.
    QTimer::singleShot(0, this, [this] {
        // Each launch() call queues this step; the flag lets only the first one finish launching.
        if (m_launched)
            return;
        m_launched = true;
        Updater::shared(m_model.services());
        emit launchingFinished();
    });
}

MainWindow *AppShell::showMain()
{
    if (!m_main) {
        m_main = std::make_unique<MainWindow>(m_model);
        attachMenus(m_main.get());
        m_main->restoreFrame();
    }
    SingleWindow::bringToFront(m_main.get());
    return m_main.get();
}

HelpWindow *AppShell::showHelp()
{
    if (!m_help) {
        m_help = std::make_unique<HelpWindow>();
        shareMenus(m_help.get());
    }
    SingleWindow::bringToFront(m_help.get());
    return m_help.get();
}

MainWindow *AppShell::mainWindow() const
{
    return m_main.get();
}

HelpWindow *AppShell::helpWindow() const
{
    return m_help.get();
}

void AppShell::openFiles(const QStringList &paths)
{
    // Keeps a launch without files from emitting filesOpened with an empty list.
    if (paths.isEmpty())
        return;
    showMain();
    emit filesOpened(paths);
    m_model.importFiles(paths);
}

void AppShell::activate(const QStringList &paths)
{
    // Needed for a launch without files, since openFiles returns before showing anything when the
    // list is empty.
    showMain();
    openFiles(paths);
}

void AppShell::openPendingFiles()
{
    // The list is emptied before the import starts, so a path arriving meanwhile begins a new
    // batch with its own timer.
    openFiles(std::exchange(m_pendingFiles, {}));
}

bool AppShell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::FileOpen) {
        const auto *open = static_cast<QFileOpenEvent *>(event);
        // An event may carry only a URL; one that is not a local file gives an empty path and is
        // dropped.
        const QString path = open->file().isEmpty() ? open->url().toLocalFile() : open->file();
        if (!path.isEmpty()) {
            // Only the first path of a batch starts the timer: three events in one turn give one
            // openFiles call with three paths.
            if (m_pendingFiles.isEmpty())
                QTimer::singleShot(0, this, &AppShell::openPendingFiles);
            m_pendingFiles.append(path);
        }
        return true;
    }
    if (event->type() == QEvent::Show && m_main) {
        // A sheet blocks the window it belongs to, and with it the menus that hold Quit there:
        // the sheet takes Quit's keys itself, so that they work while it is up.
        auto *sheet = qobject_cast<QWidget *>(watched);
        if (sheet && sheet->isWindow() && sheet->windowModality() == Qt::WindowModal) {
            QAction *quitItem = m_main->findChild<QAction *>(u"quit"_s);
            if (quitItem && !sheet->actions().contains(quitItem))
                sheet->addAction(quitItem);
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppShell::attachMenus(MainWindow *window)
{
    AppCommands::attach(window, m_model,
                        {.showMain = [this] { showMain(); },
                         .showHelp = [this] { showHelp(); },
                         .checkForUpdates = {},
                         .quit = [this] { quit(); }});
}

void AppShell::quit()
{
    // The pointer clears itself when the question is deleted on close, so a later Quit can ask
    // afresh.
    if (m_quitQuestion) {
        SingleWindow::bringToFront(m_quitQuestion);
        return;
    }
    TaskEditor *changed = nullptr;
    if (m_main) {
        for (TaskEditor *editor : m_main->findChildren<TaskEditor *>()) {
            if (editor->isVisible() && editor->hasUnsavedChanges())
                changed = editor;
        }
    }
    if (!changed) {
        closeEveryWindowAndQuit();
        return;
    }
    // Closing the editor throws its fields away, so the user says first whether that is meant.
    QMessageBox *question =
        Alerts::create(QMessageBox::Warning, u"Quit without saving this task?"_s, u"Your changes will be lost."_s, changed);
    question->setObjectName(u"quitQuestion"_s);
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *quitButton = question->addButton(u"Quit"_s, QMessageBox::DestructiveRole);
    quitButton->setObjectName(u"quitDiscarding"_s);
    QPushButton *cancel = question->addButton(QMessageBox::Cancel);
    cancel->setObjectName(u"cancelQuit"_s);
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    connect(question, &QMessageBox::finished, this, [this, question, quitButton] {
        // Closing waits for the next event-loop turn, so the editor that owns the question is not
        // closed from within the question's own signal.
        if (question->clickedButton() == quitButton)
            QTimer::singleShot(0, this, &AppShell::closeEveryWindowAndQuit);
    });
    m_quitQuestion = question;
    question->open();
}

void AppShell::closeEveryWindowAndQuit()
{
    // Sheets and dialogs first, each through its own close (which clears the model's request),
    // then the windows they belong to.
    QList<QPointer<QWidget>> owned;
    // Guarded pointers, because closing one window may delete another still in the list.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // With an editor over the main window and help open, the editor goes into owned and the
        // other two into windows, so it closes first.
        if (window->isVisible())
            (window->parentWidget() ? owned : windows).append(window);
    }
    for (const QPointer<QWidget> &window : owned + windows) {
        // A window that refuses to close ends the quit; those closed before it stay closed.
        if (window && window->isVisible() && !window->close())
            return;
    }
    emit quitting();
    QCoreApplication::quit();
}

void AppShell::shareMenus(QWidget *window)
{
    // The main window is the source of the menus, so it is skipped, and without it there is
    // nothing to share.
    if (m_main && window != m_main.get())
        AppCommands::shareMenus(m_main->menuBar(), window);
}

void AppShell::showMainFor(bool needed)
{
    // A cleared request also arrives here, as false; showing the window then would reopen it while
    // Quit closes the sheets.
    if (needed)
        showMain();
}
