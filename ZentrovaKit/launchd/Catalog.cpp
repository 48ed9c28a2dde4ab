#include "launchd/Catalog.h"

#include "launchd/Ownership.h"
#include "tasks/Files.h"
#include "text/Text.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QFile>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <dirent.h>
#include <numeric>
#include <sys/stat.h>

namespace {

const QString plistSuffix = QStringLiteral(".plist");

// One launchd folder as the scan reads it.
struct Folder
{
    const JobSource *source = nullptr;
    QString pathWithSlash;    // the folder's path text, ending in "/"
    QByteArray nativeWithSlash; // the same in the file system's bytes
};

// One name a folder listing gave that is to be read. Kept small: the listing runs on the
// caller's thread, everything else on the pool.
struct Candidate
{
    qsizetype folder = 0;
    QByteArray name; // exactly as the folder listed it
    bool mayBeLink = false;
};

// The names of one folder that end in ".plist" (case matters) and do not begin with ".", in the
// listing's order. A folder that cannot be listed gives nothing. The listing's own file type
// spares a stat of every file: only a link, or an entry of unknown type, needs one of its own.
void listFolder(const Folder &folder, qsizetype index, QList<Candidate> &candidates)
{
    DIR *directory = ::opendir(folder.nativeWithSlash.constData());
    if (!directory)
        return;
    constexpr QByteArrayView suffix(".plist");
    while (const dirent *item = ::readdir(directory)) {
        const QByteArrayView name(item->d_name);
        if (name.startsWith('.') || !name.endsWith(suffix))
            continue;
        candidates.append(Candidate{index, name.toByteArray(), item->d_type == DT_LNK || item->d_type == DT_UNKNOWN});
    }
    ::closedir(directory);
}

// The directory entry's own modification time: for a symbolic link the link's, not its target's.
std::optional<QDateTime> ownModificationTime(const QByteArray &native)
{
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000,
                                          QTimeZone::utc());
}

JobEntry entryFor(const Folder &folder, const Candidate &candidate, const QStringList &prefixes)
{
    JobEntry entry;
    const QString name = QFile::decodeName(candidate.name);
    entry.path = folder.pathWithSlash + name;
    entry.source = *folder.source;
    entry.label = name.chopped(plistSuffix.size());
    const QByteArray native = folder.nativeWithSlash + candidate.name;

    // Any file at all may sit in a launchd folder: it is read only when it is a regular file of a
    // sensible size, and never waited on.
    const Files::BoundedRead read = Files::readRegularNativeFile(native, LaunchJob::fileSizeLimit);
    // What was opened is the entry itself unless it may be a link, or nothing could be opened.
    entry.modified = candidate.mayBeLink || !read.modified ? ownModificationTime(native) : read.modified;

    auto parsed = LaunchJob::parse(read);
    if (auto *job = std::get_if<LaunchJob>(&parsed)) {
        entry.label = job->label;
        entry.job = std::move(*job);
    } else {
        entry.parseError = std::get<LaunchJob::ParseError>(parsed).text();
    }
    entry.ownership = Ownership::of(*folder.source, entry.label, entry.job, prefixes);
    return entry;
}

// The file browser's natural order in `locale`. One collator per thread, kept for the next scan:
// a collator is not to be shared between threads.
const QCollator &collatorFor(const QLocale &locale)
{
    thread_local std::optional<QCollator> collator;
    thread_local QLocale madeFor;
    if (!collator || madeFor != locale) {
        collator = Text::naturalCollator(locale);
        madeFor = locale;
    }
    return *collator;
}

// Puts entries[order[i]] at position i, moving each entry once along the permutation's cycles.
void permute(QList<JobEntry> &entries, std::vector<qsizetype> order)
{
    for (qsizetype start = 0; start < qsizetype(order.size()); ++start) {
        if (order[start] == start)
            continue;
        JobEntry held = std::move(entries[start]);
        qsizetype at = start;
        while (order[at] != start) {
            const qsizetype from = order[at];
            entries[at] = std::move(entries[from]);
            order[at] = at;
            at = from;
        }
        entries[at] = std::move(held);
        order[at] = at;
    }
}

} // namespace

QList<JobEntry> Catalog::scan(const QList<JobSource> &sources, const QStringList &prefixes, const QLocale &locale,
                              QThreadPool *pool)
{
    QList<Folder> folders;
    QList<Candidate> candidates;
    for (const JobSource &source : sources) {
        const QString path = source.url.toLocalFile();
        if (path.isEmpty())
            continue;
        Folder folder;
        folder.source = &source;
        folder.pathWithSlash = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
        folder.nativeWithSlash = QFile::encodeName(folder.pathWithSlash);
        listFolder(folder, folders.size(), candidates);
        folders.append(std::move(folder));
    }

    // Reading and parsing dominate and each file stands alone: the pool fills the one list in
    // place, in listing order, with each label's sort key beside it.
    QList<JobEntry> entries(candidates.size());
    std::vector<std::optional<QCollatorSortKey>> keys(size_t(candidates.size()));
    JobEntry *const filled = entries.data();
    const Candidate *const first = candidates.constData();
    QtConcurrent::blockingMap(pool ? pool : QThreadPool::globalInstance(), candidates.cbegin(), candidates.cend(),
                              [&](const Candidate &candidate) {
                                  const qsizetype at = &candidate - first;
                                  filled[at] = entryFor(folders.at(candidate.folder), candidate, prefixes);
                                  keys[size_t(at)] = collatorFor(locale).sortKey(filled[at].label);
                              });

    // Entries whose labels compare equal keep the order they were found in: folder, then listing.
    std::vector<qsizetype> order(size_t(entries.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)]->compare(*keys[size_t(b)]) < 0; });
    permute(entries, std::move(order));
    return entries;
}
