/*
 * Checks how a row is put together from a job entry and a snapshot, and how its texts and sort
 * keys follow from that. The tests of make build an entry, fill only the snapshot tables they need
 * under the entry's label, and compare the row's fields; the last test sets fields on a bare row
 * instead. Because the clock, zone and home folder come in through the context, the expected times
 * and paths can be written as literals.
 */
#include "Zentrova/model/JobRow.h"

#include "launchd/LaunchJob.h"
#include "launchd/PlistBuilder.h"
#include "Zentrova/model/Snapshot.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/TestClock.h"

#include <gmock/gmock.h>

#include <limits>

using namespace Qt::StringLiterals;

using TestClock::kNow;

namespace {

const QString kHome = u"/home/me"_s;
// Must stay below kHome, since objects at namespace scope in one file are initialized in the order
// of their definitions.
const JobRow::Context kContext{kNow, QTimeZone::utc(), kHome};

RunRecord record(const JobFixtures::Run &run)
{
    // Goes through the record's text form, so parsing is exercised too. The run must produce a
    // record that parse accepts, as the result is dereferenced at once.
    return *RunRecord::parse(QString::fromUtf8(JobFixtures::runRecord(run)), u"1.run"_s);
}

// A task of the program's own, read back the way the catalog reads its plist.
JobEntry taskEntry(const TaskDefinition &task)
{
    const QString wrapper = kHome + u"/Library/Application Support/Pellimore/bin/pellimore-run"_s;
    JobEntry entry = JobFixtures::entry(task.label, {}, Ownership::Zentrova);
    // Replaces the fixture's job with the task written out as a plist and parsed again. std::get
    // throws if the parse gives anything but a LaunchJob, which ends the test there.
    entry.job = std::get<LaunchJob>(LaunchJob::parse(PlistBuilder::data(task, wrapper)));
    return entry;
}

} // namespace

// The status rule, first match wins, with the values it is decided from.
TEST(JobRow, statusFromThePlistLaunchdAndTheNewestRun)
{
    // An empty disabledOverride means launchd says nothing, which differs from false, an override
    // that turns the job on.
    struct Case {
        const char *name;
        bool readable;
        const char *keys;
        std::optional<LoadedJob> loaded;
        std::optional<bool> disabledOverride;
        std::optional<JobFixtures::Run> newest;
        RowStatus status;
        bool enabled;
        std::optional<qint64> lastExit;
    };
    const JobFixtures::Run failedRun{1714900000, 1714900010, 1, {}, {}};
    const JobFixtures::Run goodRun{1714900000, 1714900010, 0, {}, {}};
    const JobFixtures::Run runWithoutExit{1714900000, {}, {}, {}, {}};
    // In the loaded column {} means no launchd record, while LoadedJob{} is a record with neither
    // process id nor exit status. The first value of LoadedJob is the process id, so {7, 0} is
    // running and {{}, 1} is a stopped job whose last status was 1.
    const Case cases[] = {
        {"an unreadable plist is broken even while loaded", false, "", LoadedJob{12, 0}, {}, {}, RowStatus::Broken, true, 0},
        {"a process makes it running even when turned off", true, "", LoadedJob{7, 0}, true, {}, RowStatus::Running, false, 0},
        {"turned off by launchctl alone", true, "", LoadedJob{{}, 0}, true, {}, RowStatus::Off, false, 0},
        {"an enabling override beats Disabled in the plist", true, "<key>Disabled</key><true/>", LoadedJob{{}, 0}, false, {},
         RowStatus::Ready, true, 0},
        {"Disabled in the plist without an override", true, "<key>Disabled</key><true/>", {}, {}, {}, RowStatus::Off, false, {}},
        {"an enabling override, not loaded", true, "<key>Disabled</key><true/>", {}, false, {}, RowStatus::NotLoaded, true, {}},
        {"not loaded even though its last run failed", true, "", {}, {}, failedRun, RowStatus::NotLoaded, true, 1},
        {"the run record's exit 0 beats launchd's 1", true, "", LoadedJob{{}, 1}, {}, goodRun, RowStatus::Ready, true, 0},
        {"a record without an exit code falls back to launchd", true, "", LoadedJob{{}, 1}, {}, runWithoutExit,
         RowStatus::Failed, true, 1},
        {"launchd's signal status alone", true, "", LoadedJob{{}, -9}, {}, {}, RowStatus::Failed, true, -9},
        {"loaded and never run", true, "", LoadedJob{}, {}, {}, RowStatus::Ready, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString label = u"local.job"_s;
        const JobEntry entry = c.readable ? JobFixtures::entry(label, QString::fromUtf8(c.keys)) : JobFixtures::brokenEntry(label);
        Snapshot snapshot;
        // An absent value must leave the table without the label, because presence in the table is
        // part of what is tested.
        if (c.loaded)
            snapshot.state.user.insert(label, *c.loaded);
        if (c.disabledOverride)
            snapshot.state.userDisabled.insert(label, *c.disabledOverride);
        if (c.newest)
            snapshot.latest.insert(label, record(*c.newest));

        const JobRow row = JobRow::make(entry, snapshot, kContext);
        EXPECT_EQ(row.status, c.status);
        EXPECT_EQ(row.enabled, c.enabled);
        EXPECT_EQ(row.lastExit, c.lastExit);
        EXPECT_EQ(row.loaded, c.loaded);
        EXPECT_EQ(row.entry, entry);
        EXPECT_EQ(row.id(), entry.path);
    }
}

TEST(JobRow, daemonsAreLookedUpInTheSystemDomain)
{
    const JobSource daemons = JobFixtures::folder(u"/Library/LaunchDaemons"_s, JobSource::Place::Shared, true);
    const JobEntry entry = JobFixtures::entry(u"com.vendor.helper"_s, {}, Ownership::OtherApp, daemons);
    Snapshot snapshot;
    // The user's tables hold a running, turned-off job under the same label. Reading the first
    // would give Running and the second Off, so NotLoaded shows that neither is used.
    snapshot.state.user.insert(entry.label, LoadedJob{99, 0});
    snapshot.state.userDisabled.insert(entry.label, true);
    EXPECT_EQ(JobRow::make(entry, snapshot, kContext).status, RowStatus::NotLoaded);

    // The user's override is still in place, so Ready also shows that it is ignored once the
    // system record exists.
    snapshot.state.system.insert(entry.label, LoadedJob{{}, 0});
    EXPECT_EQ(JobRow::make(entry, snapshot, kContext).status, RowStatus::Ready);
    snapshot.state.systemDisabled.insert(entry.label, true);
    const JobRow off = JobRow::make(entry, snapshot, kContext);
    EXPECT_EQ(off.status, RowStatus::Off);
    EXPECT_FALSE(off.enabled);
}

TEST(JobRow, brokenRowHasNoTaskScheduleOrNextRun)
{
    Snapshot snapshot;
    const JobEntry entry = JobFixtures::brokenEntry(u"local.broken"_s);
    // The job is loaded and not turned off, so only the unreadable plist can be what withholds the
    // next run.
    snapshot.state.user.insert(entry.label, LoadedJob{{}, 0});
    const JobRow row = JobRow::make(entry, snapshot, kContext);
    EXPECT_EQ(row.schedule, u"Can't read the plist"_s);
    EXPECT_EQ(row.name, u"local.broken"_s);
    EXPECT_EQ(row.task, std::nullopt);
    EXPECT_EQ(row.nextRun, std::nullopt);
}

TEST(JobRow, taskRowsShowTheTasksNameAndTrigger)
{
    TaskDefinition task;
    task.label = u"local.pellimore.photos"_s;
    task.name = u"Copy photos"_s;
    task.trigger = Trigger::daily(7, 5);
    task.action = TaskAction::command(u"rsync -a ~/Pictures /Volumes/Backup"_s);
    Snapshot snapshot;
    JobRow row = JobRow::make(taskEntry(task), snapshot, kContext);
    // Stops the test before the optional is dereferenced if the plist was not recognized as a
    // task.
    ASSERT_TRUE(row.task);
    EXPECT_EQ(*row.task, task);
    EXPECT_EQ(row.name, u"Copy photos"_s);
    EXPECT_EQ(row.schedule, u"Every day at 7:05 AM"_s);

    // A task the agent starts has no launchd key for it: its rule in "events.json" says when.
    task.trigger = Trigger::onWake();
    // The rule for another label comes first and names a different event, so taking the first rule
    // instead of the one with the task's label would fail.
    snapshot.rules.rules = {EventRule{u"local.other"_s, AgentEvent::Idle, 5},
                            EventRule{task.label, AgentEvent::Wake, std::nullopt}};
    row = JobRow::make(taskEntry(task), snapshot, kContext);
    ASSERT_TRUE(row.task);
    EXPECT_EQ(row.task->trigger, Trigger::onWake());
    EXPECT_EQ(row.schedule, u"When the Mac wakes"_s);
}

TEST(JobRow, otherJobsAreDescribedByTheirLaunchdKeys)
{
    const JobSource daemons = JobFixtures::folder(u"/Library/LaunchDaemons"_s, JobSource::Place::Shared, true);
    struct Case {
        const char *keys;
        std::optional<JobSource> source;
        const char *schedule;
    };
    // RunAtLoad appears twice with different folders: the same key reads "At login" for an agent
    // and "At startup" for a daemon.
    const Case cases[] = {
        {"<key>RunAtLoad</key><true/>", std::nullopt, "At login"},
        {"<key>RunAtLoad</key><true/>", daemons, "At startup"},
        {"<key>WatchPaths</key><array><string>/home/me/Downloads</string></array>", std::nullopt,
         "When ~/Downloads changes"},
        {"", std::nullopt, "Only when started by hand or by its app"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.schedule);
        // The empty snapshot has no rule for the label, so the schedule comes from the plist keys
        // alone. The context's home is /home/me, which shortens the watched path to ~/Downloads.
        const JobRow row = JobRow::make(JobFixtures::entry(u"com.vendor.sync"_s, QString::fromUtf8(c.keys),
                                                           Ownership::OtherApp, c.source),
                                        Snapshot(), kContext);
        EXPECT_EQ(row.schedule, QString::fromUtf8(c.schedule));
        EXPECT_EQ(row.name, u"com.vendor.sync"_s);
        EXPECT_EQ(row.task, std::nullopt);
    }
}

// Next run on a pinned clock and zone: only for a loaded job that is on.
TEST(JobRow, nextRunOnlyForLoadedJobsThatAreOn)
{
    // With only hour and minute given, launchd matches every day, so this means 9:30 daily.
    const QString calendar = u"<key>StartCalendarInterval</key><dict><key>Hour</key><integer>9</integer>"
                             "<key>Minute</key><integer>30</integer></dict>"_s;
    const JobEntry entry = JobFixtures::entry(u"local.daily"_s, calendar);
    Snapshot snapshot;
    EXPECT_EQ(JobRow::make(entry, snapshot, kContext).nextRun, std::nullopt);  // not loaded

    snapshot.state.user.insert(entry.label, LoadedJob{});
    // The clock stands at 9:00 UTC, so today's 9:30 is still ahead.
    EXPECT_EQ(JobRow::make(entry, snapshot, kContext).nextRun, QDateTime(QDate(2024, 5, 6), QTime(9, 30), QTimeZone::utc()));
    const JobRow::Context newYork{kNow, QTimeZone("America/New_York"), kHome};  // 5:00 AM there
    // 9:30 in New York, four hours behind UTC in May, is 13:30 UTC.
    EXPECT_EQ(JobRow::make(entry, snapshot, newYork).nextRun, QDateTime(QDate(2024, 5, 6), QTime(13, 30), QTimeZone::utc()));
    // An hour later it is 10:00 and 9:30 has passed, so the next run moves to May 7.
    const JobRow::Context later{kNow.addSecs(3600), QTimeZone::utc(), kHome};
    EXPECT_EQ(JobRow::make(entry, snapshot, later).nextRun, QDateTime(QDate(2024, 5, 7), QTime(9, 30), QTimeZone::utc()));

    // The job stays loaded here, so the override alone removes the next run.
    snapshot.state.userDisabled.insert(entry.label, true);
    EXPECT_EQ(JobRow::make(entry, snapshot, kContext).nextRun, std::nullopt);  // turned off
}

TEST(JobRow, lastRunAndResultText)
{
    struct Case {
        const char *name;
        std::optional<JobFixtures::Run> newest;
        std::optional<LoadedJob> loaded;
        const char *resultText;
    };
    // Where a run has no exit code, the loaded record decides the words: a process id gives
    // "Running now", a status of 1 gives "Failed (exit 1)", and neither gives "Didn't finish".
    const Case cases[] = {
        {"never ran, not loaded", {}, {}, "—"},
        {"loaded without a status", {}, LoadedJob{}, "—"},
        {"launchd's status alone", {}, LoadedJob{{}, 0}, "Finished OK"},
        {"a failed run", JobFixtures::Run{1714900000, 1714900060, 3, {}, {}}, LoadedJob{{}, 0}, "Failed (exit 3)"},
        {"a skipped run, whatever the exit code", JobFixtures::Run{1714900000, 1714900001, 1, u"on battery"_s, {}}, {},
         "Skipped: on battery"},
        {"a run without an exit code, not loaded", JobFixtures::Run{1714900000, {}, {}, {}, {}}, {}, "Didn't finish"},
        {"a run without an exit code, loaded and stopped", JobFixtures::Run{1714900000, {}, {}, {}, {}}, LoadedJob{},
         "Didn't finish"},
        {"a run without an exit code while it runs", JobFixtures::Run{1714900000, {}, {}, {}, {}}, LoadedJob{4242, {}},
         "Running now"},
        {"a run without an exit code, launchd's status of an earlier run", JobFixtures::Run{1714900000, {}, {}, {}, {}},
         LoadedJob{{}, 1}, "Failed (exit 1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const JobEntry entry = JobFixtures::entry(u"local.job"_s);
        Snapshot snapshot;
        if (c.newest)
            snapshot.latest.insert(entry.label, record(*c.newest));
        if (c.loaded)
            snapshot.state.user.insert(entry.label, *c.loaded);
        const JobRow row = JobRow::make(entry, snapshot, kContext);
        EXPECT_EQ(row.resultText(), QString::fromUtf8(c.resultText));
        // Without a record the row has no last run, even when launchd reports a status.
        if (c.newest) {
            EXPECT_EQ(row.lastRun, QDateTime::fromSecsSinceEpoch(c.newest->start, QTimeZone::utc()));
            EXPECT_EQ(row.lastSkipped, c.newest->skipped);
        } else {
            EXPECT_EQ(row.lastRun, std::nullopt);
        }
    }
}

TEST(JobRow, sortKeys)
{
    // A bare row starts as Ready with no runs, which is enough because the keys read only the
    // row's own fields.
    JobRow row;
    EXPECT_EQ(row.statusRank(), 5);
    EXPECT_EQ(row.lastRunSortKey(), 0.0);
    EXPECT_EQ(row.nextRunSortKey(), std::numeric_limits<double>::max());
    EXPECT_EQ(row.nextRunSortKey(), 1.7976931348623157e308);

    row.status = RowStatus::Broken;
    // The half second checks that milliseconds survive; .5 is exact in binary, so the doubles can
    // be compared for equality.
    row.lastRun = QDateTime::fromMSecsSinceEpoch(1714986000500, QTimeZone::utc());
    row.nextRun = QDateTime::fromSecsSinceEpoch(1715000000, QTimeZone::utc());
    EXPECT_EQ(row.statusRank(), 0);
    EXPECT_EQ(row.lastRunSortKey(), 1714986000.5);
    EXPECT_EQ(row.nextRunSortKey(), 1715000000.0);
}
