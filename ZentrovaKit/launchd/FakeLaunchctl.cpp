/*
 * Logs each call and answers it from memory, with one mutex guarding the log and both answer
 * tables.
 */
#include "launchd/FakeLaunchctl.h"

#include <QMutexLocker>

CommandResult FakeLaunchctl::run(const QStringList &arguments)
{
    const QMutexLocker locker(&m_lock);
    m_calls.append(arguments);
    const QString key = arguments.isEmpty() ? QString() : arguments.first();
    const auto once = m_onceAnswers.find(key);
    // A used-up queue stays in the hash as an empty list, and takeFirst needs at least one
    // element, so both conditions are checked before falling back to the lasting answers.
    if (once != m_onceAnswers.end() && !once->isEmpty())
        return once->takeFirst();
    return m_answers.value(key, CommandResult{0, QString()});
}

void FakeLaunchctl::answer(const QString &first, const CommandResult &result)
{
    const QMutexLocker locker(&m_lock);
    m_answers.insert(first, result);
}

void FakeLaunchctl::answerOnce(const QString &first, const CommandResult &result)
{
    const QMutexLocker locker(&m_lock);
    m_onceAnswers[first].append(result);
}

QList<QStringList> FakeLaunchctl::calls() const
{
    const QMutexLocker locker(&m_lock);
    return m_calls;
}

QList<QStringList> FakeLaunchctl::changes() const
{
    // Works on the copy from `calls`, which takes the lock itself. Holding m_lock here as well
    // would deadlock, since QMutex is not recursive.
    const QList<QStringList> all = calls();
    QList<QStringList> changes;
    for (const QStringList &call : all) {
        const QString first = call.isEmpty() ? QString() : call.first();
        if (first != u"list" && first != u"print" && first != u"print-disabled")
            changes.append(call);
    }
    return changes;
}

void FakeLaunchctl::reset()
{
    const QMutexLocker locker(&m_lock);
    m_calls.clear();
}
