/*
 * Exports a task as a folder of two files, a plist and a JSON description, and imports such a
 * folder again. Reading goes from the description to the plist to the finished task, and stops
 * with a TaskError at the first thing that doesn't fit. Exporting rebuilds the task from an
 * installed job and its saved event rule, then writes it to a temporary folder that takes the
 * destination's place only when both files are written.
 */
#include "tasks/TaskBundle.h"

#include "launchd/Brand.h"
#include "launchd/JobEntry.h"
#include "launchd/LaunchJob.h"
#include "launchd/PlistBuilder.h"
#include "tasks/EventRule.h"
#include "tasks/EventRules.h"
#include "tasks/Files.h"
#include "tasks/TaskService.h"
#include "text/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

QString TaskBundle::fileExtension()
{
    return Brand::lowercaseName();
}

const QStringList &TaskBundle::acceptedExtensions()
{
    // The list is built on the first call and kept, so the returned reference stays valid. The
    // current name comes first, followed by the former ones.
    static const QStringList extensions = [] {
        QStringList list{Brand::lowercaseName()};
        list.append(Brand::formerLowercaseNames());
        return list;
    }();
    return extensions;
}

QString TaskBundle::plistName()
{
    return QStringLiteral("Task.plist");
}

QString TaskBundle::infoName()
{
    return QStringLiteral("Info.json");
}

QString TaskBundle::suggestedFileName(const TaskDefinition &task)
{
    // Whole characters are judged, so "\r\n" becomes one "-" and a "/" carrying a combining mark
    // still cannot reach the file system as a folder separator.
    const QList<qsizetype> bounds = Text::graphemeBoundaries(task.name);
    // Each pair of neighbouring boundaries encloses one character, so the loop ends one short of
    // the last boundary.
    QString replaced;
    for (qsizetype k = 0; k + 1 < bounds.size(); ++k) {
        const QStringView character = QStringView(task.name).sliced(bounds[k], bounds[k + 1] - bounds[k]);
        // One separator anywhere inside a character replaces the whole character: "a/b:c" becomes
        // "a-b-c".
        const bool separator = std::any_of(character.begin(), character.end(), [](QChar c) {
            return c == u'/' || c == u':' || c == u'\\' || c == u'\n' || c == u'\r';
        });
        if (separator)
            replaced += QLatin1Char('-');
        else
            replaced += character;
    }
    // The label steps in when nothing is left after trimming, or when the name starts with a dot,
    // which would hide the exported bundle in Finder.
    QString base = Text::trimSpacesAndTabs(replaced);
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base = task.label;
    // The base is shortened before the extension is added, so a long name can't cut the extension
    // off.
    return Text::graphemePrefix(base, fileNameLimit) + QLatin1Char('.') + fileExtension();
}

QByteArray TaskBundle::readPart(const QString &name, const QString &folder)
{
    // The read is bounded by partSizeLimit, and a part over the limit gets its own message.
    const Files::BoundedRead part = Files::readRegularFile(folder + QLatin1Char('/') + name, partSizeLimit);
    switch (part.status) {
    case Files::BoundedRead::Status::Read:
        return part.data;
    case Files::BoundedRead::Status::Missing:
        throw TaskError(QStringLiteral("The bundle has no ") + name + QLatin1Char('.'));
    case Files::BoundedRead::Status::TooBig:
        throw TaskError(name + QStringLiteral(" is too big to be a ") + Brand::name() + QStringLiteral(" task."));
    case Files::BoundedRead::Status::NotRegular:
    // These two leave the switch and share the general message below.
    case Files::BoundedRead::Status::Failed:
        break;
    }
    throw TaskError(QStringLiteral("Couldn't read ") + name + QLatin1Char('.'));
}

static QString notABundle()
{
    return QStringLiteral("It isn't a ") + Brand::name() + QStringLiteral(" task export (a .") + TaskBundle::fileExtension()
        + QStringLiteral(" bundle).");
}

TaskBundle TaskBundle::read(const QString &folder)
{
    // This also refuses a path where nothing exists, since isDir() is false for it.
    if (!QFileInfo(folder).isDir())
        throw TaskError(notABundle());

    // The description is judged before the plist is read, so a folder of another kind or from a
    // newer version gets the message that fits it, not a complaint about its plist.
    const std::optional<TaskBundleInfo> info = TaskBundleInfo::decode(readPart(infoName(), folder));
    const auto accepted = [](const QString &format) {
        return std::any_of(TaskBundleInfo::acceptedFormats().begin(), TaskBundleInfo::acceptedFormats().end(),
                           [&format](const QString &known) { return Text::canonicallyEqual(format, known); });
    };
    // The test for a missing description must stay first, because the second half reads
    // info->format.
    if (!info || !accepted(info->format))
        throw TaskError(infoName() + QStringLiteral(" isn't a ") + Brand::name() + QStringLiteral(" task description."));
    // Only a higher version is refused; the current one and lower ones go on. The exporter's name
    // comes from the bundle, so it passes through Text::visibleControls before it is shown.
    if (info->version > TaskBundleInfo::currentVersion)
        throw TaskError(QStringLiteral("It was exported by a newer version (") + Text::visibleControls(info->exportedBy)
                        + QStringLiteral("); update ") + Brand::name() + QStringLiteral(" to import it."));

    const auto parsed = LaunchJob::parse(readPart(plistName(), folder));
    // The error has to be ruled out before std::get below, which would throw on the wrong
    // alternative. job refers into parsed and is valid only as long as parsed is.
    if (const auto *error = std::get_if<LaunchJob::ParseError>(&parsed))
        throw TaskError(plistName() + QStringLiteral(" can't be read: ") + error->text());
    const LaunchJob &job = std::get<LaunchJob>(parsed);

    // Only the plist says what runs; the description adds the agent's event, which no launchd key
    // can hold, under the plist's own label.
    std::optional<EventRule> rule;
    if (info->agentEvent)
        rule = EventRule{job.label, *info->agentEvent, info->idleMinutes};
    const std::optional<TaskDefinition> task = PlistBuilder::task(job, rule);
    if (!task)
        throw TaskError(plistName() + QStringLiteral(" isn't a task made in ") + Brand::name()
                        + QStringLiteral(", so it can't be imported."));
    // A plist that converts to a task can still hold values that a task may not have, so the
    // task's own checks decide last. All problems go into one message.
    const QStringList problems = task->problems();
    if (!problems.isEmpty())
        throw TaskError(QStringLiteral("The task can't be imported: ") + problems.join(QLatin1Char(' ')));
    return TaskBundle{*task, *info};
}

// Gives the reason for a failure instead of throwing it, so that write() can remove the temporary
// folder first. Nothing means success.
static std::optional<QString> writePart(const QString &path, const QByteArray &data)
{
    if (const auto reason = Files::writeAtomically(path, data))
        return QStringLiteral("“") + QFileInfo(path).fileName() + QStringLiteral("” couldn't be written: ") + *reason;
    return std::nullopt;
}

void TaskBundle::write(const TaskDefinition &task, const QString &wrapperPath, const QString &destination,
                       const QString &exportedBy, const QDateTime &exported, bool replacing)
{
    const QFileInfo target(destination);
    // New exports must carry the current extension in exactly this case; the former ones in
    // acceptedExtensions() don't count here.
    if (target.suffix() != fileExtension())
        throw TaskError(QStringLiteral("A task export ends in .") + fileExtension() + QLatin1Char('.'));
    if (Files::itemExists(destination) && !replacing)
        throw TaskError(target.fileName() + QStringLiteral(" already exists."));

    const QString parent = target.absolutePath();
    // The temporary folder lies beside the destination and therefore normally on the same file
    // system, where it can be moved into place without copying. The leading dot hides it, and the
    // UUID keeps exports of the same name apart.
    const QString temporary = parent + QStringLiteral("/.") + target.completeBaseName() + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') + fileExtension();

    // Each step returns its failure, so the cleanup and the final error text are needed only once,
    // below.
    const auto build = [&]() -> std::optional<QString> {
        if (!QDir().mkpath(parent))
            return QStringLiteral("The folder “") + parent + QStringLiteral("” couldn't be created.");
        // mkdir fails if the name is already taken, so the parts can't end up in a folder that was
        // there before. The process's umask narrows the mode 0777.
        if (::mkdir(QFile::encodeName(temporary).constData(), 0777) != 0) {
            // errno is saved at once, because building the message could change it.
            const int error = errno;
            return QStringLiteral("“") + target.fileName() + QStringLiteral("” couldn't be created: ")
                + qt_error_string(error) + QLatin1Char('.');
        }
        if (auto failure = writePart(temporary + QLatin1Char('/') + plistName(), PlistBuilder::data(task, wrapperPath)))
            return failure;
        if (auto failure = writePart(temporary + QLatin1Char('/') + infoName(),
                                     TaskBundleInfo(task, exportedBy, exported).encode()))
            return failure;
        // Whatever was at the destination stays until the new bundle is complete, and is put back
        // if the new one cannot take its place.
        return Files::replaceItem(destination, temporary);
    };
    if (const std::optional<QString> failure = build()) {
        (void)Files::removeItem(temporary);
        throw TaskError(QStringLiteral("Couldn't export the task: ") + *failure);
    }
}

void TaskBundle::exportTask(const JobEntry &entry, const QString &destination, const QString &exportedBy,
                            bool replacing, const TaskService &service)
{
    // Built up front because two checks below end in this same refusal.
    const TaskError notOurs(QStringLiteral("Only tasks made in ") + Brand::name()
                            + QStringLiteral(" can be exported; for ") + Text::visibleControls(entry.label)
                            + QStringLiteral(", copy its plist from Finder."));
    // The job is checked here because it is dereferenced below.
    if (!entry.ownership.isZentrova() || !entry.job)
        throw notOurs;
    const ZentrovaPaths &paths = service.paths();
    // The event rule is kept outside the plist, so it is looked up by label and joined to the job
    // here, as read() does with the event from the description.
    const std::optional<TaskDefinition> task =
        PlistBuilder::task(*entry.job, EventRules::load(paths.eventsFile()).rule(entry.label));
    if (!task)
        throw notOurs;
    const QString wrapperPath = paths.support + QStringLiteral("/bin/") + paths.wrapperName;
    // The export time comes from the service's clock, not directly from the system's.
    write(*task, wrapperPath, destination, exportedBy, service.now(), replacing);
}
