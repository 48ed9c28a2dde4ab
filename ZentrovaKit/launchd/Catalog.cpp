#include "launchd/Catalog.h"

#include "launchd/Ownership.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString plistSuffix = QStringLiteral(".plist");

QString unreadable(const QString &reason)
{
    return QStringLiteral("It isn't a readable property list: ") + reason;
}

// The file's own modification time: a symbolic link's, not its target's.
std::optional<QDateTime> modificationTime(const QByteArray &nativePath)
{
    struct stat info;
    if (::lstat(nativePath.constData(), &info) != 0)
        return std::nullopt;
    const qint64 msecs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// The whole file, or the reason it cannot be read. Only regular files are read: opening a named
// pipe would wait for a writer for ever, and a device such as /dev/zero never ends.
std::variant<QByteArray, QString> readWhole(const QByteArray &nativePath)
{
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return qt_error_string(errno);
    struct stat info;
    if (::fstat(descriptor, &info) != 0) {
        const int error = errno;
        ::close(descriptor);
        return qt_error_string(error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return S_ISDIR(info.st_mode) ? qt_error_string(EISDIR) : QStringLiteral("Not a regular file");
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return file.errorString();
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return bytes;
}

JobEntry entryFor(const JobSource &source, const QString &folderWithSlash, const QString &name, const QStringList &prefixes)
{
    JobEntry entry;
    entry.path = folderWithSlash + name;
    entry.source = source;
    const QByteArray nativePath = QFile::encodeName(entry.path);
    entry.modified = modificationTime(nativePath);
    entry.label = name.chopped(plistSuffix.size());

    const std::variant<QByteArray, QString> read = readWhole(nativePath);
    if (const QString *reason = std::get_if<QString>(&read)) {
        entry.parseError = unreadable(*reason);
    } else {
        auto parsed = LaunchJob::parse(std::get<QByteArray>(read));
        if (auto *job = std::get_if<LaunchJob>(&parsed)) {
            entry.label = job->label;
            entry.job = std::move(*job);
        } else {
            entry.parseError = std::get<LaunchJob::ParseError>(parsed).text();
        }
    }
    entry.ownership = Ownership::of(source, entry.label, entry.job, prefixes);
    return entry;
}

void sortByLabel(QList<JobEntry> &entries, const QLocale &locale)
{
    // The C locale has no collation, so numbers would sort as text ("job10" before "job2").
    QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One key per label, then cheap key comparisons, rather than a full collation per comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const JobEntry &entry : entries)
        keys.push_back(collator.sortKey(entry.label));
    std::vector<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
    QList<JobEntry> sorted;
    sorted.reserve(entries.size());
    for (const qsizetype index : order)
        sorted.append(std::move(entries[index]));
    entries = std::move(sorted);
}

} // namespace

QList<JobEntry> Catalog::scan(const QList<JobSource> &sources, const QStringList &prefixes, const QLocale &locale)
{
    QList<JobEntry> entries;
    for (const JobSource &source : sources) {
        const QString folder = source.url.toLocalFile();
        if (folder.isEmpty())
            continue;
        // System entries too: without them a broken link would be left out, and it must be listed.
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        const QString folderWithSlash = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        for (const QString &name : names) {
            if (!name.endsWith(plistSuffix) || name.startsWith(QLatin1Char('.')))
                continue;
            entries.append(entryFor(source, folderWithSlash, name, prefixes));
        }
    }
    sortByLabel(entries, locale);
    return entries;
}
