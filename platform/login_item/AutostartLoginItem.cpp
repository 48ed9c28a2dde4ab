#include "AutostartLoginItem.h"

#include "checks/FileQueries.h"
#include "launchd/LaunchJob.h"
#include "launchd/LaunchctlParse.h"
#include "tasks/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

AutostartLoginItem::AutostartLoginItem(Setup setup, Launchctl &launchctl)
    : m_setup(std::move(setup)), m_launchctl(launchctl)
{
}

QString AutostartLoginItem::entryPath() const
{
    return QDir(m_setup.autostartFolder).filePath(m_setup.label + u".desktop"_s);
}

QString AutostartLoginItem::plistPath() const
{
    return QFileInfo(m_setup.agentProgram).dir().filePath(m_setup.plistName);
}

// What keeps the agent from being registered at all, in the user's words; nothing when both the
// program and its plist are in place.
static std::optional<QString> missingPart(const QString &program, const QString &plist)
{
    if (!SystemFileQueries().isExecutableFile(program))
        return u"The agent program is missing: "_s + program;
    if (!QFileInfo(plist).isFile())
        return u"The agent's launchd plist is missing: "_s + plist;
    return std::nullopt;
}

// The login runs a shell that bootstraps the agent and, when that fails (as it does for an agent
// that a shutdown left listed as loaded), kickstarts it. The paths and the label reach the shell
// as its own arguments, never inside the script, so no quoting of theirs matters to it.
static const QString autostartScript = uR"("$0" bootstrap "$1" "$2" || "$0" kickstart "$1/$3")"_s;

// A program an Exec line names runs when it is an executable file; a bare name is looked up in
// the search path, as the desktop does.
static bool canRun(const QString &program)
{
    if (program.contains(u'/'))
        return SystemFileQueries().isExecutableFile(program);
    return !program.isEmpty() && !QStandardPaths::findExecutable(program).isEmpty();
}

// Whether what the entry runs at login is all there. An entry of ours needs its launchctl, its
// plist and the agent program that plist names; another entry needs the program it runs. The
// entry may be another copy's (an installation, a build folder since removed), so it is judged
// by what it names, not by this copy's files.
static bool entryWorks(const QStringList &exec)
{
    if (exec.isEmpty())
        return false;
    if (exec.size() != 7 || exec[0] != u"/bin/sh"_s || exec[1] != u"-c"_s || exec[2] != autostartScript)
        return canRun(exec.first());
    const QString &launchctl = exec[3];
    const QString &plist = exec[5];
    const auto job = LaunchJob::load(plist);
    if (!canRun(launchctl) || !std::holds_alternative<LaunchJob>(job))
        return false;
    const std::optional<QString> agent = std::get<LaunchJob>(job).executable();
    return agent && canRun(*agent);
}

int AutostartLoginItem::status() const
{
    const Files::BoundedRead entry = Files::readRegularNativeFile(QFile::encodeName(entryPath()), entrySizeLimit);
    if (entry.status != Files::BoundedRead::Status::Missing)
        return entry.status == Files::BoundedRead::Status::Read && entryWorks(execArguments(entry.data)) ? 1 : 3;
    return missingPart(m_setup.agentProgram, plistPath()) ? 3 : 0;
}

QStringList AutostartLoginItem::execArguments(const QByteArray &entry)
{
    // The Exec key of the [Desktop Entry] group; keys with a locale are other keys.
    QString value;
    bool inMainGroup = false;
    for (const QString &line : QString::fromUtf8(entry).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            inMainGroup = trimmed == u"[Desktop Entry]"_s;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inMainGroup && equals > 0 && line.left(equals).trimmed() == u"Exec"_s) {
            value = line.mid(equals + 1).trimmed();
            break;
        }
    }
    // The string escapes of the value first, then the double quotes with their backslash escapes,
    // then "%%" as a percent sign.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == u's' ? u' ' : next == u'n' ? u'\n' : next == u't' ? u'\t' : next == u'r' ? u'\r' : next;
        } else {
            unescaped += value[i];
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool started = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted && c == u'\\' && i + 1 < unescaped.size()) {
            current += unescaped[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            started = true;
        } else if (c == u' ' && !quoted) {
            if (started)
                arguments.append(current.replace(u"%%"_s, u"%"_s));
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments.append(current.replace(u"%%"_s, u"%"_s));
    return arguments;
}

// Desktop entry Exec arguments: quoted, with the characters the Desktop Entry format reserves escaped.
static QString execArgument(const QString &argument)
{
    QString quoted = argument;
    quoted.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'`', u"\\`"_s).replace(u'$', u"\\$"_s);
    // A literal percent sign is written twice in an Exec value.
    quoted.replace(u'%', u"%%"_s);
    return u'"' + quoted + u'"';
}

// Line breaks would end the key's value and start a new key.
static QString oneLine(QString text)
{
    return text.replace(u'\n', u' ').replace(u'\r', u' ');
}

QString AutostartLoginItem::domain() const
{
    return u"gui/"_s + QString::number(m_setup.uid);
}

QByteArray AutostartLoginItem::desktopEntry(const Setup &setup, const QString &plistPath)
{
    const QStringList exec{u"/bin/sh"_s, u"-c"_s, autostartScript, setup.launchctlProgram,
                           u"gui/"_s + QString::number(setup.uid), plistPath, setup.label};
    QStringList quoted;
    for (const QString &argument : exec)
        quoted.append(execArgument(oneLine(argument)));
    // The Exec value is also a string value, read with the string escapes before the quoting:
    // every backslash of the quoting is written twice.
    const QString execValue = quoted.join(u' ').replace(u'\\', u"\\\\"_s);
    const QString text = u"[Desktop Entry]\n"
                         u"Type=Application\n"
                         u"Name="_s + oneLine(setup.label) + u"\n"
                         u"Exec="_s + execValue + u"\n"
                         u"NoDisplay=true\n"
                         u"X-GNOME-Autostart-enabled=true\n"_s;
    return text.toUtf8();
}

static std::optional<QString> writeFile(const QString &path, const QByteArray &bytes)
{
    // No full stop: the caller ends the sentence.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return u"Couldn't create the folder of "_s + path;
    if (const auto reason = Files::writeAtomically(path, bytes))
        return u"Couldn't write "_s + path + u": "_s + *reason;
    return std::nullopt;
}

// launchctl records a plist by the path it was given, so this copy's plist may be loaded under
// another spelling of it (a link, a path with "..") and is still this copy's.
static bool isSameFile(const QString &path, const QString &other)
{
    const QFileInfo first(path);
    const QFileInfo second(other);
    if (first.absoluteFilePath() == second.absoluteFilePath())
        return true;
    const QString canonical = first.canonicalFilePath();
    return !canonical.isEmpty() && canonical == second.canonicalFilePath();
}

// What failed, then launchctl's own answer to it, without a closing full stop.
static QString launchctlFailure(const QString &what, const CommandResult &answer)
{
    const QString output = answer.output.trimmed();
    return what + (output.isEmpty() ? QString() : u": "_s + output);
}

// What would keep this copy's agent from loading or from running, in the user's words; nothing
// when it can. Judged before anything is written, booted out or loaded, so that a turn-on that
// cannot work never costs the user the agent another copy runs: launchctl would refuse the plist
// only once that agent had made way for it, or load an agent that cannot start.
static std::optional<QString> whyTheAgentCannotRun(Launchctl &launchctl, const QString &domain, const QString &label,
                                                   const QString &plist)
{
    const auto read = LaunchJob::load(plist);
    if (const auto *error = std::get_if<LaunchJob::ParseError>(&read)) {
        QString why = error->text();
        if (why.endsWith(u'.'))
            why.chop(1);  // the caller ends the sentence
        return u"the agent's plist "_s + plist + u" can't be loaded: "_s + why;
    }
    const LaunchJob &job = std::get<LaunchJob>(read);
    if (job.label != label)
        return u"the agent's plist "_s + plist + u" is for the label "_s + job.label + u", not "_s + label;
    const std::optional<QString> program = job.executable();
    if (!program || program->isEmpty())
        return u"the agent's plist "_s + plist + u" names no program"_s;
    // As the status judges the program an entry runs.
    if (!canRun(*program)) {
        const bool there = program->contains(u'/') && QFileInfo::exists(*program);
        return u"the agent's plist names "_s + *program + (there ? u", which can't be run"_s : u", which isn't there"_s);
    }
    const CommandResult overrides = launchctl.run({u"print-disabled"_s, domain});
    if (overrides.status != 0)
        return launchctlFailure(u"launchctl couldn't say whether the agent is disabled"_s, overrides);
    // The user's own override, which launchctl keeps until it is enabled again.
    if (LaunchctlParse::disabled(overrides.output).value(label, false)) {
        return u"launchctl has the agent disabled; launchctl enable "_s + domain + u'/' + label
            + u" turns it back on"_s;
    }
    return std::nullopt;
}

// Whether this copy's agent runs once launchctl has loaded or started it: the label is loaded
// from `plist` and has a process. A plist that loads is not yet an agent that runs (its program
// may not start), and only one that runs is on.
struct AgentAfterStart {
    bool loadedFromThisPlist = false;
    std::optional<QString> failure;  ///< why it doesn't run, without a closing full stop; nothing when it does
};

static AgentAfterStart afterStart(Launchctl &launchctl, const QString &service, const QString &plist)
{
    const CommandResult printed = launchctl.run({u"print"_s, service});
    const PrintInfo loaded = printed.status == 0 ? LaunchctlParse::printInfo(printed.output) : PrintInfo{};
    if (!loaded.path)
        return {false, launchctlFailure(u"launchctl doesn't show the agent it loaded from "_s + plist, printed)};
    if (!isSameFile(*loaded.path, plist))
        return {false, u"launchctl has the agent loaded from "_s + *loaded.path + u", not from "_s + plist};
    if (loaded.pid)
        return {true, std::nullopt};
    QString failure = u"the agent loaded from "_s + plist + u" isn't running"_s;
    if (loaded.lastExit) {
        failure += *loaded.lastExit < 0 ? u": launchctl recorded signal "_s + QString::number(-*loaded.lastExit)
                                        : u": launchctl recorded exit "_s + QString::number(*loaded.lastExit);
    }
    return {true, failure};
}

// Starts the agent another copy has loaded from `plist` again; the reason, as the end of a
// sentence, when that fails.
static std::optional<QString> startAgain(Launchctl &launchctl, const QString &service, const QString &plist)
{
    const CommandResult kickstarted = launchctl.run({u"kickstart"_s, service});
    if (kickstarted.status != 0)
        return launchctlFailure(u"the agent loaded from "_s + plist + u" couldn't be started again"_s, kickstarted);
    return std::nullopt;
}

// Loads the agent another copy had loaded from `plist` again, and starts it when it was running;
// the reason, as the end of a sentence, when that fails.
static std::optional<QString> restoreAgent(Launchctl &launchctl, const QString &domain, const QString &service,
                                           const QString &plist, bool wasRunning)
{
    const CommandResult bootstrapped = launchctl.run({u"bootstrap"_s, domain, plist});
    if (bootstrapped.status != 0)
        return launchctlFailure(u"the agent loaded from "_s + plist + u" couldn't be loaded again"_s, bootstrapped);
    if (!wasRunning)
        return std::nullopt;
    // A plist that runs at load has started it already, and a kickstart leaves a running agent be.
    return startAgain(launchctl, service, plist);
}

// Puts back the agent another copy had loaded from `plist` after a bootout of it that failed: a
// bootout can fail once it has stopped the agent, or unloaded it (launchctl stopped the job and
// then couldn't record that). One that launchctl no longer shows loaded from that plist is loaded
// again; one still loaded that ran and no longer does is started again. The reason, as the end of
// a sentence, when that fails.
static std::optional<QString> restoreAfterFailedBootout(Launchctl &launchctl, const QString &domain,
                                                        const QString &service, const QString &plist, bool wasRunning)
{
    const CommandResult printed = launchctl.run({u"print"_s, service});
    const PrintInfo now = printed.status == 0 ? LaunchctlParse::printInfo(printed.output) : PrintInfo{};
    if (!now.path || !isSameFile(*now.path, plist))
        return restoreAgent(launchctl, domain, service, plist, wasRunning);
    if (now.pid || !wasRunning)
        return std::nullopt;
    return startAgain(launchctl, service, plist);
}

// Makes launchctl run this copy's agent, loaded from `plist`; the reason when it cannot.
static std::optional<QString> startAgent(Launchctl &launchctl, const QString &domain, const QString &label,
                                         const QString &plist)
{
    const QStringList bootstrap{u"bootstrap"_s, domain, plist};
    const QString service = domain + u'/' + label;
    const CommandResult bootstrapped = launchctl.run(bootstrap);
    if (bootstrapped.status == 0)
        return afterStart(launchctl, service, plist).failure;
    // launchctl refuses to bootstrap a label that is loaded already (37 here, other numbers on
    // other systems). A shutdown leaves this copy's agent loaded without a process, and a kickstart
    // starts it; but the label may be loaded from another copy's plist (an installation, a build
    // folder removed since), whose agent is not this one, and a kickstart would run that.
    const CommandResult printed = launchctl.run({u"print"_s, service});
    const PrintInfo loaded = printed.status == 0 ? LaunchctlParse::printInfo(printed.output) : PrintInfo{};
    if (!loaded.path)
        return launchctlFailure(u"launchctl couldn't start the agent"_s, bootstrapped);
    if (isSameFile(*loaded.path, plist)) {
        const CommandResult kickstarted = launchctl.run({u"kickstart"_s, service});
        if (kickstarted.status != 0)
            return launchctlFailure(u"launchctl couldn't start the agent"_s, kickstarted);
        return afterStart(launchctl, service, plist).failure;
    }
    const CommandResult bootedOut = launchctl.run({u"bootout"_s, service});
    if (bootedOut.status != 0) {
        const QString failure
            = launchctlFailure(u"launchctl couldn't replace the agent loaded from "_s + *loaded.path, bootedOut);
        const auto notRestored
            = restoreAfterFailedBootout(launchctl, domain, service, *loaded.path, loaded.pid.has_value());
        return notRestored ? failure + u"; "_s + *notRestored : failure;
    }
    const CommandResult replaced = launchctl.run(bootstrap);
    QString failure;
    if (replaced.status == 0) {
        const AgentAfterStart after = afterStart(launchctl, service, plist);
        if (!after.failure)
            return std::nullopt;
        failure = *after.failure;
        // This copy's agent, loaded but not running, makes way for the one that ran before.
        if (after.loadedFromThisPlist) {
            const CommandResult undone = launchctl.run({u"bootout"_s, service});
            if (undone.status != 0) {
                return failure + u"; "_s
                    + launchctlFailure(u"the agent loaded from "_s + *loaded.path + u" couldn't be loaded again"_s, undone);
            }
        }
    } else {
        failure = launchctlFailure(u"launchctl couldn't start the agent"_s, replaced);
    }
    // The agent that ran before is the one the user is left with, not none at all.
    if (const auto notRestored = restoreAgent(launchctl, domain, service, *loaded.path, loaded.pid.has_value()))
        failure += u"; "_s + *notRestored;
    return failure;
}

// Writes back the entry `before` read, byte for byte, after a change that failed: the agent it
// starts runs on, so the status must go on reading it as on. An entry that was not read (none, or
// one too big or unreadable) cannot be put back, and none is left in its place. The reason when
// the write fails.
static std::optional<QString> putEntryBack(const QString &path, const Files::BoundedRead &before)
{
    if (before.status != Files::BoundedRead::Status::Read) {
        QFile::remove(path);
        return std::nullopt;
    }
    if (auto reason = Files::writeAtomically(path, before.data)) {
        QFile::remove(path);
        return reason;
    }
    return std::nullopt;
}

std::optional<QString> AutostartLoginItem::registerAgent()
{
    if (auto missing = missingPart(m_setup.agentProgram, plistPath()))
        return missing;
    if (auto cannotRun = whyTheAgentCannotRun(m_launchctl, domain(), m_setup.label, plistPath()))
        return cannotRun;
    // The entry this one replaces may be another copy's, whose agent a failure here leaves
    // running: it goes back as it was, so that copy still shows its agent on.
    const Files::BoundedRead before = Files::readRegularNativeFile(QFile::encodeName(entryPath()), entrySizeLimit);
    if (auto error = writeFile(entryPath(), desktopEntry(m_setup, plistPath())))
        return error;
    const std::optional<QString> failure = startAgent(m_launchctl, domain(), m_setup.label, plistPath());
    if (!failure)
        return std::nullopt;
    if (const auto reason = putEntryBack(entryPath(), before))
        return *failure + u"; the autostart entry it replaced couldn't be put back: "_s + *reason;
    return failure;
}

std::optional<QString> AutostartLoginItem::unregisterAgent()
{
    // Read first, so that an agent launchctl won't boot out still reads as on, as it runs on.
    const Files::BoundedRead before = Files::readRegularNativeFile(QFile::encodeName(entryPath()), entrySizeLimit);
    if (QFileInfo::exists(entryPath()) && !QFile::remove(entryPath()))
        return u"Couldn't remove "_s + entryPath() + u"."_s;
    const CommandResult bootedOut = m_launchctl.run({u"bootout"_s, domain() + u'/' + m_setup.label});
    // 113: the agent wasn't loaded, which is what turning it off asks for.
    if (bootedOut.status == 0 || bootedOut.status == 113)
        return std::nullopt;
    // A refused call (a state folder others may write to, a read-only mount) or one past its
    // time limit: launchctl's own words say why, and its status when it said nothing.
    QString failure = bootedOut.output.trimmed();
    if (failure.isEmpty())
        failure = u"launchctl bootout exited with status "_s + QString::number(bootedOut.status);
    if (const auto reason = putEntryBack(entryPath(), before))
        failure += u"; the autostart entry couldn't be put back: "_s + *reason;
    return failure;
}
