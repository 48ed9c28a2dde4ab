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

// Both files are a line or two; the limit only keeps a strange /proc from costing much.
constexpr qint64 procFileLimit = 4096;

namespace {

// The fields of /proc/<pid>/stat from the third (the process's state) on; nothing when no such
// process exists or its entry cannot be read.
std::optional<QByteArrayList> statFields(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    const Files::BoundedRead read
        = Files::readRegularFile(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/stat"), procFileLimit);
    if (read.status != Files::BoundedRead::Status::Read)
        return std::nullopt;
    // The second field is the program's name in parentheses and may itself hold ") ": the fields
    // after it are counted from the last parenthesis.
    const qsizetype nameEnd = read.data.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    return read.data.mid(nameEnd + 1).simplified().split(' ');
}

enum class Membership { None, Running, Ended };

// Whether process `pid` belongs to `group`, and then whether it has ended (a zombie, waiting for
// its parent to reap it) or not.
Membership membership(qint64 pid, qint64 group)
{
    constexpr qsizetype stateField = 3 - 3;
    constexpr qsizetype groupField = 5 - 3;
    const std::optional<QByteArrayList> fields = statFields(pid);
    if (!fields || fields->size() <= groupField || fields->at(groupField) != QByteArray::number(group))
        return Membership::None;
    const QByteArray &state = fields->at(stateField);
    return state == "Z" || state == "X" ? Membership::Ended : Membership::Running;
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
    if (::kill(-pid_t(group), 0) != 0 && errno == ESRCH)
        return false;
    // kill also finds members that have ended and wait for their parent to reap them: the group
    // runs only while one has not ended. Its leader still running tells that at once.
    if (membership(group, group) == Membership::Running)
        return true;
    bool seen = false;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::optional<qint64> pid = Text::parseDecimal(name);
        const Membership member = pid ? membership(*pid, group) : Membership::None;
        if (member == Membership::Running)
            return true;
        seen = seen || member == Membership::Ended;
    }
    // With no member to be seen (a /proc that hides them), kill's word stands.
    return !seen;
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
