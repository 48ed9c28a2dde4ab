/*
 * Passes each call on to the fake, with a one-shot hold before it and exact answers that replace
 * its result after it.
 */
#include "ScriptedLaunchctl.h"

CommandResult ScriptedLaunchctl::run(const QStringList &arguments)
{
    bool wait = false;
    {
        QMutexLocker lock(&m_lock);
        if (!m_hold.isEmpty() && arguments == m_hold) {
            // Cleared on the first match, so later calls with these arguments pass.
            m_hold.clear();
            ++m_held;
            wait = true;
        }
    }
    // Waits without m_lock, or held() would block until release().
    if (wait)
        m_gate.acquire();
    const CommandResult result = fake->run(arguments);
    QMutexLocker lock(&m_lock);
    return m_exact.value(arguments.join(u'\n'), result);
}

void ScriptedLaunchctl::answerExactly(const QStringList &arguments, const CommandResult &result)
{
    QMutexLocker lock(&m_lock);
    m_exact.insert(arguments.join(u'\n'), result);
}

void ScriptedLaunchctl::hold(const QStringList &arguments)
{
    QMutexLocker lock(&m_lock);
    m_hold = arguments;
}

int ScriptedLaunchctl::held() const
{
    QMutexLocker lock(&m_lock);
    return m_held;
}

void ScriptedLaunchctl::release()
{
    m_gate.release();
}
