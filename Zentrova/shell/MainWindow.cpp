#include "Zentrova/shell/MainWindow.h"

#include "Zentrova/browser/MainView.h"
#include "Zentrova/detail/JobDetailView.h"
#include "Zentrova/editor/TaskEditor.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/model/AppSettings.h"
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

#include <algorithm>

using namespace Qt::StringLiterals;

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

QRect MainWindow::restoredFrame(const std::optional<QRect> &kept, const QRect &available)
{
    const QRect inside = available.marginsRemoved(frameAllowance);
    const QSize fitted = fittedSize(available.size());
    const QSize least = leastSize.boundedTo(fitted);
    const QSize most = inside.size().expandedTo(fitted);
    // Measured from the corners in 64 bits, so that no kept rectangle can overflow a length.
    const qint64 keptWidth = kept ? qint64(kept->right()) - kept->left() + 1 : 0;
    const qint64 keptHeight = kept ? qint64(kept->bottom()) - kept->top() + 1 : 0;
    if (keptWidth < 1 || keptHeight < 1) {
        QRect frame(QPoint(), fitted.grownBy(frameAllowance));
        frame.moveCenter(available.center());
        return frame.marginsRemoved(frameAllowance);
    }
    const int width = int(std::clamp<qint64>(keptWidth, least.width(), most.width()));
    const int height = int(std::clamp<qint64>(keptHeight, least.height(), most.height()));
    // Moved as little as it takes to lie inside the area.
    const auto place = [](qint64 at, qint64 from, qint64 room, qint64 length) {
        return int(std::clamp<qint64>(at, from, from + std::max<qint64>(0, room - length)));
    };
    return {place(kept->left(), inside.left(), inside.width(), width), place(kept->top(), inside.top(), inside.height(), height),
            width, height};
}

void MainWindow::restoreFrame()
{
    const QSettings settings(m_model.services().settingsFile, QSettings::NativeFormat);
    const MainWindowState kept = AppSettings::mainWindowState(settings);
    // The screen the kept frame was on, while it is still there; else the window's own.
    const QScreen *screen = kept.frame ? QGuiApplication::screenAt(kept.frame->center()) : nullptr;
    if (!screen)
        screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), defaultSize.grownBy(frameAllowance));
    // The least size holds wherever the screen has room for it.
    setMinimumSize(leastSize.boundedTo(fittedSize(available.size())));
    const QRect frame = restoredFrame(kept.frame, available);
    setGeometry(frame);

    if (kept.sidebarWidth) {
        // A third of the window at most, so that the job table keeps the rest.
        QSplitter *split = m_view->sidebarSplit();
        const int least = split->widget(0)->minimumWidth();
        const int width = std::clamp(*kept.sidebarWidth, least, std::max(least, frame.width() / 3));
        split->setSizes({width, std::max(0, frame.width() - width - split->handleWidth())});
    }
    if (kept.jobSplit)
        m_view->restoreJobSplit(*kept.jobSplit);
}

void MainWindow::saveFrame() const
{
    MainWindowState state;
    state.frame = geometry();
    state.sidebarWidth = m_view->sidebarSplit()->sizes().value(0);
    // A split the user never moved is not kept: the next start fits it to its window again.
    if (m_view->jobSplitChosen())
        state.jobSplit = m_view->jobSplit()->sizes();
    QSettings settings(m_model.services().settingsFile, QSettings::NativeFormat);
    AppSettings::setMainWindowState(settings, state);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveFrame();
    QMainWindow::closeEvent(event);
}
