#include "platform/launchctl/ProcessIdentity.h"

#include "tasks/Files.h"
#include "text/Text.h"

#include <QByteArrayList>
#include <QDir>
#include <QHash>
#include <QSet>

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

enum class Membership { None, Running, Ended };

// How many listings one question takes at most before what keeps moving counts as running.
constexpr int listingsAtMost = 50;

// Reads the numbered entries of a /proc folder (processes, or a process's threads) with `judge`
// until one runs, or until a listing holds no new entry that `judge` counts: Running, else Ended
// when it counted only ended ones, else None. A listing is made first and each entry read after:
// one that makes a new one and ends in between is missed, the new one having come after the
// listing. One read as ended has left any new entry behind it for the next listing; one gone by
// the time it is read has not, and what it made may be missed. What keeps moving past
// `listingsAtMost` listings counts as running.
template <typename Judge>
Membership lookUntilSettled(const QString &folder, Judge judge)
{
    QSet<qint64> read;
    bool counted = false;
    for (int listing = 0; listing < listingsAtMost; ++listing) {
        bool newOne = false;
        for (const QString &name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const std::optional<qint64> number = Text::parseDecimal(name);
            if (!number || read.contains(*number))
                continue;
            read.insert(*number);
            const Membership judged = judge(*number);
            if (judged == Membership::Running)
                return Membership::Running;
            newOne = newOne || judged == Membership::Ended;
        }
        if (!newOne)
            return counted ? Membership::Ended : Membership::None;
        counted = true;
    }
    return Membership::Running;
}

// Whether a thread of process `pid` has not ended. A program whose first thread ends on its own
// (pthread_exit in main) reads as a zombie in the process's stat until its last thread ends,
// and runs on in the others meanwhile.
bool anyThreadRuns(qint64 pid)
{
    const QString tasks = procFolder(pid) + QStringLiteral("/task");
    return lookUntilSettled(tasks, [&](qint64 thread) {
        const std::optional<QByteArrayList> fields
            = statFieldsAt(tasks + u'/' + QString::number(thread) + QStringLiteral("/stat"));
        if (!fields || fields->isEmpty())
            return Membership::None;
        return hasEnded(fields->at(stateField)) ? Membership::Ended : Membership::Running;
    }) == Membership::Running;
}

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
    // A member that forks and ends over and over is looked for again (see lookUntilSettled).
    const Membership members
        = lookUntilSettled(QStringLiteral("/proc"), [group](qint64 pid) { return membership(pid, group); });
    if (members != Membership::None)
        return members == Membership::Running;
    // No member to be seen: the last one was reaped since kill found it, or /proc hides them, and
    // then kill's word stands. Only a member that runs can make another, and one would have been
    // seen, so kill asked again tells which.
    return ::kill(-pid_t(group), 0) == 0 || errno != ESRCH;
}

QString ProcessIdentity::bootId()
{
    // One boot lasts longer than any process of ours; only what was told is kept, as a read that
    // failed for want of a descriptor may work at the next call. Kept per thread, with no lock
    // that a supervisor forked from another thread could find taken for ever.
    thread_local QHash<QString, QString> told; // by the boot id's file
    QString path = qEnvironmentVariable("PELLIMORE_LAUNCHCTL_BOOT_ID");
    if (path.isEmpty())
        path = QStringLiteral("/proc/sys/kernel/random/boot_id");
    if (const auto found = told.constFind(path); found != told.cend())
        return *found;
    QString id;
    const Files::BoundedRead read = Files::readRegularFile(path, procFileLimit);
    if (read.status == Files::BoundedRead::Status::Read)
        id = QString::fromLatin1(read.data.trimmed());
    if (id.isEmpty()) {
        // The boot time moves only when the clock is set, not while the machine sleeps; the
        // file grows with the number of processors and interrupts.
        constexpr qint64 statLimit = 4 * 1024 * 1024;
        const Files::BoundedRead stat = Files::readRegularFile(QStringLiteral("/proc/stat"), statLimit);
        for (const QByteArray &line : stat.data.split('\n')) {
            if (!line.startsWith("btime "))
                continue;
            if (const auto seconds = Text::parseDecimal(QString::fromLatin1(line.mid(6).trimmed())))
                id = QStringLiteral("btime ") + QString::number(*seconds);
            break;
        }
    }
    if (!id.isEmpty())
        told.insert(path, id);
    return id;
}

bool ProcessIdentity::couldBeJob(qint64 pid, std::optional<qint64> group)
{
    return pid > 1 && group == pid;
}

bool ProcessIdentity::couldBeJob(qint64 pid)
{
    if (pid <= 1 || pid > std::numeric_limits<pid_t>::max())
        return false;
    const pid_t group = ::getpgid(pid_t(pid));
    return couldBeJob(pid, group < 0 ? std::nullopt : std::optional<qint64>(group));
}
