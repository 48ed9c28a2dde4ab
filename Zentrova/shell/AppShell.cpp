#include "Zentrova/shell/AppShell.h"

#include "Zentrova/model/AppModel.h"
#include "Zentrova/model/BundleInfo.h"
#include "Zentrova/services/Updater.h"
#include "Zentrova/shell/AppCommands.h"
#include "Zentrova/shell/HelpWindow.h"
#include "Zentrova/shell/MainWindow.h"
#include "Zentrova/shell/SingleWindow.h"
#include "Zentrova/widgets/Symbols.h"

#include <QMenuBar>
#include <QApplication>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

AppShell::AppShell(AppModel &model, QObject *parent)
    : QObject(parent), m_model(model)
{
    QGuiApplication::setQuitOnLastWindowClosed(true);
    qApp->installEventFilter(this);
    // Connected before any main window exists, so the window is shown before its sheet opens.
    connect(&m_model, &AppModel::editorChanged, this, [this] { showMainFor(m_model.editor().has_value()); });
    connect(&m_model, &AppModel::importRequestChanged, this,
            [this] { showMainFor(m_model.importRequest().has_value()); });
    SingleWindow::setPreparation([this](QWidget *window) { shareMenus(window); });
}

AppShell::~AppShell()
{
    SingleWindow::setPreparation({});
}

void AppShell::prepareApplication()
{
    QCoreApplication::setOrganizationName(BundleInfo::makerName());
    QCoreApplication::setApplicationName(BundleInfo::displayName());
    QCoreApplication::setApplicationVersion(BundleInfo::version());
    QGuiApplication::setApplicationDisplayName(BundleInfo::displayName());
    QGuiApplication::setDesktopFileName(BundleInfo::bundleIdentifier());
    Symbols::useIconTheme();
    QGuiApplication::setWindowIcon(Symbols::applicationIcon());
}

void AppShell::launch(const QStringList &paths)
{
    showMain();
    QStringList files;
    for (const QString &path : paths)
        files.append(QFileInfo(path).absoluteFilePath());
    openFiles(files);
    // Launching ends when the event loop runs: the windows exist and have been shown by then.
    QTimer::singleShot(0, this, [this] {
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
    if (paths.isEmpty())
        return;
    showMain();
    emit filesOpened(paths);
    m_model.importFiles(paths);
}

void AppShell::activate(const QStringList &paths)
{
    showMain();
    openFiles(paths);
}

void AppShell::openPendingFiles()
{
    openFiles(std::exchange(m_pendingFiles, {}));
}

bool AppShell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::FileOpen) {
        const auto *open = static_cast<QFileOpenEvent *>(event);
        const QString path = open->file().isEmpty() ? open->url().toLocalFile() : open->file();
        if (!path.isEmpty()) {
            if (m_pendingFiles.isEmpty())
                QTimer::singleShot(0, this, &AppShell::openPendingFiles);
            m_pendingFiles.append(path);
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppShell::attachMenus(MainWindow *window)
{
    AppCommands::attach(window, m_model,
                        {.showMain = [this] { showMain(); }, .showHelp = [this] { showHelp(); }, .checkForUpdates = {}});
}

void AppShell::shareMenus(QWidget *window)
{
    if (m_main && window != m_main.get())
        AppCommands::shareMenus(m_main->menuBar(), window);
}

void AppShell::showMainFor(bool needed)
{
    if (needed)
        showMain();
}
