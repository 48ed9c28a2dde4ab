#include "platform/launchctl/LaunchctlTool.h"

#include "launchd/LaunchJob.h"
#include "platform/launchctl/Detached.h"
#include "platform/launchctl/FileLock.h"
#include "platform/launchctl/JobStarter.h"
#include "platform/launchctl/JobStopper.h"
#include "platform/launchctl/LockedState.h"
#include "platform/launchctl/ProcessIdentity.h"
#include "text/Text.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <csignal>
#include <cstring>
#include <optional>
#include <variant>

using LaunchctlTool::Context;
using LaunchctlTool::Reply;

namespace {

// What a target names: "gui/<uid>", "system", either followed by "/<label>", or something else.
struct Target {
    enum class Domain { User, System, Other };
    Domain domain = Domain::Other;
    QString text;                 ///< the domain part as written ("gui/501", "system")
    std::optional<QString> label; ///< present for a service target
};

// What one call carries through its steps: one time limit for every wait of the call (for the
// start lock, the state's lock and a started job's record alike), and what reading the state
// found to tell.
struct Call {
    QDeadlineTimer deadline;
    QByteArray notes;
};

const QHash<QString, QString> &usages()
{
    static const QHash<QString, QString> lines{
        {QStringLiteral("list"), QStringLiteral("list")},
        {QStringLiteral("print"), QStringLiteral("print <domain-target> | <service-target>")},
        {QStringLiteral("print-disabled"), QStringLiteral("print-disabled <domain-target>")},
        {QStringLiteral("bootstrap"), QStringLiteral("bootstrap <domain-target> <service-path> [service-path ...]")},
        {QStringLiteral("bootout"),
         QStringLiteral("bootout <service-target> | <domain-target> <service-path> [service-path ...]")},
        {QStringLiteral("enable"), QStringLiteral("enable <service-target>")},
        {QStringLiteral("disable"), QStringLiteral("disable <service-target>")},
        {QStringLiteral("kickstart"), QStringLiteral("kickstart <service-target>")},
    };
    return lines;
}

Reply failure(int status, const QString &message)
{
    return Reply{status, {}, message.toUtf8() + '\n'};
}

Reply usage(const QString &subcommand)
{
    return failure(64, QStringLiteral("Usage: launchctl ") + usages().value(subcommand));
}

Reply unrecognizedTarget(const QString &subcommand)
{
    return failure(64, QStringLiteral("Unrecognized target specifier.\nUsage: launchctl ") + usages().value(subcommand));
}

std::optional<Target> parseTarget(const QString &text, uint uid)
{
    const qsizetype firstSlash = text.indexOf(u'/');
    const QString kind = text.left(firstSlash);
    Target target;
    QString rest;
    if (kind == QLatin1String("system")) {
        target.domain = Target::Domain::System;
        target.text = kind;
        if (firstSlash < 0)
            return target;
        rest = text.mid(firstSlash + 1);
    } else if (firstSlash > 0 && (kind == QLatin1String("gui") || kind == QLatin1String("user")
                                  || kind == QLatin1String("login") || kind == QLatin1String("pid"))) {
        const qsizetype secondSlash = text.indexOf(u'/', firstSlash + 1);
        const QString id = text.mid(firstSlash + 1, secondSlash < 0 ? -1 : secondSlash - firstSlash - 1);
        const auto number = Text::parseDecimal(id);
        if (!number)
            return std::nullopt;
        target.text = text.left(secondSlash < 0 ? text.size() : secondSlash);
        target.domain = kind == QLatin1String("gui") && *number == qint64(uid) ? Target::Domain::User : Target::Domain::Other;
        if (secondSlash < 0)
            return target;
        rest = text.mid(secondSlash + 1);
    } else {
        return std::nullopt;
    }
    // No job here has a label outside the rule, and a label that is shown must not break a line.
    if (!LaunchdState::isUsableLabel(rest))
        return std::nullopt;
    target.label = rest;
    return target;
}

QString userDomain(const Context &context)
{
    return QStringLiteral("gui/") + QString::number(context.uid);
}

Reply noSuchService(const Target &target, const Context &context)
{
    const QString domain = target.domain == Target::Domain::System
        ? QStringLiteral("system")
        : QStringLiteral("user gui: ") + QString::number(context.uid);
    return failure(113, QStringLiteral("Could not find service \"") + Text::visibleControls(*target.label) + QStringLiteral("\" in domain for ")
                            + domain);
}

Reply noSuchDomain(const QString &prefix, const Target &target)
{
    if (!prefix.isEmpty())
        return failure(112, prefix + QStringLiteral(": 112: Could not find specified domain"));
    return failure(112, QStringLiteral("Could not find domain for ") + target.text);
}

// The state's own failures: status 60 (launchctl's "Operation timed out") when another call held
// it until the call's deadline, else 5. What reading it found to tell goes into the call's notes.
std::optional<Reply> stateFailure(const LockedState &locked, Call &call)
{
    if (!locked.notice().isEmpty())
        call.notes += locked.notice().toUtf8() + '\n';
    if (locked.error().isEmpty())
        return std::nullopt;
    const QString prefix = locked.access() == LockedState::Access::Read ? QStringLiteral("Could not read the launchd state: ")
                                                                         : QStringLiteral("Could not change the launchd state: ");
    if (locked.timedOut())
        return failure(60, prefix + QStringLiteral("60: Operation timed out\n") + locked.error());
    return failure(5, prefix + locked.error());
}

// The lock that starts and stops of jobs take, for the whole of a start or a stop, so that a
// job's state cannot change between deciding to start it and recording its process. It is not
// the state's lock, which a start lets go of: a job that starts slowly keeps no one from reading.
std::optional<Reply> startLockFailure(const FileLock &lock)
{
    if (lock.held())
        return std::nullopt;
    if (lock.timedOut())
        return failure(60, QStringLiteral("Could not start or stop a job: 60: Operation timed out\n") + lock.error());
    return failure(5, QStringLiteral("Could not start or stop a job: ") + lock.error());
}

// Makes the state's folder for a change (reading needs none), with any folder above it that is
// missing, each private to the user, and refuses a state that is not the user's own before
// anything (a lock file) is made beside it. A folder that exists keeps its mode: one above the
// state's may be shared on purpose.
std::optional<Reply> stateFolderFailure(const Context &context)
{
    QStringList missing;
    for (QString path = QDir(context.stateFolder).absolutePath(); !QFileInfo::exists(path); path = QFileInfo(path).path())
        missing.prepend(path);
    for (const QString &path : std::as_const(missing)) {
        // Another call may have made it meanwhile.
        if (!QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) && !QFileInfo(path).isDir())
            return failure(5, QStringLiteral("Could not change the launchd state: Could not create ") + path);
    }
    if (const auto refused = LockedState::refusal(context.stateFolder))
        return failure(5, QStringLiteral("Could not change the launchd state: ") + *refused);
    return std::nullopt;
}

// Starts each job, the caller holding the start lock (`starting`), which each job's supervisor
// holds on until its start is recorded, and not the state's lock. A job whose start
// could not be recorded was stopped again, and the call fails: with status 60 ("Operation timed
// out") when another call held the state until the deadline, as for the state's own lock, else 5.
// A program that could not be started is recorded as launchd records it, and is no failure here.
std::optional<Reply> startJobs(const QList<LaunchdService> &services, const Context &context, const Call &call,
                               const FileLock &starting)
{
    std::optional<Reply> failed;
    for (const LaunchdService &service : services) {
        const JobStarter::Started started = JobStarter::start(service, context.stateFolder, context.stateLimit,
                                                              context.launchctlPath, call.deadline, starting);
        if (started.unrecorded.isEmpty())
            continue;
        const QString prefix = QStringLiteral("Could not start ") + service.label + QStringLiteral(": ");
        const Reply reply = started.timedOut
            ? failure(60, prefix + QStringLiteral("60: Operation timed out\n") + started.unrecorded)
            : failure(5, prefix + started.unrecorded);
        if (failed)
            failed->err += reply.err;
        else
            failed = reply;
    }
    return failed;
}

Reply saved(const LockedState &locked, Reply reply = {})
{
    if (const auto error = locked.save())
        return failure(5, QStringLiteral("Could not save the launchd state: ") + *error);
    return reply;
}

QByteArray number(std::optional<qint64> value, const char *absent)
{
    return value ? QByteArray::number(*value) : QByteArray(absent);
}

Reply list(const QStringList &arguments, const Context &context, Call &call)
{
    if (arguments.size() != 1)
        return usage(arguments[0]);
    LockedState locked(context.stateFolder, LockedState::Access::Read, call.deadline, context.stateLimit);
    if (const auto failed = stateFailure(locked, call))
        return *failed;
    QByteArray out = "PID\tStatus\tLabel\n";
    for (const LaunchdService &service : locked.state().services) {
        out += (service.isRunning() ? QByteArray::number(*service.pid) : QByteArray("-")) + '\t'
            + number(service.lastExit, "-") + '\t' + service.label.toUtf8() + '\n';
    }
    return Reply{0, out, {}};
}

QByteArray domainBlock(const QString &name, const QString &type, qint64 handle, const QList<LaunchdService> &services)
{
    qint64 active = 0;
    QByteArray lines;
    for (const LaunchdService &service : services) {
        const bool running = service.isRunning();
        active += running ? 1 : 0;
        lines += "\t\t" + (running ? QByteArray::number(*service.pid) : QByteArray("0")).rightJustified(8) + ' '
            + number(service.lastExit, "-").rightJustified(8) + '\t' + service.label.toUtf8() + '\n';
    }
    return name.toUtf8() + " = {\n\ttype = " + type.toUtf8() + "\n\thandle = " + QByteArray::number(handle)
        + "\n\tactive count = " + QByteArray::number(active) + "\n\tservice count = "
        + QByteArray::number(services.size()) + "\n\n\tservices = {\n" + lines + "\t}\n}\n";
}

QByteArray serviceBlock(const LaunchdService &service, const Context &context)
{
    const bool running = service.isRunning();
    QByteArray text = (userDomain(context) + u'/' + service.label).toUtf8() + " = {\n";
    text += "\tactive count = " + QByteArray(running ? "1" : "0") + '\n';
    text += "\tpath = " + service.plist.toUtf8() + '\n';
    text += "\ttype = LaunchAgent\n";
    text += "\tstate = " + QByteArray(running ? "running" : "not running") + "\n\n";
    text += "\tprogram = " + service.executable().toUtf8() + '\n';
    text += "\targuments = {\n";
    for (const QString &argument : service.argumentVector())
        text += "\t\t" + argument.toUtf8() + '\n';
    text += "\t}\n\n";
    if (service.workingDirectory)
        text += "\tworking directory = " + service.workingDirectory->toUtf8() + '\n';
    if (service.standardOutPath)
        text += "\tstdout path = " + service.standardOutPath->toUtf8() + '\n';
    if (service.standardErrorPath)
        text += "\tstderr path = " + service.standardErrorPath->toUtf8() + '\n';
    text += "\tenvironment = {\n";
    for (auto variable = service.environment.begin(); variable != service.environment.end(); ++variable)
        text += "\t\t" + variable.key().toUtf8() + " => " + variable.value().toUtf8() + '\n';
    text += "\t}\n\n";
    text += "\tdomain = " + userDomain(context).toUtf8() + '\n';
    text += "\truns = " + QByteArray::number(service.runs) + '\n';
    if (running)
        text += "\tpid = " + QByteArray::number(*service.pid) + '\n';
    // Only a value of minus a signal there is was a terminating signal; any other value is shown
    // as it was recorded, whole, and so reads back the same.
    if (service.lastExit && *service.lastExit < 0 && *service.lastExit > -NSIG) {
        const int signal = int(-*service.lastExit);
        const char *name = ::strsignal(signal);
        text += "\tlast terminating signal = " + QByteArray(name ? name : "Signal") + ": " + QByteArray::number(signal)
            + '\n';
    } else {
        text += "\tlast exit code = " + number(service.lastExit, "(never exited)") + '\n';
    }
    text += "}\n";
    return text;
}

Reply print(const QStringList &arguments, const Context &context, Call &call)
{
    if (arguments.size() != 2)
        return usage(arguments[0]);
    const auto target = parseTarget(arguments[1], context.uid);
    if (!target)
        return unrecognizedTarget(arguments[0]);
    if (target->domain == Target::Domain::Other)
        return noSuchDomain({}, *target);
    if (target->domain == Target::Domain::System) {
        if (target->label)
            return noSuchService(*target, context);
        return Reply{0, domainBlock(QStringLiteral("system"), QStringLiteral("system"), 0, {}), {}};
    }
    LockedState locked(context.stateFolder, LockedState::Access::Read, call.deadline, context.stateLimit);
    if (const auto failed = stateFailure(locked, call))
        return *failed;
    const LaunchdState &state = locked.state();
    if (!target->label)
        return Reply{0, domainBlock(userDomain(context), QStringLiteral("login"), context.uid, state.services.values()), {}};
    const auto found = state.services.constFind(*target->label);
    if (found == state.services.cend())
        return noSuchService(*target, context);
    return Reply{0, serviceBlock(*found, context), {}};
}

Reply printDisabled(const QStringList &arguments, const Context &context, Call &call)
{
    if (arguments.size() != 2)
        return usage(arguments[0]);
    const auto target = parseTarget(arguments[1], context.uid);
    if (!target || target->label)
        return unrecognizedTarget(arguments[0]);
    if (target->domain == Target::Domain::Other)
        return noSuchDomain({}, *target);
    QByteArray lines;
    if (target->domain == Target::Domain::User) {
        LockedState locked(context.stateFolder, LockedState::Access::Read, call.deadline, context.stateLimit);
        if (const auto failed = stateFailure(locked, call))
            return *failed;
        const QMap<QString, bool> &disabled = locked.state().disabled;
        for (auto entry = disabled.begin(); entry != disabled.end(); ++entry)
            lines += "\t\"" + entry.key().toUtf8() + "\" => " + (entry.value() ? "disabled" : "enabled") + '\n';
    }
    return Reply{0, "disabled services = {\n" + lines + "}\n", {}};
}

// One plist read for bootstrap, with the two keys that decide what loading it does.
struct PlistToLoad {
    LaunchdService service;
    bool runAtLoad = false;
    bool disabled = false; ///< the plist's own Disabled key
};

std::variant<PlistToLoad, Reply> readForBootstrap(const QString &path)
{
    const QString prefix = QStringLiteral("Bootstrap failed: ");
    if (!QFileInfo::exists(path))
        return failure(2, prefix + QStringLiteral("2: No such file or directory"));
    const auto loaded = LaunchJob::load(path);
    if (const auto *error = std::get_if<LaunchJob::ParseError>(&loaded))
        return failure(5, prefix + QStringLiteral("5: Input/output error\n") + path + QStringLiteral(": ") + error->text());
    const LaunchJob &job = std::get<LaunchJob>(loaded);
    if (!LaunchdState::isUsableLabel(job.label))
        return failure(5, prefix + QStringLiteral("5: Input/output error\n") + path + QStringLiteral(": Invalid label \"")
                              + Text::visibleControls(job.label)
                              + QStringLiteral("\": a label holds no control character or \"/\" and does not start with \".\"."));
    PlistToLoad read{LaunchdService::loaded(job, QFileInfo(path).absoluteFilePath()), job.runAtLoad, job.disabled};
    if (read.service.executable().isEmpty())
        return failure(5, prefix + QStringLiteral("5: Input/output error\n") + path
                              + QStringLiteral(": It has neither Program nor ProgramArguments."));
    return read;
}

// Loads the plists into the held state and saves it; the RunAtLoad jobs to start, or the refusal.
std::variant<QList<LaunchdService>, Reply> load(const QStringList &paths, LockedState &locked)
{
    LaunchdState &state = locked.state();
    // Every plist is judged before any is loaded, so a bad one leaves the domain as it was.
    QList<PlistToLoad> toLoad;
    QSet<QString> labels;
    for (const QString &path : paths) {
        auto read = readForBootstrap(path);
        if (const Reply *refused = std::get_if<Reply>(&read))
            return *refused;
        PlistToLoad &plist = std::get<PlistToLoad>(read);
        const QString &label = plist.service.label;
        if (state.services.contains(label) || labels.contains(label))
            return failure(37, QStringLiteral("Bootstrap failed: 37: Operation already in progress"));
        // An override decides; without one the plist's own Disabled key does.
        if (state.disabled.value(label, plist.disabled))
            return failure(119, QStringLiteral("Bootstrap failed: 119: Service is disabled"));
        labels.insert(label);
        toLoad.append(std::move(plist));
    }
    QList<LaunchdService> toStart;
    QStringList toStartLabels;
    for (const PlistToLoad &plist : toLoad) {
        state.services.insert(plist.service.label, plist.service);
        if (plist.runAtLoad) {
            toStart.append(plist.service);
            toStartLabels.append(plist.service.label);
        }
    }
    const QString refused = QStringLiteral("Bootstrap failed: 5: Input/output error\n");
    // Nothing starts unless the domain it belongs to was saved, and its start can be saved too.
    if (!toStart.isEmpty()) {
        if (const auto error = locked.checkSave(JobStarter::withStartsRecorded(state, toStartLabels)))
            return failure(5, refused + *error);
    }
    if (const auto error = locked.save())
        return failure(5, refused + *error);
    return toStart;
}

Reply bootstrap(const QStringList &arguments, const Context &context, Call &call)
{
    if (arguments.size() < 3)
        return usage(arguments[0]);
    const auto target = parseTarget(arguments[1], context.uid);
    if (!target || target->label)
        return unrecognizedTarget(arguments[0]);
    if (target->domain == Target::Domain::System)
        return failure(1, QStringLiteral("Bootstrap failed: 1: Operation not permitted"));
    if (target->domain == Target::Domain::Other)
        return noSuchDomain(QStringLiteral("Bootstrap failed"), *target);

    if (const auto failed = stateFolderFailure(context))
        return *failed;
    const FileLock starting(JobStarter::startLockPath(context.stateFolder), FileLock::Kind::Exclusive, call.deadline);
    if (const auto failed = startLockFailure(starting))
        return *failed;
    QList<LaunchdService> toStart;
    {
        LockedState locked(context.stateFolder, LockedState::Access::Change, call.deadline, context.stateLimit);
        if (const auto failed = stateFailure(locked, call))
            return *failed;
        const std::variant<QList<LaunchdService>, Reply> loaded = load(arguments.mid(2), locked);
        if (const Reply *refused = std::get_if<Reply>(&loaded))
            return *refused;
        toStart = std::get<QList<LaunchdService>>(loaded);
    }
    return startJobs(toStart, context, call, starting).value_or(Reply());
}

// What a detached process answers: the reply's status, the size of its output, then its output
// and its error.
QByteArray encoded(const Reply &reply)
{
    return QByteArray::number(reply.status) + ' ' + QByteArray::number(reply.out.size()) + '\n' + reply.out + reply.err;
}

std::optional<Reply> decoded(const QByteArray &bytes)
{
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QList<QByteArray> head = bytes.left(lineEnd).split(' ');
    if (lineEnd < 0 || head.size() != 2)
        return std::nullopt;
    bool statusRead = false;
    bool sizeRead = false;
    const int status = head[0].toInt(&statusRead);
    const qsizetype outSize = head[1].toLongLong(&sizeRead);
    const QByteArray rest = bytes.mid(lineEnd + 1);
    if (!statusRead || !sizeRead || outSize < 0 || outSize > rest.size())
        return std::nullopt;
    return Reply{status, rest.left(outSize), rest.mid(outSize)};
}

// Stops the `running` jobs among `labels` and forgets every one of `labels` but a job whose group
// runs on: that one stays recorded, and the call fails, its message led by `prefix`. The state is not held while the jobs
// end, so that their supervisors can record how they ended and other calls read meanwhile; the
// start lock, held throughout, keeps other starts and stops away, and keeps the supervisors from
// reaping the jobs' own processes, whose pids are the groups' ids, until the signals are sent.
Reply stopAndForget(const QStringList &labels, const QMap<QString, JobStopper::Job> &running, const QString &prefix,
                    const Context &context, Call &call)
{
    const QStringList stopped = running.keys();
    const QList<bool> gone = JobStopper::stop(running.values(), call.deadline);
    QStringList runOn;
    for (qsizetype index = 0; index < gone.size(); ++index) {
        if (!gone[index])
            runOn.append(stopped[index]);
    }
    LockedState locked(context.stateFolder, LockedState::Access::Change, call.deadline, context.stateLimit);
    if (const auto failed = stateFailure(locked, call))
        return *failed;
    for (const QString &label : labels) {
        if (!runOn.contains(label))
            locked.state().services.remove(label);
    }
    const Reply reply = saved(locked);
    if (reply.status != 0 || runOn.isEmpty())
        return reply;
    QString message = prefix + QStringLiteral(": 5: Input/output error");
    for (const QString &label : std::as_const(runOn)) {
        message += u'\n' + label + QStringLiteral(" could not be stopped: its process group ")
            + QString::number(running.value(label).group) + QStringLiteral(" still runs, so it stays loaded.");
    }
    return failure(5, message);
}

Reply bootout(const QStringList &arguments, const Context &context, Call &call)
{
    if (arguments.size() < 2)
        return usage(arguments[0]);
    const auto target = parseTarget(arguments[1], context.uid);
    if (!target || (target->label && arguments.size() != 2) || (!target->label && arguments.size() < 3))
        return target ? usage(arguments[0]) : unrecognizedTarget(arguments[0]);
    const QString prefix = QStringLiteral("Boot-out failed");
    if (target->domain == Target::Domain::System)
        return failure(1, prefix + QStringLiteral(": 1: Operation not permitted"));
    if (target->domain == Target::Domain::Other)
        return noSuchDomain(prefix, *target);

    QStringList labels;
    if (target->label) {
        labels.append(*target->label);
    } else {
        for (const QString &path : arguments.mid(2)) {
            const auto loaded = LaunchJob::load(path);
            if (!std::holds_alternative<LaunchJob>(loaded))
                return failure(5, prefix + QStringLiteral(": 5: Input/output error"));
            labels.append(std::get<LaunchJob>(loaded).label);
        }
    }
    if (const auto failed = stateFolderFailure(context))
        return *failed;
    const FileLock starting(JobStarter::startLockPath(context.stateFolder), FileLock::Kind::Exclusive, call.deadline);
    if (const auto failed = startLockFailure(starting))
        return *failed;
    // The running jobs among them to stop, by label.
    QMap<QString, JobStopper::Job> running;
    {
        LockedState locked(context.stateFolder, LockedState::Access::Change, call.deadline, context.stateLimit);
        if (const auto failed = stateFailure(locked, call))
            return *failed;
        LaunchdState &state = locked.state();
        for (const QString &label : labels) {
            const auto found = state.services.constFind(label);
            if (found == state.services.cend())
                return failure(113, prefix + QStringLiteral(": 113: Could not find specified service"));
            if (found->isRunning())
                running.insert(label, JobStopper::Job{*found->pid, found->pidStart, found->exitTimeOut});
        }
        LaunchdState forgotten = state;
        for (const QString &label : labels)
            forgotten.services.remove(label);
        if (running.isEmpty()) {
            state = forgotten;
            return saved(locked);
        }
        // A job stopped that the state could not then forget would be stopped and still loaded.
        if (const auto error = locked.checkSave(forgotten))
            return failure(5, QStringLiteral("Could not save the launchd state: ") + *error);
    }
    // A job that boots itself out (the run wrapper of a run-once task, a job that reloads itself)
    // holds this very call in the group to be stopped, and the call ends with it. So the stop,
    // and the state's record of it, are carried out by a process of their own, outside every
    // job's group, holding the start lock until they are done; this call waits for its answer.
    Call stopping{call.deadline, {}};
    const Detached::Outcome outcome = Detached::run(
        [&] {
            Reply reply = stopAndForget(labels, running, prefix, context, stopping);
            reply.err.prepend(stopping.notes);
            return encoded(reply);
        },
        {starting.descriptor()});
    if (!outcome.notRun.isEmpty())
        return failure(5, prefix + QStringLiteral(": 5: Input/output error\nNothing was stopped: ") + outcome.notRun);
    if (const std::optional<Reply> reply = outcome.answer ? decoded(*outcome.answer) : std::nullopt)
        return *reply;
    return failure(5, prefix + QStringLiteral(": 5: Input/output error\nThe stop ended before it told how it went: ")
                          + labels.join(QStringLiteral(", ")) + QStringLiteral(" may still be loaded."));
}

// The service target of a command that changes one of the user's own services (enable, disable,
// kickstart), or launchctl's refusal: the usage for a wrong count, an unrecognized target for
// a domain target, `notPrivileged` for the system domain, no such domain for another user's.
std::variant<Target, Reply> userServiceTarget(const QStringList &arguments, const Context &context,
                                              const QString &notPrivileged)
{
    if (arguments.size() != 2)
        return usage(arguments[0]);
    const auto target = parseTarget(arguments[1], context.uid);
    if (!target || !target->label)
        return unrecognizedTarget(arguments[0]);
    if (target->domain == Target::Domain::System)
        return failure(1, notPrivileged);
    if (target->domain == Target::Domain::Other)
        return noSuchDomain({}, *target);
    return *target;
}

Reply setOverride(const QStringList &arguments, const Context &context, bool disabled, Call &call)
{
    const auto parsed = userServiceTarget(arguments, context, QStringLiteral("Not privileged to set domain overrides."));
    if (const auto *refused = std::get_if<Reply>(&parsed))
        return *refused;
    const Target &target = std::get<Target>(parsed);
    if (const auto failed = stateFolderFailure(context))
        return *failed;
    LockedState locked(context.stateFolder, LockedState::Access::Change, call.deadline, context.stateLimit);
    if (const auto failed = stateFailure(locked, call))
        return *failed;
    locked.state().disabled.insert(*target.label, disabled);
    return saved(locked);
}

Reply kickstart(const QStringList &arguments, const Context &context, Call &call)
{
    const auto parsed = userServiceTarget(arguments, context, QStringLiteral("Not privileged to signal service."));
    if (const auto *refused = std::get_if<Reply>(&parsed))
        return *refused;
    const Target &target = std::get<Target>(parsed);
    if (const auto failed = stateFolderFailure(context))
        return *failed;
    const FileLock starting(JobStarter::startLockPath(context.stateFolder), FileLock::Kind::Exclusive, call.deadline);
    if (const auto failed = startLockFailure(starting))
        return *failed;
    LaunchdService toStart;
    {
        // The start lock keeps the job as it is read here; the start itself is recorded by the
        // job's supervisor, so this call only reads the state.
        LockedState locked(context.stateFolder, LockedState::Access::Read, call.deadline, context.stateLimit);
        if (const auto failed = stateFailure(locked, call))
            return *failed;
        const auto found = locked.state().services.constFind(*target.label);
        if (found == locked.state().services.cend())
            return noSuchService(target, context);
        // Like launchctl without -k: a job that runs already is left running.
        if (found->isRunning())
            return {};
        toStart = *found;
        // What its program does would happen all the same, so it does not start unless its start
        // can be recorded.
        if (const auto error = locked.checkSave(JobStarter::withStartsRecorded(locked.state(), {toStart.label}))) {
            return failure(5, QStringLiteral("Could not start ") + toStart.label + QStringLiteral(": ") + Text::sentence(*error)
                                  + QStringLiteral(" Its start could not be recorded, so it was not started."));
        }
    }
    return startJobs({toStart}, context, call, starting).value_or(Reply());
}

Reply dispatch(const QStringList &arguments, const Context &context, Call &call)
{
    if (arguments.isEmpty())
        return failure(64, QStringLiteral("Usage: launchctl <subcommand> ... | help [subcommand]"));
    const QString &subcommand = arguments[0];
    if (subcommand == QLatin1String("list"))
        return list(arguments, context, call);
    if (subcommand == QLatin1String("print"))
        return print(arguments, context, call);
    if (subcommand == QLatin1String("print-disabled"))
        return printDisabled(arguments, context, call);
    if (subcommand == QLatin1String("bootstrap"))
        return bootstrap(arguments, context, call);
    if (subcommand == QLatin1String("bootout"))
        return bootout(arguments, context, call);
    if (subcommand == QLatin1String("enable") || subcommand == QLatin1String("disable"))
        return setOverride(arguments, context, subcommand == QLatin1String("disable"), call);
    if (subcommand == QLatin1String("kickstart"))
        return kickstart(arguments, context, call);
    return failure(64, QStringLiteral("Unrecognized subcommand: ") + subcommand
                           + QStringLiteral("\nUsage: launchctl <subcommand> ... | help [subcommand]"));
}

} // namespace

QString LaunchctlTool::defaultStateFolder()
{
    const QString chosen = qEnvironmentVariable("PELLIMORE_LAUNCHCTL_STATE");
    if (!chosen.isEmpty())
        return chosen;
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/pellimore/launchd");
}

Reply LaunchctlTool::run(const QStringList &arguments, const Context &context)
{
    Call call{QDeadlineTimer(context.lockWait), {}};
    Reply reply = dispatch(arguments, context, call);
    reply.err.prepend(call.notes);
    return reply;
}
