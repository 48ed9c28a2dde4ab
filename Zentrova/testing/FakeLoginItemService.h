#pragma once
/// A login-item service that answers from a script and counts calls; safe to call from any thread.
/// Registering succeeds unless `registerError` is set, and then reports `statusAfterRegister`
/// (1 by default; 2 plays the system asking for approval). Unregistering succeeds unless
/// `unregisterError` is set, and then reports 0.
///
/// Example:
///     fakes.loginItems->setStatus(3);
///     model.refresh(); // agentState becomes NotFound

#include "Zentrova/services/LoginItemService.h"

#include <QMutex>

class FakeLoginItemService final : public LoginItemService
{
public:
    int status() override;
    std::optional<QString> registerAgent() override;
    std::optional<QString> unregisterAgent() override;
    std::optional<QString> openSettings() override;

    void setStatus(int status);
    void setRegisterError(std::optional<QString> error);
    void setUnregisterError(std::optional<QString> error);
    void setStatusAfterRegister(int status);
    /// What openSettings answers: a place nothing opened, or nothing (shown) by default.
    void setOpenSettingsFailure(std::optional<QString> place);

    int registerCalls() const;
    int unregisterCalls() const;
    int openSettingsCalls() const;

private:
    mutable QMutex m_lock;
    int m_status = 0;
    int m_statusAfterRegister = 1;
    std::optional<QString> m_registerError;
    std::optional<QString> m_unregisterError;
    std::optional<QString> m_openSettingsFailure;
    int m_registerCalls = 0;
    int m_unregisterCalls = 0;
    int m_openSettingsCalls = 0;
};
