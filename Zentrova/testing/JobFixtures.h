#pragma once
/// Small launchd fixtures for the application's tests: job plists, entries as a catalog scan gives
/// them, run records as the run wrapper writes them.
///
/// Example:
///     const JobEntry entry = JobFixtures::entry(u"local.backup"_s, u"<key>RunAtLoad</key><true/>"_s);
///     TestFiles::write(history + u"/local.backup/1.run"_s, JobFixtures::runRecord({.start = 1714986000}));

#include "launchd/JobEntry.h"
#include "launchd/JobSource.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct TaskDefinition;

namespace JobFixtures {

/// The task's plist as the program writes it, so that a difference between tasks shows as text.
QString taskPlist(const TaskDefinition &task);


/// An XML plist with the label and `keys`, XML of further keys and values put inside the root
/// dictionary as written.
QByteArray plist(const QString &label, const QString &keys = {});

/// The user's LaunchAgents folder of `home` as the catalog sees it.
JobSource userAgents(const QString &home);
/// A folder of the given place, agents or daemons.
JobSource folder(const QString &path, JobSource::Place place, bool daemon);

/// The entry of a readable plist with `label` and `keys` in `source` (the user's agents of
/// "/home/me" when not given), at "<folder>/<label>.plist", with the given ownership.
JobEntry entry(const QString &label, const QString &keys = {}, Ownership ownership = Ownership::Mine,
               const std::optional<JobSource> &source = std::nullopt);
/// The entry of a plist that cannot be read, as the catalog lists it.
JobEntry brokenEntry(const QString &label, const std::optional<JobSource> &source = std::nullopt);

/// The fields of a run record; absent ones are not written.
struct Run {
    qint64 start = 0;
    std::optional<qint64> end;
    std::optional<qint64> exit;
    std::optional<QString> skipped;
    QString output;
};
/// A run record's text as the run wrapper writes it.
QByteArray runRecord(const Run &run);

} // namespace JobFixtures
