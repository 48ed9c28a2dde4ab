#pragma once
/// The login-item service of this system for the background agent: on Linux, the autostart entry
/// and launchctl of platform/login_item (AutostartLoginItem); the settings are the autostart folder,
/// opened through the workspace.
///
/// Example: SystemLoginItemService service(AutostartLoginItem::Setup{...}, launchctl, workspace);

#include "platform/login_item/AutostartLoginItem.h"
#include "Zentrova/services/LoginItemService.h"

#include <QMutex>

#include <memory>

class Launchctl;
class Workspace;

class SystemLoginItemService final : public LoginItemService
{
public:
    SystemLoginItemService(AutostartLoginItem::Setup setup, std::shared_ptr<Launchctl> launchctl,
                           std::shared_ptr<Workspace> workspace);

    int status() override;
    std::optional<QString> registerAgent() override;
    std::optional<QString> unregisterAgent() override;
    std::optional<QString> openSettings() override;

private:
    std::shared_ptr<Launchctl> m_launchctl;
    std::shared_ptr<Workspace> m_workspace;
    QMutex m_lock; // unregistering may run on a worker thread
    AutostartLoginItem m_item;
};
