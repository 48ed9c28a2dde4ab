/*
 * Assembles a model snapshot in memory from calls that each describe one job. task() and job()
 * append an entry and then pass its label to record(), which spreads launchd's state and the
 * newest run over separate tables; the label is what ties those back to the entry. broken() and
 * backup() add to their own lists and record nothing more. Times count back from m_now, never from
 * the real clock, so equal calls give equal times. Calls accumulate without a check for repeated
 * labels, and snapshot() hands out a copy that later calls leave alone.
 */
#include "SnapshotBuilder.h"

#include "Zentrova/testing/JobFixtures.h"
#include "launchd/LaunchJob.h"
#include "launchd/PlistBuilder.h"
#include "tasks/TaskDefinition.h"
#include "tasks/ZentrovaPaths.h"

#include <QDir>

using namespace Qt::StringLiterals;

SnapshotBuilder::Launchd SnapshotBuilder::Launchd::running(qint64 pid)
{
    Launchd launchd;
    launchd.pid = pid;
    return launchd;
}

SnapshotBuilder::Launchd SnapshotBuilder::Launchd::exited(qint64 status)
{
    Launchd launchd;
    launchd.lastExit = status;
    return launchd;
}

// Off and loaded are independent: turnedOff(true) puts the label in both the loaded and the
// disabled table, turnedOff(false) in the disabled one alone.
SnapshotBuilder::Launchd SnapshotBuilder::Launchd::turnedOff(bool loaded)
{
    Launchd launchd;
    launchd.loaded = loaded;
    launchd.disabled = true;
    return launchd;
}

// Leaves every other field empty; record() would drop a pid or last exit here anyway, since it
// writes them only for loaded jobs.
SnapshotBuilder::Launchd SnapshotBuilder::Launchd::notLoaded()
{
    Launchd launchd;
    launchd.loaded = false;
    return launchd;
}

SnapshotBuilder::Run SnapshotBuilder::Run::ended(qint64 minutesAgo, qint64 exit)
{
    Run run;
    run.minutesAgo = minutesAgo;
    run.exit = exit;
    return run;
}

SnapshotBuilder::Run SnapshotBuilder::Run::skippedFor(qint64 minutesAgo, const QString &reason)
{
    Run run;
    run.minutesAgo = minutesAgo;
    // Has to be cleared by hand: exit starts as 0, and a skipped run would otherwise also carry a
    // successful exit code.
    run.exit = std::nullopt;
    run.skipped = reason;
    return run;
}

SnapshotBuilder::SnapshotBuilder(QString home, QDateTime now)
    : m_home(std::move(home)), m_now(std::move(now))
{
}

JobSource SnapshotBuilder::sharedAgents()
{
    return JobFixtures::folder(u"/Library/LaunchAgents"_s, JobSource::Place::Shared, false);
}

JobSource SnapshotBuilder::sharedDaemons()
{
    return JobFixtures::folder(u"/Library/LaunchDaemons"_s, JobSource::Place::Shared, true);
}

JobSource SnapshotBuilder::appleAgents()
{
    return JobFixtures::folder(u"/System/Library/LaunchAgents"_s, JobSource::Place::Apple, false);
}

JobSource SnapshotBuilder::appleDaemons()
{
    return JobFixtures::folder(u"/System/Library/LaunchDaemons"_s, JobSource::Place::Apple, true);
}

JobSource SnapshotBuilder::userAgents() const
{
    return JobFixtures::userAgents(m_home);
}

void SnapshotBuilder::record(const QString &label, const JobSource &source, const Launchd &launchd,
                             const std::optional<Run> &run)
{
    // A job that is not loaded gets no row in the table at all, rather than a row with empty
    // values. Daemons go to the system tables and agents to the user's, so the source given here
    // must be the one in the job's entry.
    if (launchd.loaded) {
        auto &table = source.isDaemon ? m_snapshot.state.system : m_snapshot.state.user;
        table.insert(label, LoadedJob{launchd.pid, launchd.lastExit});
    }
    // Tests whether an override exists, not its value: an explicit false is also written, as an
    // override that leaves the job on.
    if (launchd.disabled) {
        auto &table = source.isDaemon ? m_snapshot.state.systemDisabled : m_snapshot.state.userDisabled;
        table.insert(label, *launchd.disabled);
    }
    if (run) {
        RunRecord record;
        record.id = u"1.run"_s;
        record.label = label;
        // With now at 9:00, a run of 2 minutes ago starts at 8:58:00 and ends at 8:58:12. Each run
        // lasts these 12 seconds, skipped ones included, so minutesAgo of 0 would end after now.
        record.start = m_now.addSecs(-60 * run->minutesAgo);
        record.end = record.start.addSecs(12);
        record.exitCode = run->exit;
        record.skipped = run->skipped;
        m_snapshot.latest.insert(label, record);
    }
}

QString SnapshotBuilder::task(const QString &name, const Trigger &trigger, const Launchd &launchd,
                              const std::optional<Run> &run)
{
    TaskDefinition definition;
    definition.name = name;
    definition.label = TaskDefinition::suggestedLabel(name);
    definition.trigger = trigger;
    // The script is named after the last dotted part of the label: one ending in ".hello" runs
    // bin/hello.sh in the home folder. Only the path is made up; no script is created.
    definition.action = TaskAction::script(m_home + u"/bin/"_s + definition.label.section(u'.', -1) + u".sh"_s);
    return task(definition, launchd, run);
}

QString SnapshotBuilder::task(const TaskDefinition &definition, const Launchd &launchd, const std::optional<Run> &run)
{
    const ZentrovaPaths paths(m_home);
    const QString wrapper = paths.binFolder() + u"/"_s + paths.wrapperName;
    // Builds the plist and parses it back, so the entry holds what a reader of the real file would
    // get, not the definition itself.
    const auto parsed = LaunchJob::parse(PlistBuilder::data(definition, wrapper));
    const JobSource source = userAgents();
    JobEntry entry{source.url.toLocalFile() + u"/"_s + definition.label + u".plist"_s, source, definition.label,
                   Ownership::Zentrova, std::nullopt, std::nullopt, std::nullopt};
    // When parsing gives something other than a job, the entry is still added, with its job left
    // empty.
    if (const auto *job = std::get_if<LaunchJob>(&parsed))
        entry.job = *job;
    m_snapshot.entries.append(entry);
    // Triggers with an agent event also need a rule in the snapshot, under the same label as the
    // entry.
    if (const auto start = definition.trigger.agentEvent())
        m_snapshot.rules.rules.append(EventRule{definition.label, start->event, start->idleMinutes});
    record(definition.label, source, launchd, run);
    return entry.path;
}

QString SnapshotBuilder::job(const QString &label, Ownership ownership, const JobSource &source, const QString &keys,
                             const Launchd &launchd, const std::optional<Run> &run)
{
    // Labels are written into the plist as XML text, so one that looks like markup stays itself.
    JobEntry entry = JobFixtures::entry(label.toHtmlEscaped(), keys, ownership, source);
    // The fixture was given the escaped text, so "<b>x</b>" went in as "&lt;b&gt;x&lt;/b&gt;".
    // Label and path go back to the raw form here, as record() files the state under the raw
    // label.
    entry.label = label;
    entry.path = source.url.toLocalFile() + u"/"_s + label + u".plist"_s;
    m_snapshot.entries.append(entry);
    record(label, source, launchd, run);
    return entry.path;
}

QString SnapshotBuilder::broken(const QString &label)
{
    // Skips record(), so the entry has neither launchd state nor a run.
    const JobEntry entry = JobFixtures::brokenEntry(label, userAgents());
    m_snapshot.entries.append(entry);
    return entry.path;
}

void SnapshotBuilder::backup(const QString &label, qint64 minutesAgo)
{
    const QString folder = ZentrovaPaths(m_home).backupsFolder();
    // Adds only the description of a backup: no file is written, and no job of that label has to
    // exist.
    m_snapshot.backups.append(Backup{folder + u"/"_s + label + u".plist"_s, label, m_now.addSecs(-60 * minutesAgo)});
}

static QString calendar(int hour, int minute)
{
    // Each arg() fills the lowest marker left, so hour must come before minute: calendar(18, 0)
    // gives Hour 18, Minute 0.
    return u"<key>StartCalendarInterval</key><dict><key>Hour</key><integer>%1</integer>"
           "<key>Minute</key><integer>%2</integer></dict>"_s.arg(hour).arg(minute);
}

static QString program(const QString &path)
{
    // The path goes in as XML unchanged, so callers escape it themselves. It forms a single
    // argument, and spaces in it do not split it.
    return u"<key>ProgramArguments</key><array><string>%1</string></array>"_s.arg(path);
}

Snapshot SnapshotBuilder::realistic(const QString &home, const QDateTime &now)
{
    // An empty {} for launchd below means the defaults: loaded, with no process, last exit or
    // override.
    SnapshotBuilder jobs(home, now);
    const QString atLoad = u"<key>RunAtLoad</key><true/>"_s;
    const QString keepAlive = u"<key>KeepAlive</key><true/>"_s;
    const QString hourly = u"<key>StartInterval</key><integer>3600</integer>"_s;

    // The program's tasks, in every status.
    jobs.task(u"Back Up Photos"_s, Trigger::daily(21, 30), {}, Run::ended(12 * 60, 0));
    jobs.task(u"Clean Downloads"_s, Trigger::weekly({1, 3, 5}, 8, 0), {}, Run::ended(3 * 24 * 60, 0));
    // The process and the run are separate facts: pid 4211 is alive now, while the newest recorded
    // run began 2 minutes ago.
    jobs.task(u"Sync Notes to Server"_s, Trigger::everyMinutes(15), Launchd::running(4211), Run::ended(2, 0));
    // launchd's last exit is 1 while the run's own code is 128 + 9 = 137, the shell's way of
    // reporting an end by signal 9. The two need not agree.
    jobs.task(u"Nightly Git Fetch"_s, Trigger::daily(2, 0), Launchd::exited(1), Run::ended(7 * 60, 128 + 9));
    jobs.task(u"Empty Trash"_s, Trigger::monthly(1, 10, 0), Launchd::turnedOff(true), Run::ended(40 * 24 * 60, 0));
    // Neither loaded, disabled nor ever run, so this label appears in no state table.
    jobs.task(u"Resize Screenshots"_s, Trigger::folderChanges(home + u"/Desktop"_s), Launchd::notLoaded());
    jobs.task(u"Morning Report"_s, Trigger::weekly({1, 2, 3, 4, 5}, 7, 45), {}, Run::skippedFor(25 * 60, u"on battery"_s));
    jobs.task(u"Refresh Calendar Cache"_s, Trigger::onWake(), {}, Run::ended(50, 0));
    jobs.task(u"Rotate Logs"_s, Trigger::daily(0, 5), {}, Run::ended(9 * 60, 0));

    // The user's own jobs, by label prefix.
    const JobSource mine = jobs.userAgents();
    jobs.job(u"local.dotfiles-backup"_s, Ownership::Mine, mine, program(u"/usr/local/bin/dotfiles"_s) + calendar(18, 0), {});
    jobs.job(u"local.ssh-agent"_s, Ownership::Mine, mine, program(u"/usr/bin/ssh-agent"_s) + atLoad, Launchd::running(812));
    jobs.job(u"local.mail-fetch"_s, Ownership::Mine, mine, program(u"/usr/local/bin/fetchmail"_s) + hourly,
             Launchd::exited(78));
    jobs.job(u"local.music-server"_s, Ownership::Mine, mine, program(u"/opt/music/serve"_s) + keepAlive,
             Launchd::turnedOff(false));
    jobs.broken(u"local.old-experiment"_s);

    // Other apps' jobs, agents and daemons.
    const JobSource agents = sharedAgents();
    const JobSource daemons = sharedDaemons();
    jobs.job(u"com.northwind.updater.agent"_s, Ownership::OtherApp, agents, program(u"/Library/Northwind/updater"_s) + hourly, {});
    jobs.job(u"com.northwind.updater.daemon"_s, Ownership::OtherApp, daemons, program(u"/Library/Northwind/updated"_s) + atLoad,
             Launchd::running(233));
    jobs.job(u"io.cloudvault.sync"_s, Ownership::OtherApp, agents, program(u"/Applications/CloudVault.app/sync"_s) + keepAlive,
             Launchd::running(1022));
    jobs.job(u"io.cloudvault.helper"_s, Ownership::OtherApp, daemons, program(u"/Library/CloudVault/helper"_s), {});
    jobs.job(u"org.printhub.cupsd-bridge"_s, Ownership::OtherApp, daemons, program(u"/usr/local/printhub/bridge"_s) + atLoad,
             Launchd::exited(1));
    jobs.job(u"com.meetly.audio-device"_s, Ownership::OtherApp, daemons, program(u"/Library/Meetly/audio"_s) + atLoad,
             Launchd::running(340));
    jobs.job(u"com.tabletop.licensing"_s, Ownership::OtherApp, agents, program(u"/Library/Tabletop/license"_s) + calendar(12, 0),
             Launchd::notLoaded());
    jobs.job(u"net.vpnly.tunnel"_s, Ownership::OtherApp, daemons, program(u"/Library/Vpnly/tunnel"_s) + keepAlive,
             Launchd::running(488));
    jobs.job(u"com.paintbox.font-cache"_s, Ownership::OtherApp, agents, program(u"/Library/Paintbox/fontcache"_s) + atLoad,
             Launchd::turnedOff(true));
    jobs.job(u"com.averyverylongvendorname.someproduct.helper.agent.launcher.background.refresh.service"_s,
             Ownership::OtherApp, agents,
             program(u"/Library/Application Support/A Very Long Vendor Name/Some Product/Helpers/Background Refresh Service"_s)
                 + calendar(4, 15),
             {});
    // The label is given raw because job() escapes it, but the path is already escaped because
    // program() does not.
    jobs.job(u"<b>x</b>"_s, Ownership::OtherApp, agents, program(u"/tmp/&lt;i&gt;y&lt;/i&gt;"_s), Launchd::notLoaded());
    jobs.job(u"org.keyboardly.remapper"_s, Ownership::OtherApp, agents, program(u"/Library/Keyboardly/remap"_s) + keepAlive,
             Launchd::running(655));

    jobs.job(u"com.gridlock.window-manager"_s, Ownership::OtherApp, agents, program(u"/Applications/Gridlock.app/helper"_s) + atLoad,
             Launchd::running(702));

    // Apple's.
    const JobSource appleAgents = SnapshotBuilder::appleAgents();
    // The qualified calls are needed: these variables share the static methods' names, and a bare
    // name would mean the variable being declared.
    const JobSource appleDaemons = SnapshotBuilder::appleDaemons();
    for (const char *label : {"com.apple.Finder", "com.apple.Dock.agent", "com.apple.Spotlight", "com.apple.notificationcenterui.agent",
                              "com.apple.cloudd", "com.apple.photolibraryd", "com.apple.AirPlayUIAgent"})
        jobs.job(QString::fromLatin1(label), Ownership::Apple, appleAgents, program(u"/System/Library/CoreServices/agent"_s) + keepAlive,
                 Launchd::running(300 + qint64(jobs.m_snapshot.entries.size())));
    // The agents above take their pids from the number of entries so far: 27 precede them, giving
    // 327 to 333. Jobs added earlier shift that range towards the fixed 340 used above.
    for (const char *label : {"com.apple.backupd", "com.apple.softwareupdated", "com.apple.mdworker.shared", "com.apple.timed", "com.apple.bluetoothd"})
        jobs.job(QString::fromLatin1(label), Ownership::Apple, appleDaemons, program(u"/usr/libexec/daemon"_s) + hourly, {});
    jobs.job(u"com.apple.diagnosticd.cleanup"_s, Ownership::Apple, appleDaemons, program(u"/usr/libexec/cleanup"_s), Launchd::notLoaded());

    // Neither backup's label belongs to a job above, so both stand for jobs that are no longer in
    // a folder.
    jobs.backup(u"local.pellimore.water-plants"_s, 2 * 24 * 60);
    jobs.backup(u"local.old-vpn"_s, 30 * 24 * 60);
    return jobs.snapshot();
}
