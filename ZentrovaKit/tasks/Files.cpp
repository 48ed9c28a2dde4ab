#include "tasks/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out of the read.
class Descriptor final {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString lastComponent(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString reasonText(int error)
{
    return qt_error_string(error);
}

// A new name in the folder of `path` for an item on its way in or out. It stays short and hidden
// whatever `path` is called.
QString hiddenNameBeside(const QString &path, const QString &suffix)
{
    return QFileInfo(path).absolutePath() + QStringLiteral("/.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + suffix;
}

// Whether `name` is one that hiddenNameBeside gives with `suffix`.
bool isHiddenNameWith(const QString &name, const QString &suffix)
{
    if (!name.startsWith(QLatin1Char('.')) || !name.endsWith(suffix))
        return false;
    const QString id = name.sliced(1, name.size() - 1 - suffix.size());
    const QUuid uuid = QUuid::fromString(id);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces).toUpper() == id;
}

const QString savingSuffix = QStringLiteral(".saving");

// A rename that fails rather than replace what is at `to`. Volumes whose driver cannot promise
// that fall back to a check just before a plain rename.
int renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (Files::itemExists(to))
        return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

} // namespace

Files::BoundedRead Files::readRegularFile(const QString &path, qint64 limit)
{
    return readRegularNativeFile(QFile::encodeName(path), limit);
}

Files::BoundedRead Files::readRegularNativeFile(const QByteArray &native, qint64 limit)
{
    using Status = BoundedRead::Status;
    // Non-blocking, so that opening a pipe nobody writes to returns at once and is then refused.
    // Reads of regular files do not heed the flag, so it stays set.
    const Descriptor file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        const int error = errno;
        return {error == ENOENT || error == ENOTDIR ? Status::Missing : Status::Failed, {}, reasonText(error), {}};
    }

    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return {Status::Failed, {}, reasonText(errno), {}};
    const std::optional<QDateTime> modified = QDateTime::fromMSecsSinceEpoch(
        qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000, QTimeZone::utc());
    if (!S_ISREG(info.st_mode)) {
        const QString reason = S_ISDIR(info.st_mode) ? reasonText(EISDIR) : QStringLiteral("Not a regular file");
        return {Status::NotRegular, {}, reason, modified};
    }
    if (info.st_size > limit)
        return {Status::TooBig, {}, {}, modified};

    // One byte beyond the size tells, in the same read, that the end was reached; a file that grew
    // since fstat fills the buffer and is read on, up to one byte beyond the limit.
    QByteArray data(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    for (;;) {
        if (total == data.size()) {
            if (total > limit)
                break;
            data.resize(qsizetype(std::min<qint64>(limit + 1, std::max<qint64>(2 * total, 4096))));
        }
        const ssize_t count = ::read(file.get(), data.data() + total, size_t(data.size() - total));
        if (count < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            // Some network file systems do heed the flag: wait for the bytes after all.
            const int flags = error == EAGAIN ? ::fcntl(file.get(), F_GETFL) : -1;
            if (flags >= 0 && ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) == 0)
                continue;
            return {Status::Failed, {}, reasonText(error), modified};
        }
        if (count == 0)
            break;
        total += count;
        // A short read that ends exactly at the size fstat gave is the end of the file.
        if (total == info.st_size && total < data.size())
            break;
    }
    if (total > limit)
        return {Status::TooBig, {}, {}, modified};
    data.truncate(total);
    return {Status::Read, std::move(data), {}, modified};
}

namespace {

// Refuses a folder at `path`, which no file can be renamed over; whether a regular file is there.
std::variant<bool, QString> fileThere(const QByteArray &native, struct stat &existing)
{
    if (::lstat(native.constData(), &existing) != 0)
        return false;
    if (S_ISDIR(existing.st_mode))
        return reasonText(EISDIR);
    return bool(S_ISREG(existing.st_mode));
}

// The mode bits that `permissions` name.
mode_t modeOf(QFileDevice::Permissions permissions)
{
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH},
    };
    mode_t mode = 0;
    for (const auto &[permission, bit] : bits)
        mode |= permissions.testFlag(permission) ? bit : 0;
    return mode;
}

// Makes a new file at `native` (a link or file already there is refused) with `mode`, less the
// umask, and writes all of `data` into it: its descriptor, or why not, with nothing left behind.
// Written by hand, with no buffer, so that a full disk or a size limit is seen here and named,
// not lost in a later flush or a short count.
std::variant<int, QString> writeNewFile(const QByteArray &native, mode_t mode, const QByteArray &data)
{
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return reasonText(errno);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t count = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            const QString reason = count < 0 ? reasonText(errno) : QStringLiteral("Only part of it could be written.");
            ::close(fd);
            ::unlink(native.constData());
            return reason;
        }
        done += count;
    }
    return fd;
}

} // namespace

std::optional<QString> Files::writeAtomically(const QString &path, const QByteArray &data,
                                              std::optional<QFileDevice::Permissions> newFileMode)
{
    // Not QSaveFile: it writes through a link at `path` and renames over what the link points to
    // (as root, a link to /dev/null had the device node replaced). The new file is made beside
    // the path and renamed over the path itself, so a link there is replaced, never followed.
    const QByteArray native = QFile::encodeName(path);
    struct stat existing {};
    const std::variant<bool, QString> there = fileThere(native, existing);
    if (const QString *refused = std::get_if<QString>(&there))
        return *refused;
    const bool keepsMode = std::get<bool>(there);

    // Replacing a file, the new one is the owner's alone until it is given the old one's mode;
    // otherwise it gets the mode asked for a new file, or the usual one.
    const mode_t mode = keepsMode ? S_IRUSR | S_IWUSR
        : newFileMode             ? modeOf(*newFileMode)
                                  : S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    const QByteArray temporary = QFile::encodeName(hiddenNameBeside(path, savingSuffix));
    const std::variant<int, QString> written = writeNewFile(temporary, mode, data);
    if (const QString *failure = std::get_if<QString>(&written))
        return *failure;
    std::optional<Descriptor> file(std::in_place, std::get<int>(written));
    const auto abandon = [&](int error) {
        file.reset();
        ::unlink(temporary.constData());
        return std::optional<QString>(reasonText(error));
    };
    if (keepsMode && ::fchmod(file->get(), existing.st_mode & 07777) != 0)
        return abandon(errno);
    if (::fdatasync(file->get()) != 0)
        return abandon(errno);
    file.reset();
    if (::rename(temporary.constData(), native.constData()) != 0)
        return abandon(errno);
    return std::nullopt;
}

std::optional<QString> Files::checkWritable(const QString &path, const QByteArray &data)
{
    struct stat existing {};
    const std::variant<bool, QString> there = fileThere(QFile::encodeName(path), existing);
    if (const QString *refused = std::get_if<QString>(&there))
        return *refused;
    // Named as a save's own file, so that one left by a call killed meanwhile is cleaned up as a
    // save's is. Not synced: the disk claims the space as the bytes are written.
    const QByteArray temporary = QFile::encodeName(hiddenNameBeside(path, savingSuffix));
    const std::variant<int, QString> written = writeNewFile(temporary, S_IRUSR | S_IWUSR, data);
    if (const QString *failure = std::get_if<QString>(&written))
        return *failure;
    ::close(std::get<int>(written));
    ::unlink(temporary.constData());
    return std::nullopt;
}

void Files::removeUnfinishedWrites(const QString &folder)
{
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo &entry : QDir(folder).entryInfoList({QStringLiteral(".*") + savingSuffix}, everything)) {
        if ((entry.isSymLink() || !entry.isDir()) && isHiddenNameWith(entry.fileName(), savingSuffix))
            (void)removeItem(entry.filePath());
    }
}

bool Files::itemExists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

std::optional<QString> Files::removeItem(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    const QString failed = QStringLiteral("“") + lastComponent(path) + QStringLiteral("” couldn't be removed");
    if (::lstat(native.constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return std::nullopt;
        return failed + QStringLiteral(": ") + reasonText(error) + QLatin1Char('.');
    }
    if (S_ISDIR(info.st_mode)) {
        // Links inside are removed as links; what they point to is left alone.
        if (QDir(path).removeRecursively())
            return std::nullopt;
        return failed + QLatin1Char('.');
    }
    if (::unlink(native.constData()) == 0)
        return std::nullopt;
    const int error = errno;
    return failed + QStringLiteral(": ") + reasonText(error) + QLatin1Char('.');
}

std::optional<QString> Files::moveItem(const QString &from, const QString &to)
{
    const int error = renameNoReplace(from, to);
    if (error == 0)
        return std::nullopt;
    return QStringLiteral("“") + lastComponent(from) + QStringLiteral("” couldn't be moved to “") + lastComponent(to)
        + QStringLiteral("”: ") + reasonText(error) + QLatin1Char('.');
}

std::optional<QString> Files::replaceItem(const QString &destination, const QString &replacement)
{
    if (!itemExists(destination))
        return moveItem(replacement, destination);

    const QString failed = QStringLiteral("“") + lastComponent(destination) + QStringLiteral("” couldn't be replaced: ");
    // Linux cannot rename a folder over a non-empty one, so the old item steps aside first.
    const QString aside = hiddenNameBeside(destination, QStringLiteral(".replaced"));
    if (const int error = renameNoReplace(destination, aside))
        return failed + reasonText(error) + QLatin1Char('.');

    if (const int error = renameNoReplace(replacement, destination)) {
        if (renameNoReplace(aside, destination) != 0)
            return failed + reasonText(error) + QStringLiteral("; the old one is kept as “")
                + lastComponent(aside) + QStringLiteral("”.");
        return failed + reasonText(error) + QLatin1Char('.');
    }

    // The new item is in place; an old one that cannot be removed completely is only clutter.
    (void)removeItem(aside);
    return std::nullopt;
}

std::variant<int, QString> Files::openLockFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const QString failed = QStringLiteral("“") + lastComponent(path) + QStringLiteral("” couldn't be opened: ");
    // A holder only ever holds a regular file, and a regular file at the path is never removed, so
    // every claimant that opens one opens the one that the holder holds. Anything else is removed
    // only under a lock on the folder and after a fresh look: two claimants that both found the
    // same pipe would otherwise both remove "it" by name, the second removing the file the first
    // had just made and locked, and each would go on holding a lock of its own.
    int folder = -1;
    bool replacing = false; // this claimant holds the folder's lock
    const auto unlockFolder = qScopeGuard([&folder] {
        if (folder >= 0)
            ::close(folder);
    });
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    std::chrono::milliseconds pause(1);
    int removed = 0;
    for (;;) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            struct stat info {};
            if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
                return fd;
            ::close(fd); // a pipe, opened without waiting for a writer
        } else if (const int error = errno; error != ELOOP && error != ENXIO && error != EISDIR) {
            // ELOOP is a link, ENXIO a socket, EISDIR a folder: those are replaced.
            return failed + reasonText(error) + QLatin1Char('.');
        }

        if (replacing) {
            // Whoever holds the folder's lock is the only one that removes anything at the path,
            // and a new file is only ever made where nothing is, so what this look found stays
            // there until it is removed here.
            if (removed == 3)
                return failed + QStringLiteral("it keeps being replaced.");
            if (const std::optional<QString> failure = removeItem(path))
                return *failure;
            ++removed;
            continue;
        }
        if (folder < 0) {
            folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                            O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
            if (folder < 0)
                return failed + reasonText(errno) + QLatin1Char('.');
        }
        if (::flock(folder, LOCK_EX | LOCK_NB) == 0) {
            replacing = true; // and a fresh look
            continue;
        }
        if (const int error = errno; error != EINTR && error != EWOULDBLOCK)
            return failed + reasonText(error) + QLatin1Char('.');
        // Another claimant is replacing it: its file is looked for again shortly, rather than only
        // once that claimant lets go of the folder.
        if (deadline.hasExpired())
            return failed + QStringLiteral("its folder stayed locked by another process.");
        QThread::msleep(std::min<qint64>(pause.count(), std::max<qint64>(deadline.remainingTime(), 1)));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

int Files::lockBefore(int descriptor, int operation, const QDeadlineTimer &deadline)
{
    // Holders keep their locks briefly, so the pauses start short and stay short.
    std::chrono::milliseconds pause(1);
    while (::flock(descriptor, operation | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK || deadline.hasExpired())
            return error;
        const qint64 left = deadline.remainingTime(); // -1 for a deadline that never comes
        QThread::msleep(left < 0 ? pause.count() : qMin<qint64>(pause.count(), left));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    return 0;
}
