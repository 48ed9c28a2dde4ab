#include "ModelBench.h"

#include "Zentrova/testing/JobFixtures.h"
#include "launchd/PlistBuilder.h"

using namespace Qt::StringLiterals;

ModelBench::ModelBench() : model(fakes.services())
{
    model.setSources({JobFixtures::userAgents(fakes.home())});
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
    return JobFixtures::writeFile(plistPath(label),
                                  JobFixtures::plist(label, u"<key>ProgramArguments</key><array><string>/bin/true</string></array>"_s + keys));
}

bool ModelBench::writeTask(const TaskDefinition &task) const
{
    return JobFixtures::writeFile(plistPath(task.label), PlistBuilder::data(task, model.service()->wrapperPath()));
}

bool ModelBench::refreshed()
{
    return finished(model.refresh());
}

std::optional<JobRow> ModelBench::row(const QString &label) const
{
    for (const JobRow &row : model.rows()) {
        if (row.entry.label == label)
            return row;
    }
    return std::nullopt;
}
