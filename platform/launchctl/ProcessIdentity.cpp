#include "platform/launchctl/ProcessIdentity.h"

#include "tasks/Files.h"
#include "text/Text.h"

#include <QByteArrayList>

#include <limits>
#include <sys/types.h>
#include <unistd.h>

// Both files are a line or two; the limit only keeps a strange /proc from costing much.
constexpr qint64 procFileLimit = 4096;

std::optional<qint64> ProcessIdentity::startTime(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    const Files::BoundedRead read
        = Files::readRegularFile(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/stat"), procFileLimit);
    if (read.status != Files::BoundedRead::Status::Read)
        return std::nullopt;
    // The second field is the program's name in parentheses and may itself hold ") ": the fields
    // after it are counted from the last parenthesis. Field 22 is the 20th after the name.
    const qsizetype nameEnd = read.data.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QByteArrayList fields = read.data.mid(nameEnd + 1).simplified().split(' ');
    constexpr qsizetype startField = 22 - 3;
    if (fields.size() <= startField)
        return std::nullopt;
    return Text::parseDecimal(QString::fromLatin1(fields[startField]));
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
