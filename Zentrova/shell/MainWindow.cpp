#include "Zentrova/shell/MainWindow.h"

#include "Zentrova/browser/MainView.h"
#include "Zentrova/detail/JobDetailView.h"
#include "Zentrova/editor/TaskEditor.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/model/BundleInfo.h"
#include "Zentrova/panes/AgentView.h"
#include "Zentrova/panes/BackupsView.h"
#include "Zentrova/panes/ImportView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QToolBar>

using namespace Qt::StringLiterals;

static const QString frameKey = u"mainWindow/frame"_s;
static const QString sidebarSplitKey = u"mainWindow/sidebarSplit"_s;
static const QString jobSplitKey = u"mainWindow/jobSplit"_s;
// Room for the window manager's frame, which is not known before the window is first shown.
static constexpr QMargins frameAllowance{8, 40, 8, 8};

MainWindow::MainWindow(AppModel &model, QWidget *parent)
    : QMainWindow(parent), m_model(model), m_view(new MainView(model, this))
{
    setObjectName(u"main"_s);
    setWindowTitle(BundleInfo::displayName());
    setMinimumSize(leastSize);
    resize(defaultSize);
    setUnifiedTitleAndToolBarOnMac(true);
    addToolBar(Qt::TopToolBarArea, m_view->toolBar());
    setCentralWidget(m_view);
    m_view->setDetailView(new JobDetailView(model));
    m_view->setEditorSheet(
        [&model](const EditorRequest &request, QWidget *parent) { return new TaskEditor(model, request, parent); });
    m_view->setImportSheet([&model](const ImportRequest &request, QWidget *sheetParent) {
        return new ImportView(model, request, sheetParent);
    });
    m_view->setToolPane(Pane::Backups, new BackupsView(model));
    m_view->setToolPane(Pane::Agent, new AgentView(model));
}

QSize MainWindow::fittedSize(const QSize &available)
{
    const QSize room = available.shrunkBy(frameAllowance);
    return defaultSize.boundedTo(room).expandedTo(QSize(1, 1));
}

void MainWindow::restoreFrame()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), defaultSize.grownBy(frameAllowance));
    const QSize fitted = fittedSize(available.size());
    // The least size holds wherever the screen has room for it.
    setMinimumSize(leastSize.boundedTo(fitted));

    const QSettings settings(m_model.services().settingsFile, QSettings::NativeFormat);
    m_view->sidebarSplit()->restoreState(settings.value(sidebarSplitKey).toByteArray());
    m_view->restoreJobSplit(settings.value(jobSplitKey).toByteArray());
    if (restoreGeometry(settings.value(frameKey).toByteArray()))
        return;
    resize(fitted);
    QRect frame(QPoint(), fitted.grownBy(frameAllowance));
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

void MainWindow::saveFrame() const
{
    QSettings settings(m_model.services().settingsFile, QSettings::NativeFormat);
    settings.setValue(frameKey, saveGeometry());
    settings.setValue(sidebarSplitKey, m_view->sidebarSplit()->saveState());
    // A split the user never moved is not kept: the next start fits it to its window again.
    if (m_view->jobSplitChosen())
        settings.setValue(jobSplitKey, m_view->jobSplit()->saveState());
    else
        settings.remove(jobSplitKey);
    settings.sync();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveFrame();
    QMainWindow::closeEvent(event);
}
