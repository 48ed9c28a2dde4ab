/*
 * Assembles the main window around one MainView, which supplies both the tool bar and the central
 * widget. The detail view and tool panes are built straight away, the sheets on request by
 * factories.
 */
#include "MainWindow.h"

#include "Zentrova/AgentView.h"
#include "Zentrova/BackupsView.h"
#include "Zentrova/BundleInfo.h"
#include "Zentrova/ImportView.h"
#include "Zentrova/JobDetailView.h"
#include "Zentrova/MainView.h"
#include "Zentrova/TaskEditor.h"

#include <QToolBar>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(AppModel &model, QWidget *parent)
    : QMainWindow(parent), m_model(model), m_view(new MainView(model, this))
{
    setObjectName(u"main"_s);
    setWindowTitle(BundleInfo::displayName());
    setMinimumSize(980, 640);
    resize(1180, 780);
    setUnifiedTitleAndToolBarOnMac(true);
    addToolBar(Qt::TopToolBarArea, m_view->toolBar());
    setCentralWidget(m_view);
    m_view->setDetailView(new JobDetailView(model));
    // The factories keep a reference to the model, not a copy, so it must outlive the window. The
    // caller of the factory chooses each sheet's parent.
    m_view->setEditorSheet(
        [&model](const EditorRequest &request, QWidget *parent) { return new TaskEditor(model, request, parent); });
    m_view->setImportSheet([&model](const ImportRequest &request, QWidget *sheetParent) {
        return new ImportView(model, request, sheetParent);
    });
    m_view->setToolPane(Pane::Backups, new BackupsView(model));
    m_view->setToolPane(Pane::Agent, new AgentView(model));
}
