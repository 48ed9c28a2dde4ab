/*
 * Passes each login-item call to one AutostartLoginItem, under a lock that makes calls from
 * different threads take turns.
 */
#include "Zentrova/services/SystemLoginItemService.h"

#include "Zentrova/services/Workspace.h"

#include <QDir>
#include <QUrl>

// The item is built from the member, as the parameter is already moved from; m_launchctl must stay
// declared before m_item.
SystemLoginItemService::SystemLoginItemService(AutostartLoginItem::Setup setup, std::shared_ptr<Launchctl> launchctl,
                                               std::shared_ptr<Workspace> workspace)
    : m_launchctl(std::move(launchctl)), m_workspace(std::move(workspace)), m_item(std::move(setup), *m_launchctl)
{
}

int SystemLoginItemService::status()
{
    QMutexLocker lock(&m_lock);
    return m_item.status();
}

std::optional<QString> SystemLoginItemService::registerAgent()
{
    QMutexLocker lock(&m_lock);
    return m_item.registerAgent();
}

std::optional<QString> SystemLoginItemService::unregisterAgent()
{
    QMutexLocker lock(&m_lock);
    return m_item.unregisterAgent();
}

std::optional<QString> SystemLoginItemService::openSettings()
{
    const QString folder = m_item.setup().autostartFolder;
    // Before any registration the folder may not exist, and the workspace needs one to open.
    QDir().mkpath(folder);
    if (m_workspace->open(QUrl::fromLocalFile(folder)))
        return std::nullopt;
    return folder;
}
