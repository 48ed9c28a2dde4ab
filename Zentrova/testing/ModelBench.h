#pragma once
/// A model for tests of its operations: FakeServices (a temporary home, FakeLaunchctl, scripted
/// login items and panels) and an AppModel over them whose only job folder is the temporary
/// home's LaunchAgents, with helpers that write jobs and tasks there, find rows, and wait for an
/// operation's future by spinning the event loop.
///
/// Example:
///     ModelBench bench;
///     bench.writeTask(ModelBench::task(u"local.pellimore.hello"_s, u"Say hello"_s));
///     ASSERT_TRUE(bench.refreshed());
///     ASSERT_TRUE(finished(bench.model.runNow(*bench.row(u"local.pellimore.hello"_s))));

#include "Zentrova/model/AppModel.h"
#include "Zentrova/testing/FakeServices.h"

#include <QFuture>
#include <QString>
#include <QTest>

#include <optional>
#include <ostream>

/// Prints a notice in a failed expectation as its text and kind.
inline void PrintTo(const Notice &notice, std::ostream *out)
{
    *out << (notice.isError ? "error: " : "notice: ") << notice.text.toStdString();
}

/// Whether `future` finished within the time, the event loop spinning meanwhile.
template <typename T>
[[nodiscard]] bool finished(const QFuture<T> &future, int milliseconds = 20000)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, milliseconds);
}

/// The row of `label` in the model's current snapshot, if any.
std::optional<JobRow> rowOf(const AppModel &model, const QString &label);

class ModelBench final
{
public:
    ModelBench();
    ModelBench(const ModelBench &) = delete;
    ModelBench &operator=(const ModelBench &) = delete;

    /// A task named `name` that runs "echo hello" every day at 7:05.
    static TaskDefinition task(const QString &label, const QString &name);
    /// task() as "local.pellimore.hello", named "Say hello".
    static TaskDefinition hello();
    static QString helloLabel() { return QStringLiteral("local.pellimore.hello"); }
    /// The four launchctl readings of every refresh, in their order.
    static QList<QStringList> refreshReads();

    /// "<home>/Library/LaunchAgents/<label>.plist".
    QString plistPath(const QString &label) const;
    /// "gui/501/<label>".
    QString target(const QString &label) const;
    /// Writes a hand-made job that runs /bin/true, with `keys` added; false when it cannot.
    [[nodiscard]] bool writeJob(const QString &label, const QString &keys = {}) const;
    /// Writes the task's plist as the program saves it (without loading it); false when it cannot.
    [[nodiscard]] bool writeTask(const TaskDefinition &task) const;

    /// Writes a bundle of `task` at `path` as "Pellimore 1.3" would export it now (the fakes' clock);
    /// false when it cannot.
    [[nodiscard]] bool writeBundle(const TaskDefinition &task, const QString &path) const;

    /// Refreshes the model and waits until the refresh has ended.
    [[nodiscard]] bool refreshed();
    /// The row of `label` in the current snapshot, if any.
    std::optional<JobRow> row(const QString &label) const;

    FakeServices fakes;
    AppModel model;
};
