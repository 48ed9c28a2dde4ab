#include "MoreAppsWorkspace.h"

#include <QDesktopServices>

bool SystemMoreAppsWorkspace::open(const QUrl &address, QWidget * /*asker*/)
{
    return QDesktopServices::openUrl(address);
}
