#include "platform/launchctl/JobStarter.h"

#include "platform/launchctl/FileLock.h"
#include "platform/launchctl/JobStopper.h"
#include "platform/launchctl/LockedState.h"
#include "platform/launchctl/ProcessIdentity.h"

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

// The descriptor on which the supervisor reports the job's process id (or why it has none).
constexpr int reportFd = 3;
// The supervisor's copy of the caller's start lock, held until the job's start is recorded.
constexpr int startLockFd = 4;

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

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        done += count;
    }
}

struct Spawned {
    pid_t pid = 0;
    int error = 0; ///< the spawn's error number; 0 when `pid` is the job's
};

// One of the job's outputs, opened for appending (a relative path from `folder`) without waiting
// for a FIFO's reader and without following a link at the path; the null device when it cannot
// be had so. A FIFO nobody reads would otherwise hold the start, and with it every caller.
int openOutput(const std::optional<QString> &path, int folder)
{
    if (path && !path->isEmpty()) {
        const QByteArray native = QFile::encodeName(*path);
        const int fd = ::openat(folder, native.constData(),
                                O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // The job writes as it would to any file: to a FIFO with a reader, at that reader's pace.
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0)
                ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            return fd;
        }
    }
    return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}

// Runs in the supervisor: spawns the job.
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
            return Spawned{0, errno};
    }
    // Relative log paths are taken from the job's folder, as the job itself would take them.
    const int out = openOutput(service.standardOutPath, base);
    const int err = openOutput(service.standardErrorPath, base);
    if (base != AT_FDCWD)
        ::close(base);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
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
    ::close(out);
    ::close(err);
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

[[noreturn]] void supervise(const LaunchdService &service, const QString &stateFolder, qint64 stateLimit,
                            const QString &launchctlPath, QDeadlineTimer deadline, int report, int startLock)
{
    // Out of the caller's session and process group, and off its pipes and descriptors (the
    // state lock among them), so that neither the caller's waiting nor its time limit reach us.
    ::setsid();
    // A caller that ignores SIGCHLD passes that on through exec, and then the system reaps the
    // job unseen: there would be no end to wait for, record, or stop the leftovers of.
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCHLD, &action, nullptr);
    // The caller may be gone by the time the report is written (killed, or stopped with the group
    // of a job that ran it in the background): the report then fails, and the job is supervised
    // all the same. The job itself starts with every signal at its default.
    action.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &action, nullptr);
    // Both kept at known numbers, neither passed on to the job. Moved above them first, so that
    // neither is closed by putting the other in place.
    const int reportCopy = ::fcntl(report, F_DUPFD_CLOEXEC, startLockFd + 1);
    const int startLockCopy = ::fcntl(startLock, F_DUPFD_CLOEXEC, startLockFd + 1);
    if (reportCopy < 0 || startLockCopy < 0 || ::dup3(reportCopy, reportFd, O_CLOEXEC) < 0
        || ::dup3(startLockCopy, startLockFd, O_CLOEXEC) < 0)
        ::_exit(0); // unheard: the caller reports a supervisor that ended before starting the job
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::dup2(null, fd);
    ::closefrom(startLockFd + 1);

    // Until the start is recorded or undone, the start lock is held here as well as by the
    // caller: a caller killed meanwhile must not let another start or stop of the job in, which
    // would find it not running (a second copy) or not there to stop.
    const Spawned spawned = spawnJob(service, stateFolder, launchctlPath);
    if (const std::optional<Unrecorded> unrecorded = recordStart(service.label, spawned, stateFolder, stateLimit, deadline)) {
        QString reason = unrecorded->reason;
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
        writeAll(reportFd, (unrecorded->timedOut ? "timedout " : "unrecorded ") + reason.toUtf8());
        ::_exit(0);
    }
    if (spawned.error != 0) {
        writeAll(reportFd, "error " + QByteArray(std::strerror(spawned.error)));
        ::_exit(0);
    }
    // Recorded: from here on the job runs for every other call. This copy must go before the
    // reap takes the lock anew, or the two would wait for each other.
    ::close(startLockFd);
    const pid_t pid = spawned.pid;
    const std::optional<qint64> start = ProcessIdentity::startTime(pid);
    writeAll(reportFd, "pid " + QByteArray::number(pid));
    ::close(reportFd);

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

QString JobStarter::startLockPath(const QString &stateFolder)
{
    return stateFolder + QStringLiteral("/start.lock");
}

JobStarter::Started JobStarter::start(const LaunchdService &service, const QString &stateFolder, qint64 stateLimit,
                                      const QString &launchctlPath, QDeadlineTimer deadline, const FileLock &startLock)
{
    if (!startLock.held())
        return Started{std::nullopt, {}, QStringLiteral("The start lock is not held.")};
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return Started{std::nullopt, {}, qt_error_string(errno)};
    const pid_t supervisor = ::fork();
    if (supervisor < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return Started{std::nullopt, {}, qt_error_string(error)};
    }
    if (supervisor == 0) {
        ::close(report[0]);
        supervise(service, stateFolder, stateLimit, launchctlPath, deadline, report[1], startLock.descriptor());
    }
    ::close(report[1]);
    QByteArray answer;
    char buffer[256];
    while (true) {
        const ssize_t count = ::read(report[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        answer.append(buffer, count);
    }
    ::close(report[0]);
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
