#include "platform/launchctl/JobStarter.h"

#include "platform/launchctl/Detached.h"
#include "platform/launchctl/FileLock.h"
#include "platform/launchctl/JobStopper.h"
#include "platform/launchctl/LockedState.h"
#include "platform/launchctl/ProcessIdentity.h"
#include "text/Text.h"

#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What recording a start takes at most at once: the state's lock, with the state, the file a save
// writes or a look at /proc.
constexpr int recordDescriptors = 3;

// Nobody waits for the record of a job's end, so the supervisor waits for the lock longer than
// any caller would.
constexpr std::chrono::milliseconds exitRecordWait = std::chrono::minutes(2);

// How often the supervisor looks whether a job's group that could not be stopped has gone.
constexpr std::chrono::milliseconds leftoverLook = std::chrono::seconds(1);

std::vector<QByteArray> environmentFor(const LaunchdService &service, const QString &stateFolder,
                                       const QString &launchctlPath)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto variable = service.environment.begin(); variable != service.environment.end(); ++variable)
        environment.insert(variable.key(), variable.value());
    environment.insert(QStringLiteral("ZENTROVA_LAUNCHCTL"), launchctlPath);
    environment.insert(QStringLiteral("PELLIMORE_LAUNCHCTL_STATE"), stateFolder);
    std::vector<QByteArray> entries;
    for (const QString &entry : environment.toStringList())
        entries.push_back(entry.toLocal8Bit());
    return entries;
}

std::vector<char *> pointersTo(std::vector<QByteArray> &words)
{
    std::vector<char *> pointers;
    for (QByteArray &word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct Spawned {
    pid_t pid = 0;
    int error = 0; ///< the spawn's error number; 0 when `pid` is the job's
    /// The error is the supervisor's own want (of a descriptor), not the job's: nothing was run,
    /// and a start that did not happen is not recorded as a program that could not start.
    bool wanting = false;
};

// Whether an open failed for want of the process's own means rather than for what it opened.
bool isWant(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

// One of the job's outputs, opened for appending (a relative path from `folder`) without waiting
// for a FIFO's reader and without following a link at the path; else `null`, a descriptor of the
// supervisor's on the null device, when it cannot be had so. A FIFO nobody reads would otherwise
// hold the start, and with it every caller. -1, errno set, when it failed for want of a
// descriptor: the output goes nowhere only for the path's sake.
int openOutput(const std::optional<QString> &path, int folder, int null)
{
    if (!path || path->isEmpty())
        return null;
    const QByteArray native = QFile::encodeName(*path);
    const int fd = ::openat(folder, native.constData(),
                            O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return isWant(errno) ? -1 : null;
    // The job writes as it would to any file: to a FIFO with a reader, at that reader's pace.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Runs in the supervisor, whose standard streams are on the null device: spawns the job, which
// takes its standard input from there.
Spawned spawnJob(const LaunchdService &service, const QString &stateFolder, const QString &launchctlPath)
{
    std::vector<QByteArray> words;
    for (const QString &argument : service.argumentVector())
        words.push_back(QFile::encodeName(argument));
    std::vector<char *> argv = pointersTo(words);
    std::vector<QByteArray> variables = environmentFor(service, stateFolder, launchctlPath);
    std::vector<char *> envp = pointersTo(variables);
    const QByteArray program = QFile::encodeName(service.executable());
    const QByteArray folder = QFile::encodeName(service.workingDirectory.value_or(QString()));

    int base = AT_FDCWD;
    if (!folder.isEmpty()) {
        base = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base < 0)
            return Spawned{0, errno, isWant(errno)};
    }
    // Relative log paths are taken from the job's folder, as the job itself would take them.
    const int out = openOutput(service.standardOutPath, base, STDOUT_FILENO);
    const int err = out < 0 ? -1 : openOutput(service.standardErrorPath, base, STDERR_FILENO);
    const int openError = errno;
    if (base != AT_FDCWD)
        ::close(base);
    const auto closeOutputs = [&] {
        for (int fd : {out, err}) {
            if (fd > STDERR_FILENO)
                ::close(fd);
        }
    };
    if (out < 0 || err < 0) {
        closeOutputs();
        return Spawned{0, openError, true};
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    // Like launchd, a program named without a folder is looked up in the search path.
    const int error = ::posix_spawnp(&pid, program.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    closeOutputs();
    return Spawned{pid, error};
}

// Why a start could not be recorded in the state.
struct Unrecorded {
    QString reason;
    bool timedOut = false; ///< another call held the state until the deadline
};

// Records the start (or the failure to start) in the state; why it could not be, else nothing.
std::optional<Unrecorded> recordStart(const QString &label, const Spawned &spawned, const QString &stateFolder,
                                      qint64 stateLimit, QDeadlineTimer deadline)
{
    LockedState locked(stateFolder, LockedState::Access::Change, deadline, stateLimit);
    if (!locked.error().isEmpty())
        return Unrecorded{locked.error(), locked.timedOut()};
    auto found = locked.state().services.find(label);
    if (found == locked.state().services.end())
        return Unrecorded{QStringLiteral("It is no longer loaded.")};
    ++found->runs;
    if (spawned.error == 0) {
        found->pid = spawned.pid;
        found->pidStart = ProcessIdentity::startTime(spawned.pid);
        found->pidBoot = ProcessIdentity::bootId();
    } else {
        // launchd records a program it cannot start as a configuration error.
        found->forgetProcess();
        found->lastExit = JobStarter::notStartedStatus;
    }
    if (const auto failure = locked.save())
        return Unrecorded{*failure};
    return std::nullopt;
}

// The exit status launchd records: the exit code, or the negative of the ending signal.
qint64 exitStatusOf(const siginfo_t &ended)
{
    if (ended.si_code == CLD_KILLED || ended.si_code == CLD_DUMPED)
        return -qint64(ended.si_status);
    return ended.si_status;
}

// Stops what is left of the group of the job `pid`, whose own process has ended and is not yet
// reaped, as launchd does. That process keeps the group's id the job's throughout, and keeps the
// job counting as running (LaunchdService::isRunning), so that no kickstart starts a second copy
// beside what is left.
void stopLeftovers(const LaunchdService &service, pid_t pid, std::optional<qint64> start)
{
    // Nobody waits for this stop: its deadline is its own, the grace a bootout gives.
    const QDeadlineTimer deadline(JobStopper::grace(service.exitTimeOut) + JobStopper::killWait);
    if (JobStopper::stop({JobStopper::Job{pid, start, service.exitTimeOut}}, deadline).value(0))
        return;
    // A member no signal of ours reaches (another user's) runs on: until it has gone the job
    // counts as running, as a bootout keeps such a job loaded. What a look may have missed
    // meanwhile goes with a last SIGKILL.
    while (ProcessIdentity::groupRuns(pid))
        std::this_thread::sleep_for(leftoverLook);
    ::kill(-pid, SIGKILL);
}

// Reaps the job's own process, which frees its pid, and with it the group's id, for any process
// to take. A bootout signals the group while it holds the start lock, having confirmed the
// process just before: taking that lock first keeps the id the job's until it is done.
void reap(pid_t pid, const QString &stateFolder)
{
    // However long other calls hold it: each lets go within its own time limit.
    const FileLock starting(JobStarter::startLockPath(stateFolder), FileLock::Kind::Exclusive,
                            QDeadlineTimer(QDeadlineTimer::Forever));
    // Reaped without the lock when its file cannot be opened: then no bootout holds it either.
    ::waitpid(pid, nullptr, 0);
}

// Why a start was given up before anything ran, as the caller reports it.
QString notRun(const QString &reason)
{
    return Text::sentence(reason) + QStringLiteral(" It was not started.");
}

[[noreturn]] void supervise(const LaunchdService &service, const QString &stateFolder, qint64 stateLimit,
                            const QString &launchctlPath, QDeadlineTimer deadline, int report, int startLock, int null)
{
    // Out of the caller's session and process group, and off its pipes and descriptors (the
    // state lock among them), so that neither the caller's waiting nor its time limit reach us.
    // The caller may be gone by the time the report is written (killed, or stopped with the group
    // of a job that ran it in the background): the report then fails, and the job is supervised
    // all the same. The job itself starts with every signal at its default.
    const auto fail = [&report](const QString &reason) {
        Detached::report(report, "unrecorded " + notRun(reason).toUtf8());
        ::_exit(0);
    };
    if (!Detached::leaveCaller(null, {&report, &startLock}))
        fail(qt_error_string(errno));
    // What the record will take, held from before the job starts: a start that runs is one that
    // can be recorded, however few descriptors the caller left.
    std::vector<int> reserved;
    for (int count = 0; count < recordDescriptors; ++count) {
        reserved.push_back(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
        if (reserved.back() < 0)
            fail(qt_error_string(errno));
    }

    // Until the start is recorded or undone, the start lock is held here as well as by the
    // caller: a caller killed meanwhile must not let another start or stop of the job in, which
    // would find it not running (a second copy) or not there to stop.
    const Spawned spawned = spawnJob(service, stateFolder, launchctlPath);
    if (spawned.wanting)
        fail(qt_error_string(spawned.error));
    for (int fd : reserved)
        ::close(fd);
    if (const std::optional<Unrecorded> unrecorded = recordStart(service.label, spawned, stateFolder, stateLimit, deadline)) {
        QString reason = Text::sentence(unrecorded->reason);
        if (spawned.error == 0) {
            // A job the state does not know of could be neither seen nor stopped later. Within
            // the call's time, as a bootout's stop: a record that waited until then leaves the
            // job no grace.
            const JobStopper::Job job{spawned.pid, ProcessIdentity::startTime(spawned.pid), service.exitTimeOut};
            if (JobStopper::stop({job}, deadline).value(0)) {
                // Killed, if not yet ended: no one else knows its pid, so its end needs no wait.
                ::waitpid(spawned.pid, nullptr, WNOHANG);
                reason += QStringLiteral(" Its start could not be recorded, so it was stopped again.");
            } else {
                reason += QStringLiteral(" Its start could not be recorded, and it could not be stopped: its process group ")
                    + QString::number(spawned.pid) + QStringLiteral(" still runs.");
            }
        }
        Detached::report(report, (unrecorded->timedOut ? "timedout " : "unrecorded ") + reason.toUtf8());
        ::_exit(0);
    }
    if (spawned.error != 0) {
        Detached::report(report, "error " + QByteArray(std::strerror(spawned.error)));
        ::_exit(0);
    }
    // Recorded: from here on the job runs for every other call. This copy must go before the
    // reap takes the lock anew, or the two would wait for each other.
    ::close(startLock);
    const pid_t pid = spawned.pid;
    const std::optional<qint64> start = ProcessIdentity::startTime(pid);
    Detached::report(report, "pid " + QByteArray::number(pid));
    ::close(report);

    siginfo_t ended{};
    int waited = 0;
    do {
        waited = ::waitid(P_PID, id_t(pid), &ended, WEXITED | WNOWAIT);
    } while (waited < 0 && errno == EINTR);
    if (waited == 0) {
        // The job is reaped only once what it left is stopped and its end recorded: until then
        // its process keeps the group's id the job's, and the job counting as running.
        if (!service.abandonProcessGroup)
            stopLeftovers(service, pid, start);
        {
            LockedState locked(stateFolder, LockedState::Access::Change, QDeadlineTimer(exitRecordWait), stateLimit);
            auto found = locked.state().services.find(service.label);
            if (locked.error().isEmpty() && found != locked.state().services.end() && found->pid == qint64(pid)
                && found->pidStart == start) {
                found->forgetProcess();
                found->lastExit = exitStatusOf(ended);
                (void)locked.save();
            }
        }
        reap(pid, stateFolder);
    }
    ::_exit(0);
}

} // namespace

LaunchdState JobStarter::withStartsRecorded(LaunchdState state, const QStringList &labels)
{
    // No pid reaches the kernel's limit of 2^22, and no boot lasts long enough for a start time,
    // in clock ticks, of sixteen digits.
    constexpr qint64 longestPid = 9'999'999;
    constexpr qint64 longestStart = 999'999'999'999'999;
    for (const QString &label : labels) {
        const auto found = state.services.find(label);
        if (found == state.services.end())
            continue;
        ++found->runs;
        found->pid = longestPid;
        found->pidStart = longestStart;
        found->pidBoot = ProcessIdentity::bootId();
    }
    return state;
}

QString JobStarter::startLockPath(const QString &stateFolder)
{
    return stateFolder + QStringLiteral("/start.lock");
}

JobStarter::Started JobStarter::start(const LaunchdService &service, const QString &stateFolder, qint64 stateLimit,
                                      const QString &launchctlPath, QDeadlineTimer deadline, const FileLock &startLock)
{
    if (!startLock.held())
        return Started{std::nullopt, {}, QStringLiteral("The start lock is not held.")};
    const auto notStarted = [](int error) {
        return Started{std::nullopt, {}, notRun(qt_error_string(error))};
    };
    const Detached::Forked supervisor = Detached::fork();
    if (supervisor.pid < 0)
        return notStarted(supervisor.error);
    if (supervisor.pid == 0) {
        supervise(service, stateFolder, stateLimit, launchctlPath, deadline, supervisor.report, startLock.descriptor(),
                  supervisor.null);
    }
    const QByteArray answer = Detached::readReport(supervisor.report);
    ::close(supervisor.report);
    // The supervisor outlives this process on purpose; it is reaped by whoever inherits it.
    if (answer.startsWith("pid ")) {
        bool ok = false;
        const qint64 pid = answer.mid(4).toLongLong(&ok);
        if (ok && pid > 0)
            return Started{pid, {}, {}};
    }
    if (answer.startsWith("error "))
        return Started{std::nullopt, QString::fromLocal8Bit(answer.mid(6)), {}};
    const bool timedOut = answer.startsWith("timedout ");
    if (timedOut || answer.startsWith("unrecorded "))
        return Started{std::nullopt, {}, QString::fromUtf8(answer.mid(answer.indexOf(' ') + 1)), timedOut};
    return Started{std::nullopt, {}, QStringLiteral("The supervisor of the job ended before starting it.")};
}
