#pragma once
/// A launchctl for tests that need more than one answer per subcommand or that must hold a call
/// while the model goes on: every call goes through a FakeLaunchctl (its answers and call log),
/// answers for whole argument lists take precedence, and the next call with the held arguments
/// waits on its worker thread until the test lets it go. Safe to share between threads.
///
/// Example:
///     launchctl->hold({u"list"_s});
///     const QFuture<void> slow = model.refresh();
///     QTest::qWaitFor([&] { return launchctl->held() == 1; });
///     ...
///     launchctl->release();

#include "launchd/FakeLaunchctl.h"

#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>

#include <memory>

class ScriptedLaunchctl final : public Launchctl
{
public:
    std::shared_ptr<FakeLaunchctl> fake = std::make_shared<FakeLaunchctl>();

    CommandResult run(const QStringList &arguments) override;

    /// From now on, calls with exactly `arguments` give `result`, before the fake's answers.
    void answerExactly(const QStringList &arguments, const CommandResult &result);
    /// The next call with exactly these arguments waits for release().
    void hold(const QStringList &arguments);
    /// How many calls have been held so far.
    int held() const;
    /// Lets one held call go on (or the next one, when none waits yet).
    void release();

private:
    mutable QMutex m_lock;
    QHash<QString, CommandResult> m_exact;
    QStringList m_hold;
    int m_held = 0;
    QSemaphore m_gate;
};
