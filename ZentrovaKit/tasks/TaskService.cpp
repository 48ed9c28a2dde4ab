#include "tasks/TaskService.h"

#include "tasks/Files.h"

#include "launchd/LaunchJob.h"
#include "launchd/LaunchctlParse.h"
#include "launchd/Ownership.h"
#include "launchd/PlistBuilder.h"
#include "tasks/TaskError.h"
#include "tasks/WrapperScript.h"
#include "text/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

static std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

static QString errorText(const std::error_code &error)
{
    return QString::fromLocal8Bit(error.message());
}

static QString errnoText(int number)
{
    return errorText(std::error_code(number, std::generic_category()));
}

// Creates the folder with its missing parents; the error's text when that fails.
static std::optional<QString> makeFolder(const QString &path)
{
    std::error_code error;
    std::filesystem::create_directories(fsPath(path), error);
    if (error)
        return errorText(error);
    return std::nullopt;
}

// Copies without ever replacing what is at the destination; the error's text when that fails.
// A copy cut short (a full disk) is removed: it would pass for a whole one.
static std::optional<QString> copyFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::copy_file(fsPath(from), fsPath(to), std::filesystem::copy_options::none, error);
    if (error) {
        if (error != std::errc::file_exists) {
            std::error_code ignored;
            std::filesystem::remove(fsPath(to), ignored);
        }
        return errorText(error);
    }
    return std::nullopt;
}

// A dangling symbolic link still takes the name, so it counts as something there.
static bool anythingAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// launchctl's output may quote a label: its lines stay, any other control character shows as its code.
static QString trimmedOutput(const CommandResult &result)
{
    QStringList lines = result.output.trimmed().split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = Text::visibleControls(line);
    return lines.join(QLatin1Char('\n'));
}

// Labels and paths come from files anyone can write: shown in a message, a control character
// appears as its code.
static QString shown(const QString &text)
{
    return Text::visibleControls(text);
}

static std::optional<EventRule> agentRule(const TaskDefinition &task)
{
    const std::optional<Trigger::AgentStart> start = task.trigger.agentEvent();
    if (!start)
        return std::nullopt;
    return EventRule{task.label, start->event, start->idleMinutes};
}

// Labels of the user's own jobs are not checked, so a backup name must not let one reach outside
// the Backups folder ("/") or break the file name (NUL).
static QString backupNameLabel(const QString &label)
{
    QString safe = label;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QChar(u'\0'), QLatin1Char('_'));
    return safe;
}

TaskService::TaskService(ZentrovaPaths paths, Launchctl &launchctl, uint uid)
    : m_paths(std::move(paths)), m_launchctl(launchctl), m_uid(uid), m_now([] { return QDateTime::currentDateTime(); })
{
}

void TaskService::setNow(std::function<QDateTime()> now)
{
    m_now = std::move(now);
}

QString TaskService::domain() const
{
    return QStringLiteral("gui/") + QString::number(m_uid);
}

QString TaskService::serviceTarget(const QString &label) const
{
    return domain() + QLatin1Char('/') + label;
}

QString TaskService::wrapperPath() const
{
    return m_paths.binFolder() + QLatin1Char('/') + m_paths.wrapperName;
}

QString TaskService::historyFolder() const
{
    return m_paths.historyFolder();
}

EventRules TaskService::rules() const
{
    return EventRules::load(m_paths.eventsFile());
}

void TaskService::requireOwned(const JobEntry &entry) const
{
    // Dot and dot-dot are resolved by text alone: a link is not followed, so a link into the
    // LaunchAgents folder from elsewhere does not make a job the user's own.
    const bool inLaunchAgents =
        QDir::cleanPath(QFileInfo(entry.path).path()) == QDir::cleanPath(m_paths.launchAgents);
    if (entry.ownership.isOwn() && entry.source.place == JobSource::Place::User && inLaunchAgents)
        return;
    const QString whose = entry.ownership == Ownership::Apple ? QStringLiteral("macOS") : QStringLiteral("another app");
    throw TaskError(shown(entry.label) + QStringLiteral(" belongs to ") + whose + QStringLiteral("; Pellimore only looks at it."));
}

QString TaskService::save(const TaskDefinition &task, const std::optional<JobEntry> &existing, bool load)
{
    const QStringList problems = task.problems();
    if (!problems.isEmpty())
        throw TaskError(problems.join(QLatin1Char(' ')));
    if (existing) {
        requireOwned(*existing);
        if (existing->ownership != Ownership::Zentrova)
            throw TaskError(QStringLiteral("Pellimore only edits tasks it made; ") + shown(existing->label)
                            + QStringLiteral(" was made by hand."));
    }

    const QString plistPath = m_paths.plistURL(task.label);
    if (anythingAt(plistPath) && (!existing || existing->label != task.label))
        throw TaskError(QStringLiteral("There's already a job called ") + task.label
                        + QStringLiteral(". Pick another label."));

    const QString prepare = QStringLiteral("Couldn't prepare the task: ");
    if (const auto error = makeFolder(m_paths.launchAgents))
        throw TaskError(prepare + *error);
    const auto installed = WrapperScript::install(m_paths.binFolder(), m_paths.wrapperName);
    if (const auto *error = std::get_if<WrapperScript::InstallError>(&installed))
        throw TaskError(prepare + error->message);
    const QByteArray bytes = PlistBuilder::data(task, wrapperPath());

    if (existing) {
        // Saving goes on without a copy: the task itself is about to be written again.
        (void)backup(existing->path, existing->label);
        m_launchctl.run({QStringLiteral("bootout"), serviceTarget(existing->label)});
    }

    if (const auto reason = Files::writeAtomically(plistPath, bytes))
        throw TaskError(QStringLiteral("Couldn't write ") + plistPath + QStringLiteral(": ") + *reason);

    // A changed label moves the task. The old plist goes only once the new one is on disk: when
    // its backup copy failed too, removing it first would lose the task if the write then failed.
    if (existing && existing->label != task.label) {
        QFile::remove(existing->path);
        EventRules rules = this->rules();
        rules.setRule(std::nullopt, existing->label);
        try {
            rules.save(m_paths.eventsFile());
        } catch (const TaskError &) {
            // The old rule names a label that no longer has a plist: the agent's start fails quietly.
        }
    }

    EventRules rules = this->rules();
    rules.setRule(agentRule(task), task.label);
    try {
        rules.save(m_paths.eventsFile());
    } catch (const TaskError &error) {
        throw TaskError(QStringLiteral("Couldn't save the agent's rules: ") + error.description());
    }

    if (load) {
        m_launchctl.run({QStringLiteral("enable"), serviceTarget(task.label)});
        const CommandResult result = m_launchctl.run({QStringLiteral("bootstrap"), domain(), plistPath});
        // The replaced job was booted out above, so "already loaded" is a real failure here.
        if (result.status != 0)
            throw TaskError(QStringLiteral("Saved, but launchd wouldn't load it: ") + trimmedOutput(result));
    }
    return plistPath;
}

void TaskService::setEnabled(const JobEntry &entry, bool on)
{
    requireOwned(entry);
    if (!on) {
        m_launchctl.run({QStringLiteral("disable"), serviceTarget(entry.label)});
        m_launchctl.run({QStringLiteral("bootout"), serviceTarget(entry.label)});
        return;
    }
    m_launchctl.run({QStringLiteral("enable"), serviceTarget(entry.label)});
    const CommandResult result = m_launchctl.run({QStringLiteral("bootstrap"), domain(), entry.path});
    if (result.status != 0 && !result.output.contains(QStringLiteral("already"), Qt::CaseInsensitive))
        throw TaskError(QStringLiteral("launchd wouldn't load it: ") + trimmedOutput(result));
}

void TaskService::runNow(const JobEntry &entry)
{
    requireOwned(entry);
    const CommandResult result = m_launchctl.run({QStringLiteral("kickstart"), serviceTarget(entry.label)});
    if (result.status == 0)
        return;
    const QString output = trimmedOutput(result);
    if (result.status == 113 || output.contains(QStringLiteral("Could not find")))
        throw TaskError(QStringLiteral("It isn't loaded. Turn it on first."));
    throw TaskError(QStringLiteral("launchd wouldn't start it: ") + output);
}

void TaskService::makeExecutable(const QString &path, const JobEntry &entry)
{
    requireOwned(entry);
    const QByteArray name = QFile::encodeName(path);
    struct stat attributes {};
    if (::stat(name.constData(), &attributes) != 0)
        throw TaskError(QStringLiteral("Couldn't make ") + shown(path) + QStringLiteral(" executable: ") + errnoText(errno));
    const mode_t mode = (attributes.st_mode & 07777) | 0111;
    if (::chmod(name.constData(), mode) != 0)
        throw TaskError(QStringLiteral("Couldn't make ") + shown(path) + QStringLiteral(" executable: ") + errnoText(errno));
}

QString TaskService::deleteJob(const JobEntry &entry)
{
    requireOwned(entry);
    const TaskError notBackedUp(QStringLiteral("Couldn't back up ") + shown(QFileInfo(entry.path).fileName())
                                + QStringLiteral(", so it wasn't deleted."));
    const std::optional<QString> copy = backup(entry.path, entry.label);
    if (!copy)
        throw notBackedUp;
    // The agent rule is part of the task, and only this file can bring it back on a restore.
    EventRules rules = this->rules();
    const std::optional<EventRule> rule = rules.rule(entry.label);
    if (rule) {
        EventRules kept;
        kept.rules = {*rule};
        try {
            kept.save(Backup::rulePath(*copy));
        } catch (const TaskError &) {
            QFile::remove(*copy);
            throw notBackedUp;
        }
    }
    m_launchctl.run({QStringLiteral("bootout"), serviceTarget(entry.label)});
    if (::unlink(QFile::encodeName(entry.path).constData()) != 0)
        throw TaskError(QStringLiteral("Couldn't delete ") + shown(entry.path) + QStringLiteral(": ") + errnoText(errno));

    if (rule) {
        rules.setRule(std::nullopt, entry.label);
        try {
            rules.save(m_paths.eventsFile());
        } catch (const TaskError &) {
            // The job is gone; a rule left behind only makes the agent's start of it fail.
        }
    }
    return *copy;
}

std::optional<QString> TaskService::backup(const QString &path, const QString &label) const
{
    const QString folder = m_paths.backupsFolder();
    if (makeFolder(folder))
        return std::nullopt;
    const QString base = folder + QLatin1Char('/') + backupNameLabel(label) + QLatin1Char(' ');
    const QLocale posix(QLocale::C);
    const auto stamp = [&] {
        return posix.toString(m_now().toLocalTime(), QStringLiteral("yyyy-MM-dd HHmmss"));
    };
    // A name is free only when no rule kept beside an earlier backup could be taken for its own.
    const auto taken = [](const QString &name) { return anythingAt(name) || anythingAt(Backup::rulePath(name)); };
    QString candidate = base + stamp() + QStringLiteral(".plist");
    for (int n = 2; taken(candidate); ++n)
        candidate = base + stamp() + QLatin1Char('-') + QString::number(n) + QStringLiteral(".plist");
    if (copyFile(path, candidate))
        return std::nullopt;
    return candidate;
}

QList<Backup> TaskService::backups() const
{
    const QString folder = m_paths.backupsFolder();
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    QList<Backup> result;
    for (const QString &name : names) {
        if (name.endsWith(QStringLiteral(".plist")) && !name.startsWith(QLatin1Char('.')))
            result.append(Backup::fromFile(folder, name));
    }
    std::stable_sort(result.begin(), result.end(), [](const Backup &a, const Backup &b) { return a.saved > b.saved; });
    return result;
}

void TaskService::restore(const Backup &backup)
{
    const QString destination = m_paths.plistURL(backup.label);
    if (anythingAt(destination))
        throw TaskError(shown(backup.label) + QStringLiteral(" exists again; delete or rename it first."));
    if (backup.label.startsWith(QStringLiteral("com.apple.")) || !TaskDefinition::isValidLabel(backup.label))
        throw TaskError(QStringLiteral("That backup has a label Pellimore won't restore."));
    if (const auto error = makeFolder(m_paths.launchAgents))
        throw TaskError(QStringLiteral("Couldn't restore it: ") + *error);
    if (const auto error = copyFile(backup.path, destination))
        throw TaskError(QStringLiteral("Couldn't restore it: ") + *error);

    const auto parsed = LaunchJob::load(destination);
    if (const auto *job = std::get_if<LaunchJob>(&parsed)) {
        EventRules rules = this->rules();
        // A task the agent starts left its rule beside the backup when it was deleted.
        const std::optional<EventRule> kept = EventRules::load(Backup::rulePath(backup.path)).rule(backup.label);
        const std::optional<TaskDefinition> task = PlistBuilder::task(*job, kept ? kept : rules.rule(backup.label));
        if (task) {
            if (const std::optional<EventRule> rule = agentRule(*task)) {
                rules.setRule(rule, task->label);
                try {
                    rules.save(m_paths.eventsFile());
                } catch (const TaskError &) {
                    // The plist is back; its agent start can be put back by saving the task.
                }
            }
        }
    }

    m_launchctl.run({QStringLiteral("enable"), serviceTarget(backup.label)});
    m_launchctl.run({QStringLiteral("bootstrap"), domain(), destination});
}

PrintInfo TaskService::state(const JobEntry &entry) const
{
    const QString target =
        entry.isDaemon() ? QStringLiteral("system/") + entry.label : serviceTarget(entry.label);
    return LaunchctlParse::printInfo(m_launchctl.run({QStringLiteral("print"), target}).output);
}
