#include "MoreAppsWorkspace.h"

#include <QDesktopServices>

bool SystemMoreAppsWorkspace::open(const QUrl &address)
{
    return QDesktopServices::openUrl(address);
}
