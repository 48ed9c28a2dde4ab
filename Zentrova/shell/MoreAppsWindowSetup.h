#pragma once
/// What the application's More Mac Apps window is built from: the list's configuration and
/// loader, the workspace its links open through, the memo its model shares, and the list's
/// language. MoreAppsWindow::applicationSetup() gives the program's; tests give their own.

#include "more_apps/MoreAppsConfig.h"
#include "more_apps/MoreAppsLoader.h"
#include "more_apps/MoreAppsMemo.h"
#include "more_apps/MoreAppsWorkspace.h"

#include <QString>
#include <memory>

struct MoreAppsWindowSetup {
    MoreAppsConfig config;
    MoreAppsLoader loader;
    std::shared_ptr<MoreAppsWorkspace> workspace;
    MoreAppsMemo *memo = &MoreAppsMemo::shared();
    QString language;
};
