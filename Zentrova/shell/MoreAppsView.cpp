/*
 * Fills a fixed-size widget with the list view and shares ownership of the setup's workspace,
 * which the list view gets only by reference.
 */
#include "Zentrova/shell/MoreAppsView.h"

#include "more_apps/MoreAppsList.h"
#include "more_apps/MoreAppsListView.h"
#include "Zentrova/shell/MoreAppsWindowSetup.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MoreAppsView::MoreAppsView(const MoreAppsWindowSetup &setup, QWidget *parent)
    : QWidget(parent), m_workspace(setup.workspace)
{
    setObjectName(u"moreAppsView"_s);
    setFixedSize(440, 400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The memo is dereferenced here and the workspace below, so neither may be null.
    auto *list = new MoreAppsList(setup.config, setup.loader, /*useMemo=*/true, *setup.memo);
    layout->addWidget(new MoreAppsListView(list, *m_workspace, setup.language, this));
}
