/*
 * Plays a login-item service from values set beforehand: the setters store the script, registering
 * and unregistering either return the scripted error or move the status, and counters record the
 * calls. Every method holds the one mutex for its whole body, so a status change and its count are
 * seen together.
 */
#include "FakeLoginItemService.h"

int FakeLoginItemService::status()
{
    QMutexLocker lock(&m_lock);
    return m_status;
}

std::optional<QString> FakeLoginItemService::registerAgent()
{
    QMutexLocker lock(&m_lock);
    ++m_registerCalls;
    // The call is already counted, so failed attempts count too. The error stays set and the
    // status unchanged until setRegisterError(std::nullopt).
    if (m_registerError)
        return m_registerError;
    m_status = m_statusAfterRegister;
    return std::nullopt;
}

std::optional<QString> FakeLoginItemService::unregisterAgent()
{
    QMutexLocker lock(&m_lock);
    ++m_unregisterCalls;
    if (m_unregisterError)
        return m_unregisterError;
    // Whatever the status was, success ends at 0: after a registration that gave 2, status() goes
    // from 2 to 0.
    m_status = 0;
    return std::nullopt;
}

std::optional<QString> FakeLoginItemService::openSettings()
{
    QMutexLocker lock(&m_lock);
    ++m_openSettingsCalls;
    return m_openSettingsFailure;
}

void FakeLoginItemService::setStatus(int status)
{
    QMutexLocker lock(&m_lock);
    m_status = status;
}

void FakeLoginItemService::setRegisterError(std::optional<QString> error)
{
    QMutexLocker lock(&m_lock);
    m_registerError = std::move(error);
}

void FakeLoginItemService::setUnregisterError(std::optional<QString> error)
{
    QMutexLocker lock(&m_lock);
    m_unregisterError = std::move(error);
}

void FakeLoginItemService::setStatusAfterRegister(int status)
{
    QMutexLocker lock(&m_lock);
    // Takes effect at the next successful registerAgent(); the present status stays.
    m_statusAfterRegister = status;
}

int FakeLoginItemService::registerCalls() const
{
    QMutexLocker lock(&m_lock);
    return m_registerCalls;
}

int FakeLoginItemService::unregisterCalls() const
{
    QMutexLocker lock(&m_lock);
    return m_unregisterCalls;
}

int FakeLoginItemService::openSettingsCalls() const
{
    QMutexLocker lock(&m_lock);
    return m_openSettingsCalls;
}

void FakeLoginItemService::setOpenSettingsFailure(std::optional<QString> place)
{
    QMutexLocker lock(&m_lock);
    m_openSettingsFailure = std::move(place);
}
