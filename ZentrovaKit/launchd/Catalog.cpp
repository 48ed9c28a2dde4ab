#include "launchd/Catalog.h"

#include "launchd/Ownership.h"
#include "tasks/Files.h"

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

// One name a folder listing gave that is to be read.
struct Candidate
{
    const JobSource *source = nullptr;
    QString path;        // the folder's path text and the decoded name: what the entry shows
    QByteArray native;   // the bytes to open, exactly as the folder listed them
    QString fallbackLabel;
    bool mayBeLink = false;
};

// The names of one folder that end in ".plist" (case matters) and do not begin with ".", in the
// listing's order. A folder that cannot be listed gives nothing. The listing's own file type
// spares a stat of every file: only a link, or an entry of unknown type, needs one of its own.
void listFolder(const JobSource &source, QList<Candidate> &candidates)
{
    const QString folder = source.url.toLocalFile();
    if (folder.isEmpty())
        return;
    const QString folderWithSlash = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QByteArray nativeFolder = QFile::encodeName(folderWithSlash);
    DIR *directory = ::opendir(nativeFolder.constData());
    if (!directory)
        return;
    constexpr QByteArrayView suffix(".plist");
    while (const dirent *item = ::readdir(directory)) {
        const QByteArrayView name(item->d_name);
        if (name.startsWith('.') || !name.endsWith(suffix))
            continue;
        Candidate candidate;
        candidate.source = &source;
        const QByteArray bytes = name.toByteArray();
        const QString decoded = QFile::decodeName(bytes);
        candidate.path = folderWithSlash + decoded;
        candidate.native = nativeFolder + bytes;
        candidate.fallbackLabel = decoded.chopped(plistSuffix.size());
        candidate.mayBeLink = item->d_type == DT_LNK || item->d_type == DT_UNKNOWN;
        candidates.append(std::move(candidate));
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

JobEntry entryFor(const Candidate &candidate, const QStringList &prefixes)
{
    JobEntry entry;
    entry.path = candidate.path;
    entry.source = *candidate.source;
    entry.label = candidate.fallbackLabel;

    // Any file at all may sit in a launchd folder: it is read only when it is a regular file of a
    // sensible size, and never waited on.
    const Files::BoundedRead read = Files::readRegularNativeFile(candidate.native, LaunchJob::fileSizeLimit);
    // What was opened is the entry itself unless it may be a link, or nothing could be opened.
    entry.modified = candidate.mayBeLink || !read.modified ? ownModificationTime(candidate.native) : read.modified;

    auto parsed = LaunchJob::parse(read);
    if (auto *job = std::get_if<LaunchJob>(&parsed)) {
        entry.label = job->label;
        entry.job = std::move(*job);
    } else {
        entry.parseError = std::get<LaunchJob::ParseError>(parsed).text();
    }
    entry.ownership = Ownership::of(*candidate.source, entry.label, entry.job, prefixes);
    return entry;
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
    permute(entries, std::move(order));
}

} // namespace

QList<JobEntry> Catalog::scan(const QList<JobSource> &sources, const QStringList &prefixes, const QLocale &locale,
                              QThreadPool *pool)
{
    QList<Candidate> candidates;
    for (const JobSource &source : sources)
        listFolder(source, candidates);
    // Reading and parsing dominate and each file stands alone; the results keep the list's order.
    QList<JobEntry> entries = QtConcurrent::blockingMapped<QList<JobEntry>>(
        pool ? pool : QThreadPool::globalInstance(), candidates,
        [&prefixes](const Candidate &candidate) { return entryFor(candidate, prefixes); });
    sortByLabel(entries, locale);
    return entries;
}
