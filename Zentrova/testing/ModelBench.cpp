/*
 * Sets up a model over fake services and gives tests short ways to put jobs where it will find
 * them. writeJob() and writeTask() only change the disk; the model's rows follow after
 * refreshed(), so a test writes, refreshes and then asks for the row. The label ties these steps
 * together: it names the plist file, the launchctl target and the row.
 */
#include "ModelBench.h"

#include "TestFiles.h"
#include "Zentrova/testing/JobFixtures.h"
#include "launchd/PlistBuilder.h"
#include "tasks/TaskBundle.h"
#include "tasks/TaskError.h"

using namespace Qt::StringLiterals;

ModelBench::ModelBench() : model(fakes.services())
{
    model.setSources({JobFixtures::userAgents(fakes.home())});
}

TaskDefinition ModelBench::hello()
{
    return task(helloLabel(), u"Say hello"_s);
}

QList<QStringList> ModelBench::refreshReads()
{
    return {{u"list"_s}, {u"print"_s, u"system"_s}, {u"print-disabled"_s, u"gui/501"_s}, {u"print-disabled"_s, u"system"_s}};
}

TaskDefinition ModelBench::task(const QString &label, const QString &name)
{
    TaskDefinition task;
    task.label = label;
    task.name = name;
    task.trigger = Trigger::daily(7, 5);
    task.action = TaskAction::command(u"echo hello"_s);
    return task;
}

QString ModelBench::plistPath(const QString &label) const
{
    return fakes.paths().plistURL(label);
}

QString ModelBench::target(const QString &label) const
{
    return u"gui/"_s + QString::number(fakes.uid) + u"/"_s + label;
}

bool ModelBench::writeJob(const QString &label, const QString &keys) const
{
    return TestFiles::tryWrite(plistPath(label),
                                  JobFixtures::plist(label, u"<key>ProgramArguments</key><array><string>/bin/true</string></array>"_s + keys));
}

bool ModelBench::writeTask(const TaskDefinition &task) const
{
    return TestFiles::tryWrite(plistPath(task.label), PlistBuilder::data(task, model.service()->wrapperPath()));
}

bool ModelBench::writeBundle(const TaskDefinition &task, const QString &path) const
{
    // Only a TaskError becomes false; another exception still reaches the test.
    try {
        TaskBundle::write(task, model.service()->wrapperPath(), path, u"Pellimore 1.3"_s, fakes.now, /*replacing=*/false);
        return true;
    } catch (const TaskError &) {
        return false;
    }
}

bool ModelBench::refreshed()
{
    // Uses the default limit of finished(): a refresh still running after 20 seconds gives false.
    return finished(model.refresh());
}

std::optional<JobRow> rowOf(const AppModel &model, const QString &label)
{
    // The first match wins and is returned as a copy, so it keeps its values when a later refresh
    // changes the model's rows.
    for (const JobRow &row : model.rows()) {
        if (row.entry.label == label)
            return row;
    }
    return std::nullopt;
}

std::optional<JobRow> ModelBench::row(const QString &label) const
{
    return rowOf(model, label);
}
