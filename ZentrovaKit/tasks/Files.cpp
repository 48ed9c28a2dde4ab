#include "tasks/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
    using Status = BoundedRead::Status;
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that opening a pipe nobody writes to returns at once and is then refused.
    const Descriptor file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return {errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::Failed, {}};

    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return {Status::Failed, {}};
    if (!S_ISREG(info.st_mode))
        return {Status::NotRegular, {}};
    if (info.st_size > limit)
        return {Status::TooBig, {}};
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return {Status::Failed, {}};

    // One byte beyond the limit tells a file that grew since fstat from one that fits exactly.
    QByteArray data(qsizetype(limit) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < data.size()) {
        const ssize_t count = ::read(file.get(), data.data() + total, size_t(data.size() - total));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return {Status::Failed, {}};
        }
        if (count == 0)
            break;
        total += count;
    }
    if (total > limit)
        return {Status::TooBig, {}};
    data.truncate(total);
    return {Status::Read, data};
}

std::optional<QString> Files::writeAtomically(const QString &path, const QByteArray &data)
{
    // Unbuffered: a buffered QSaveFile commits a file that a write error (a full disk, a size
    // limit) cut short, and reports success.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    const qint64 written = file.write(data);
    if (written != data.size()) {
        const QString reason = written < 0 ? file.errorString() : QStringLiteral("Only part of it could be written.");
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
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
    // Linux cannot rename a folder over a non-empty one, so the old item steps aside first. The
    // aside name stays short and hidden whatever the destination is called.
    const QString aside = QFileInfo(destination).absolutePath() + QStringLiteral("/.")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".replaced");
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
