#include "MainWindow.h"

#include "Zentrova/AgentView.h"
#include "Zentrova/BackupsView.h"
#include "Zentrova/BundleInfo.h"
#include "Zentrova/MainView.h"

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
    m_view->setToolPane(Pane::Backups, new BackupsView(model));
    m_view->setToolPane(Pane::Agent, new AgentView(model));
}
