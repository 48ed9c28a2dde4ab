#include "platform/launchctl/ProcessIdentity.h"

#include "tasks/Files.h"
#include "text/Text.h"

#include <QByteArrayList>
#include <QDir>

#include <cerrno>
#include <csignal>

#include <limits>
#include <sys/types.h>
#include <unistd.h>

// A process's files here are a line or two; the limit only keeps a strange /proc from costing much.
constexpr qint64 procFileLimit = 4096;

namespace {

// The fields of a /proc stat file from the third (the state) on; nothing when it cannot be read.
std::optional<QByteArrayList> statFieldsAt(const QString &path)
{
    const Files::BoundedRead read = Files::readRegularFile(path, procFileLimit);
    if (read.status != Files::BoundedRead::Status::Read)
        return std::nullopt;
    // The second field is the program's name in parentheses and may itself hold ") ": the fields
    // after it are counted from the last parenthesis.
    const qsizetype nameEnd = read.data.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    return read.data.mid(nameEnd + 1).simplified().split(' ');
}

QString procFolder(qint64 pid)
{
    return QStringLiteral("/proc/") + QString::number(pid);
}

// The fields of /proc/<pid>/stat from the third (the process's state) on; nothing when no such
// process exists or its entry cannot be read.
std::optional<QByteArrayList> statFields(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return statFieldsAt(procFolder(pid) + QStringLiteral("/stat"));
}

constexpr qsizetype stateField = 3 - 3;

bool hasEnded(const QByteArray &state)
{
    return state == "Z" || state == "X";
}

// Whether a thread of process `pid` has not ended. A program whose first thread ends on its own
// (pthread_exit in main) reads as a zombie in the process's stat until its last thread ends,
// and runs on in the others meanwhile.
bool anyThreadRuns(qint64 pid)
{
    const QString tasks = procFolder(pid) + QStringLiteral("/task");
    for (const QString &thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::optional<QByteArrayList> fields = statFieldsAt(tasks + u'/' + thread + QStringLiteral("/stat"));
        if (fields && !fields->isEmpty() && !hasEnded(fields->at(stateField)))
            return true;
    }
    return false;
}

enum class Membership { None, Running, Ended };

// Whether process `pid` belongs to `group`, and then whether it has ended (a zombie, waiting for
// its parent to reap it) or runs in any of its threads.
Membership membership(qint64 pid, qint64 group)
{
    constexpr qsizetype groupField = 5 - 3;
    const std::optional<QByteArrayList> fields = statFields(pid);
    if (!fields || fields->size() <= groupField || fields->at(groupField) != QByteArray::number(group))
        return Membership::None;
    if (!hasEnded(fields->at(stateField)))
        return Membership::Running;
    return anyThreadRuns(pid) ? Membership::Running : Membership::Ended;
}

// How many processes and threads the system has made since it started ("processes" in
// /proc/stat); nothing when it does not tell. Its many counters make the file longer than the
// others here on a machine with many processors.
std::optional<qint64> processesMadeSoFar()
{
    const Files::BoundedRead read = Files::readRegularFile(QStringLiteral("/proc/stat"), 1024 * 1024);
    if (read.status != Files::BoundedRead::Status::Read)
        return std::nullopt;
    for (const QByteArray &line : read.data.split('\n')) {
        if (line.startsWith("processes "))
            return Text::parseDecimal(QString::fromLatin1(line.mid(10).trimmed()));
    }
    return std::nullopt;
}

// One look through /proc for the members of `group`: Running as soon as one runs, else Ended
// when only ended ones were seen, else None.
Membership lookForMembers(qint64 group)
{
    bool seen = false;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::optional<qint64> pid = Text::parseDecimal(name);
        const Membership member = pid ? membership(*pid, group) : Membership::None;
        if (member == Membership::Running)
            return Membership::Running;
        seen = seen || member == Membership::Ended;
    }
    return seen ? Membership::Ended : Membership::None;
}

} // namespace

std::optional<qint64> ProcessIdentity::startTime(qint64 pid)
{
    const std::optional<QByteArrayList> fields = statFields(pid);
    constexpr qsizetype startField = 22 - 3;
    if (!fields || fields->size() <= startField)
        return std::nullopt;
    return Text::parseDecimal(QString::fromLatin1(fields->at(startField)));
}

bool ProcessIdentity::groupRuns(qint64 group)
{
    if (group <= 1 || group > std::numeric_limits<pid_t>::max())
        return false;
    // No process is left in the group, ended or not: kill tells that at once and for sure, and
    // while any is left the group's id is taken by no other process.
    if (::kill(-pid_t(group), 0) != 0 && errno == ESRCH)
        return false;
    // kill also finds members that have ended and wait for their parent to reap them: the group
    // runs only while one has not ended. Its leader still running tells that at once.
    if (membership(group, group) == Membership::Running)
        return true;
    // A look lists /proc first and then reads each process: a member that forks and ends in
    // between is missed, its new pid having come after the listing. A look while the system made
    // no process at all has seen every member there was.
    const std::optional<qint64> madeBefore = processesMadeSoFar();
    const Membership seen = lookForMembers(group);
    // With no member to be seen (a /proc that hides them), kill's word stands.
    if (seen != Membership::Ended)
        return true;
    if (madeBefore && processesMadeSoFar() == madeBefore)
        return false;
    // Otherwise the group is held still for a second look: a member with SIGSTOP pending can no
    // longer fork, so the look sees every member that runs. What was seen was all ended, so what
    // this stops is only such a member, and it goes on at once.
    if (::kill(-pid_t(group), SIGSTOP) != 0)
        return errno != ESRCH;
    const Membership held = lookForMembers(group);
    ::kill(-pid_t(group), SIGCONT);
    return held != Membership::Ended;
}

QString ProcessIdentity::bootId()
{
    // One boot lasts longer than any process of ours.
    static const QString id = [] {
        const Files::BoundedRead read
            = Files::readRegularFile(QStringLiteral("/proc/sys/kernel/random/boot_id"), procFileLimit);
        return read.status == Files::BoundedRead::Status::Read ? QString::fromLatin1(read.data.trimmed()) : QString();
    }();
    return id;
}

ProcessIdentity::Caller ProcessIdentity::thisCaller()
{
    const pid_t parent = ::getppid();
    return Caller{::getpid(), ::getpgrp(), parent, ::getpgid(parent)};
}

bool ProcessIdentity::couldBeJob(qint64 pid, std::optional<qint64> group, const Caller &caller)
{
    return pid > 1 && group == pid && pid != caller.process && pid != caller.group && pid != caller.parent
        && pid != caller.parentGroup;
}

bool ProcessIdentity::couldBeJob(qint64 pid)
{
    if (pid <= 1 || pid > std::numeric_limits<pid_t>::max())
        return false;
    const pid_t group = ::getpgid(pid_t(pid));
    return couldBeJob(pid, group < 0 ? std::nullopt : std::optional<qint64>(group), thisCaller());
}
