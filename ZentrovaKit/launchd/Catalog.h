#pragma once
/// Finds every launchd job plist in the given folders and reads it into a `JobEntry`.
///
/// Example:
///     const QList<JobEntry> jobs = Catalog::scan(JobSource::standard(QDir::homePath()), {u"com.me."_s});

#include "launchd/JobEntry.h"
#include "launchd/JobSource.h"

#include <QList>
#include <QLocale>
#include <QStringList>

class QThreadPool;

namespace Catalog {

/// Lists each folder (one level) in the order given and reads every name that ends with ".plist"
/// (case-sensitive) and does not begin with ".": sub-folders and links are not told apart from
/// files. A folder that cannot be listed gives nothing; a file that cannot be read or parsed still
/// gives an entry, labelled by its file name, with `parseError` set. Only regular files (links
/// followed) of at most `LaunchJob::fileSizeLimit` bytes are read, without ever waiting on one:
/// a pipe, a device or a larger file is listed with its reason. The result is sorted by label the
/// way the file browser sorts names in `locale` (case-insensitive, numbers by value, so "job2"
/// before "job10"); entries with equal labels keep folder order, then listing order. The C locale
/// has no such order, so it sorts as English does. Never fails.
///
/// The files are read and parsed in parallel on `pool` (the global pool when none is given); the
/// call returns when all are done, also when made from a thread of that pool.
QList<JobEntry> scan(const QList<JobSource> &sources, const QStringList &prefixes, const QLocale &locale = QLocale(),
                     QThreadPool *pool = nullptr);

} // namespace Catalog
