#pragma once
/// A launchctl that runs nothing: it records every argument list it gets and answers from a table
/// keyed by the first argument (status 0 and empty output when there is no answer), after any
/// answers given for one call only, so a caller that runs the same subcommand twice can be told
/// two things. Safe to share between threads.
///
/// Example:
///     FakeLaunchctl launchctl;
///     launchctl.answer(u"list"_s, {0, u"PID\tStatus\tLabel\n"_s});
///     service.turnOff(...);
///     EXPECT_EQ(launchctl.changes(), QList<QStringList>{{u"disable"_s, job}});

#include "launchd/Launchctl.h"

#include <QHash>
#include <QList>
#include <QMutex>

class FakeLaunchctl final : public Launchctl
{
public:
    FakeLaunchctl() = default;
    FakeLaunchctl(const FakeLaunchctl &) = delete;
    FakeLaunchctl &operator=(const FakeLaunchctl &) = delete;

    /// Records the call and gives the answer for its first argument ("" for an empty list).
    CommandResult run(const QStringList &arguments) override;

    /// From now on, calls whose first argument is `first` give `result`; replaces an earlier answer.
    void answer(const QString &first, const CommandResult &result);

    /// The next call whose first argument is `first` gives `result`, ahead of the table; answers
    /// given once for the same first argument are used up in the order they were given.
    void answerOnce(const QString &first, const CommandResult &result);

    /// Every recorded argument list, in call order.
    QList<QStringList> calls() const;

    /// The recorded calls that change launchd: all but those starting "list", "print" or
    /// "print-disabled" (an empty argument list counts as a change).
    QList<QStringList> changes() const;

    /// Empties the call log; the answers stay.
    void reset();

private:
    mutable QMutex m_lock;
    QList<QStringList> m_calls;
    QHash<QString, CommandResult> m_answers;
    QHash<QString, QList<CommandResult>> m_onceAnswers;
};
