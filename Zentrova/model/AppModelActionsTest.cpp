// The job actions: AppModel::perform and the actions on it, each ending in its one notice and a
// refresh, the agent's login item, and which actions are offered for which owner. launchctl is a
// FakeLaunchctl, so the exact calls of each action are checked; the files are real, in a
// temporary home.
#include "Zentrova/model/AppModel.h"

#include "launchd/PlistBuilder.h"
#include "TestFiles.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/ModelBench.h"
#include "Zentrova/testing/ScriptedLaunchctl.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrl>

#include <gmock/gmock.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The launchd label also names files: the expected plist path, the history folder and the error
// texts are built from it, while the success notices for this task use taskName.
const QString taskLabel = u"local.pellimore.backup"_s;
const QString taskName = u"Back up"_s;

// A bench holding one task of the program's own, loaded into the model's snapshot; the launchctl
// log starts empty.
class ActionBench
{
public:
    // GoogleTest's ASSERT macros return from the enclosing function and can't be used in a
    // constructor, so setup failures are recorded with EXPECT and the test body still runs.
    ActionBench()
    {
        // The plist has to be on disk before the refresh, since task() finds its row through what
        // that refresh loaded.
        EXPECT_TRUE(bench.writeTask(ModelBench::task(taskLabel, taskName)));
        EXPECT_TRUE(bench.refreshed());
        // The refresh above has already called launchctl. Resetting here lets a test compare
        // calls() with exactly what its own action asked for.
        fakes().launchctl->reset();
    }
    FakeServices &fakes() { return bench.fakes; }
    AppModel &model() { return bench.model; }
    // If the snapshot has no row for the label, this gives an empty JobRow instead of failing, so
    // a broken setup shows up later as a wrong notice or wrong calls.
    JobRow task() const { return bench.row(taskLabel).value_or(JobRow()); }
    QString backupsFolder() { return fakes().paths().backupsFolder(); }
    QString historyFolder() { return fakes().paths().historyFolder(); }

    ModelBench bench;
};

// One row of the table below. The members are functions taking the bench because each case gets a
// fresh one, whose temporary paths aren't known when the table is built.
struct NoticeCase {
    const char *name;
    std::function<void(ActionBench &)> prepare;
    std::function<QFuture<void>(ActionBench &)> act;
    Notice notice;
    std::function<QList<QStringList>(ActionBench &)> changes;  // what the work asks of launchctl
};

// For actions that ask launchctl to change nothing. The refresh's own reads are still expected,
// because the loop adds them to this empty list.
QList<QStringList> none(ActionBench &) { return {}; }

} // namespace

// Every notice of the job actions, successes and failures: a library failure shows its sentence
// unchanged, any other failure the platform's description; each is followed by a refresh.
TEST(AppModelActions, everyActionEndsInItsNoticeAndARefresh)
{
    // Enable has to come before bootstrap, because launchd won't load a service that is still
    // marked disabled. The lists are compared in order, so swapping the two calls fails the test.
    const auto turnedOn = [](ActionBench &b) {
        return QList<QStringList>{{u"enable"_s, b.bench.target(taskLabel)},
                                  {u"bootstrap"_s, u"gui/501"_s, b.bench.plistPath(taskLabel)}};
    };
    // The refused cases share this list with the successful one: a kickstart that launchctl
    // answers with an error has still been asked for and is logged.
    const auto kickstart = [](ActionBench &b) { return QList<QStringList>{{u"kickstart"_s, b.bench.target(taskLabel)}}; };
    const QString script = u"/tidy.sh"_s;  // in the home folder
    // 300 characters is over the usual limit of 255 for one file name, so the failure comes from
    // the file system and not from a rule about labels.
    const QString longLabel(300, u'a');
    // The texts are matched whole, including the details of failures. For example, the output "
    // Not privileged to signal service.\n" must appear in the notice without its leading spaces
    // and line break, and with a single full stop.
    const NoticeCase cases[] = {
        {"run now", {}, [](ActionBench &b) { return b.model().runNow(b.task()); },
         {u"Started “Back up”."_s, false}, kickstart},
        {"run now, not loaded",
         [](ActionBench &b) {
             // Exit code 113 with this message becomes advice to turn the job on, and launchctl's
             // own words are left out. The next case, with code 1, quotes them instead.
             b.fakes().launchctl->answer(u"kickstart"_s, {113, u"Could not find service \"local.pellimore.backup\" in domain for user gui: 501\n"_s});
         },
         [](ActionBench &b) { return b.model().runNow(b.task()); }, {u"It isn't loaded. Turn it on first."_s, true}, kickstart},
        {"run now, refused",
         [](ActionBench &b) { b.fakes().launchctl->answer(u"kickstart"_s, {1, u"  Not privileged to signal service.\n"_s}); },
         [](ActionBench &b) { return b.model().runNow(b.task()); },
         {u"launchd wouldn't start it: Not privileged to signal service."_s, true}, kickstart},
        {"turn on", {}, [](ActionBench &b) { return b.model().setEnabled(b.task(), true); },
         {u"Turned “Back up” on."_s, false}, turnedOn},
        {"turn on, already loaded",
         [](ActionBench &b) { b.fakes().launchctl->answer(u"bootstrap"_s, {37, u"Bootstrap failed: 37: Operation already in progress\n"_s}); },
         [](ActionBench &b) { return b.model().setEnabled(b.task(), true); }, {u"Turned “Back up” on."_s, false}, turnedOn},
        {"turn on, refused",
         [](ActionBench &b) { b.fakes().launchctl->answer(u"bootstrap"_s, {5, u"Bootstrap failed: 5: Input/output error\n"_s}); },
         [](ActionBench &b) { return b.model().setEnabled(b.task(), true); },
         {u"launchd wouldn't load it: Bootstrap failed: 5: Input/output error"_s, true}, turnedOn},
        {"turn off", {}, [](ActionBench &b) { return b.model().setEnabled(b.task(), false); },
         {u"Turned “Back up” off; it stays off after login."_s, false},
         [](ActionBench &b) {
             // Bootout only unloads the job for now. The disable before it is what lasts past the
             // next login, which is what the notice promises.
             return QList<QStringList>{{u"disable"_s, b.bench.target(taskLabel)}, {u"bootout"_s, b.bench.target(taskLabel)}};
         }},
        {"delete", {}, [](ActionBench &b) { return b.model().deleteJob(b.task()); },
         {u"Deleted “Back up”. A copy is in Deleted (Backups)."_s, false},
         [](ActionBench &b) { return QList<QStringList>{{u"bootout"_s, b.bench.target(taskLabel)}}; }},
        {"delete without a backup",
         [](ActionBench &b) { ASSERT_TRUE(TestFiles::tryWrite(b.backupsFolder(), "not a folder")); },
         [](ActionBench &b) { return b.model().deleteJob(b.task()); },
         {u"Couldn't back up local.pellimore.backup.plist, so it wasn't deleted."_s, true}, none},
        {"restore",
         [](ActionBench &b) {
             // The file is written straight into the backups folder without another refresh, so
             // the restore works from the Backup value built below and not from a list in the
             // snapshot.
             ASSERT_TRUE(TestFiles::tryWrite(b.backupsFolder() + u"/local.old 2024-05-01 100000.plist"_s,
                                                JobFixtures::plist(u"local.old"_s)));
         },
         [](ActionBench &b) {
             return b.model().restoreBackup(Backup::fromFile(b.backupsFolder(), u"local.old 2024-05-01 100000.plist"_s));
         },
         {u"Restored local.old."_s, false},
         [](ActionBench &b) {
             // A restored job is also turned on: the same two calls as for turning on, but with
             // the label and plist path of the restored job.
             return QList<QStringList>{{u"enable"_s, b.bench.target(u"local.old"_s)},
                                       {u"bootstrap"_s, u"gui/501"_s, b.bench.plistPath(u"local.old"_s)}};
         }},
        {"restore over a job of its label",
         [](ActionBench &b) {
             // The file name says nothing about the label, so the clash can only be found from the
             // label inside the plist. The existing job is left alone and launchctl isn't asked to
             // change anything.
             ASSERT_TRUE(TestFiles::tryWrite(b.backupsFolder() + u"/x.plist"_s, JobFixtures::plist(taskLabel)));
         },
         [](ActionBench &b) { return b.model().restoreBackup(Backup::fromFile(b.backupsFolder(), u"x.plist"_s)); },
         {u"local.pellimore.backup exists again; delete or rename it first."_s, true}, none},
        {"fix: load", {}, [](ActionBench &b) { return b.model().applyFix(Finding::Fix::load(), b.task()); },
         {u"Turned “Back up” on."_s, false}, turnedOn},
        {"fix: turn on", {}, [](ActionBench &b) { return b.model().applyFix(Finding::Fix::turnOn(), b.task()); },
         {u"Turned “Back up” on."_s, false}, turnedOn},
        {"fix: make executable",
         [script](ActionBench &b) { ASSERT_TRUE(TestFiles::tryWrite(b.fakes().home() + script, "#!/bin/sh\n")); },
         [script](ActionBench &b) {
             // The path comes from the fix itself and the row only says which job it belongs to.
             // On success the notice gives the bare file name, on failure the full path.
             return b.model().applyFix(Finding::Fix::makeExecutable(b.fakes().home() + script), b.task());
         },
         {u"Made tidy.sh executable."_s, false}, none},
        {"fix: make executable, no such file", {},
         [](ActionBench &b) { return b.model().applyFix(Finding::Fix::makeExecutable(u"/nowhere/tidy.sh"_s), b.task()); },
         {u"Couldn't make /nowhere/tidy.sh executable: No such file or directory"_s, true}, none},
        {"clear history",
         [](ActionBench &b) {
             // The record goes into a folder named after the label, which is the layout
             // clearHistory works on. The next case has no such folder and expects the same
             // success notice.
             ASSERT_TRUE(TestFiles::tryWrite(b.historyFolder() + u"/"_s + taskLabel + u"/1714978800-1.run"_s,
                                                JobFixtures::runRecord({1714978800, 1714978805, 0, {}, {}})));
         },
         [](ActionBench &b) { return b.model().clearHistory(b.task()); },
         {u"Cleared the history of “Back up”."_s, false}, none},
        {"clear history, none kept", {}, [](ActionBench &b) { return b.model().clearHistory(b.task()); },
         {u"Cleared the history of “Back up”."_s, false}, none},
        // The file system refuses a name this long: its own description follows the path.
        {"clear history, refused",
         [](ActionBench &b) { ASSERT_TRUE(QDir().mkpath(b.historyFolder())); },
         [longLabel](ActionBench &b) {
             // No plist with this label is on disk, so the row is filled in by hand. The label
             // drives the path and the name is what a notice would quote.
             JobRow row;
             row.entry = JobFixtures::entry(longLabel, {}, Ownership::Mine, JobFixtures::userAgents(b.fakes().home()));
             row.name = longLabel;
             return b.model().clearHistory(row);
         },
         {u"Couldn't remove "_s + u"%1/"_s + longLabel + u": File name too long"_s, true}, none},
        {"agent on", {}, [](ActionBench &b) { return b.model().turnAgentOn(); }, {u"Pellimore Agent is on."_s, false}, none},
        {"agent on, refused",
         [](ActionBench &b) { b.fakes().loginItems->setRegisterError(u"The agent program is missing"_s); },
         [](ActionBench &b) { return b.model().turnAgentOn(); },
         {u"Couldn't turn the agent on: The agent program is missing. If macOS asks, allow it in System Settings › Login Items."_s,
          true},
         none},
        {"agent on, refused in a sentence",
         [](ActionBench &b) { b.fakes().loginItems->setRegisterError(u"Couldn't write /x: Only part of it could be written."_s); },
         [](ActionBench &b) { return b.model().turnAgentOn(); },
         {u"Couldn't turn the agent on: Couldn't write /x: Only part of it could be written. If macOS asks, allow it in "
          u"System Settings › Login Items."_s,
          true},
         none},
        {"agent off", {}, [](ActionBench &b) { return b.model().turnAgentOff(); },
         {u"Pellimore Agent is off. Wake, network and idle tasks won't start on their own."_s, false}, none},
        {"agent off, refused",
         [](ActionBench &b) { b.fakes().loginItems->setUnregisterError(u"Operation not permitted"_s); },
         [](ActionBench &b) { return b.model().turnAgentOff(); },
         {u"Couldn't turn the agent off: Operation not permitted"_s, true}, none},
    };
    // Each case gets its own bench and temporary home, so launchctl answers, files and notices
    // from one case can't reach the next.
    for (const NoticeCase &c : cases) {
        SCOPED_TRACE(c.name);
        ActionBench b;
        // An empty std::function throws when called, so cases written with {} for prepare must
        // skip this call.
        if (c.prepare)
            c.prepare(b);
        // The spy starts after the bench's first refresh and the case's preparation, so a count of
        // one means exactly one refresh, caused by the action.
        QSignalSpy snapshots(&b.model(), &AppModel::snapshotChanged);
        ASSERT_TRUE(finished(c.act(b)));

        Notice expected = c.notice;
        // The history folder lies in this bench's temporary home, so the table holds %1 in its
        // place. Texts without %1 pass through unchanged.
        expected.text.replace(u"%1"_s, b.historyFolder());
        EXPECT_EQ(b.model().notice(), expected);
        // Failures must refresh too, and an action that refreshed twice would fail here.
        EXPECT_EQ(snapshots.count(), 1);
        // The order matters as well: the action's own calls come first, then the reads of the
        // refresh. A refresh that began before the work was done would break this.
        EXPECT_EQ(b.fakes().launchctl->calls(), c.changes(b) + ModelBench::refreshReads());
    }
}

TEST(AppModelActions, theWorkSucceedsOrFailsAsTheNoticeSays)
{
    ActionBench b;
    const QString script = b.fakes().home() + u"/tidy.sh"_s;
    ASSERT_TRUE(TestFiles::tryWrite(script, "#!/bin/sh\n"));
    // Starting with read and write for the owner only makes sure no execute bit is set beforehand,
    // so the check below can only pass through the fix.
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(finished(b.model().applyFix(Finding::Fix::makeExecutable(script), b.task())));
    // The mask drops the read and write bits. The comparison then needs all three execute bits, so
    // setting only the owner's would fail.
    EXPECT_EQ(QFileInfo(script).permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther),
              QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);

    // A delete that could not keep a copy removes nothing.
    ASSERT_TRUE(TestFiles::tryWrite(b.backupsFolder(), "not a folder"));
    // A plain file sits where the backups folder should be, so no copy can be written. The plist
    // must still exist afterwards, which shows the copy is made before anything is removed.
    ASSERT_TRUE(finished(b.model().deleteJob(b.task())));
    EXPECT_TRUE(QFileInfo::exists(b.bench.plistPath(taskLabel)));
    // QFile::remove doesn't remove folders, so this also shows that the delete left the plain file
    // as it was.
    ASSERT_TRUE(QFile::remove(b.backupsFolder()));

    const QString history = b.historyFolder() + u"/"_s + taskLabel;
    // This record has a start and nothing else, unlike the complete one in the table above.
    // Clearing has to take it as well.
    ASSERT_TRUE(TestFiles::tryWrite(history + u"/1.run"_s, JobFixtures::runRecord({1714978800, {}, {}, {}, {}})));
    ASSERT_TRUE(finished(b.model().clearHistory(b.task())));
    // The check is on the folder, not the record: clearing removes the job's whole history folder,
    // not just the files in it.
    EXPECT_FALSE(QFileInfo::exists(history));
}

// Deleting the selected job: the refresh after it clears the selection and the detail, and the
// Deleted (Backups) pane's list holds the copy.
TEST(AppModelActions, deletingTheSelectedJobClearsTheSelectionThroughTheRefresh)
{
    ActionBench b;
    // A selection is the path of the job's plist, not its label.
    b.model().setSelection(b.bench.plistPath(taskLabel));
    ASSERT_TRUE(finished(b.model().loadDetail()));
    // The detail must really be loaded first, otherwise finding it empty after the delete would
    // prove nothing.
    ASSERT_TRUE(b.model().detail());

    ASSERT_TRUE(finished(b.model().deleteJob(b.task())));
    EXPECT_FALSE(QFileInfo::exists(b.bench.plistPath(taskLabel)));
    EXPECT_EQ(b.model().selection(), std::nullopt);
    EXPECT_EQ(b.model().detail(), std::nullopt);
    // This is an ASSERT because first() on the next line must not be called on an empty list.
    ASSERT_EQ(b.model().snapshot().backups.size(), 1);
    EXPECT_EQ(b.model().snapshot().backups.first().label, taskLabel);
    // The bench held only this one job, so the list of rows must now be empty.
    EXPECT_EQ(b.model().rows(), QList<JobRow>());
}

// This fix is the exception among the job actions: it does no work, so it leaves no notice, no
// refresh and no launchctl calls, and only switches the pane.
TEST(AppModelActions, theStartAgentFixOnlyShowsTheAgentPane)
{
    ActionBench b;
    QSignalSpy snapshots(&b.model(), &AppModel::snapshotChanged);
    QSignalSpy notices(&b.model(), &AppModel::noticeChanged);
    const QFuture<void> fix = b.model().applyFix(Finding::Fix::startAgent(), b.task());
    // The future is already finished when applyFix returns, without the event loop having run.
    EXPECT_TRUE(fix.isFinished());
    EXPECT_EQ(b.model().pane(), Pane::Agent);
    // Signals or work queued for the event loop get their chance here. Without this, the zero
    // counts below could pass simply because nothing had been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(snapshots.count(), 0);
    EXPECT_EQ(notices.count(), 0);
    EXPECT_TRUE(b.fakes().launchctl->calls().isEmpty());
}

// The agent's state after an action is the login item's status read by the refresh.
TEST(AppModelActions, theAgentStateFollowsTheLoginItemAfterTheAction)
{
    ActionBench b;
    b.fakes().loginItems->setStatusAfterRegister(2);  // the system asks the user to approve it
    ASSERT_TRUE(finished(b.model().turnAgentOn()));
    // Registering succeeded, so the notice says the agent is on even though the state below is
    // NeedsApproval. The notice reports the call, the state reports the status read afterwards.
    EXPECT_EQ(b.model().notice(), (Notice{u"Pellimore Agent is on."_s, false}));
    EXPECT_EQ(b.model().agentState(), AgentState::NeedsApproval);
    EXPECT_EQ(b.fakes().loginItems->registerCalls(), 1);

    // Status 1 is read as On. The refused unregister doesn't change it, so the refresh must still
    // find the agent on in spite of the attempt.
    b.fakes().loginItems->setStatus(1);
    b.fakes().loginItems->setUnregisterError(u"Operation not permitted"_s);
    ASSERT_TRUE(finished(b.model().turnAgentOff()));
    EXPECT_TRUE(b.model().notice()->isError);
    EXPECT_EQ(b.model().agentState(), AgentState::On);

    b.fakes().loginItems->setUnregisterError(std::nullopt);
    ASSERT_TRUE(finished(b.model().turnAgentOff()));
    EXPECT_EQ(b.model().agentState(), AgentState::Off);
    // The refused call counts too: one that failed and one that worked.
    EXPECT_EQ(b.fakes().loginItems->unregisterCalls(), 2);
}

// A label that cannot name a folder inside History clears nothing and says so, whatever lies
// where it points.
TEST(AppModelActions, clearHistoryRefusesALabelThatIsNotOneFolderName)
{
    ActionBench b;
    // This file lies outside History and shows whether a label such as "../Backups" made the
    // clearing reach beyond its folder.
    const QString kept = b.backupsFolder() + u"/kept.plist"_s;
    ASSERT_TRUE(TestFiles::tryWrite(kept, "x"));
    // The folder must exist for the checks below to mean something: an empty label or "." joined
    // to this path leads back to History itself, and clearing it would remove every job's records.
    ASSERT_TRUE(QDir().mkpath(b.historyFolder()));
    // The labels cover stepping up, the folder itself, a leading dot, an empty name, a separator,
    // and control characters. The _s literal carries its length, so the last label keeps its NUL
    // and the "y" after it.
    const QString labels[] = {u"../Backups"_s, u".."_s, u"."_s, u".hidden"_s, u""_s, u"a/b"_s, u"Backups\n"_s, u"x\u0000y"_s};
    for (const QString &label : labels) {
        SCOPED_TRACE(label.toStdString());
        JobRow row;
        row.entry = JobFixtures::entry(u"local.x"_s, {}, Ownership::Mine, JobFixtures::userAgents(b.fakes().home()));
        // The entry is built with an ordinary label and changed afterwards, so the label is the
        // only thing wrong with the row.
        row.entry.label = label;
        row.name = u"Tidy"_s;
        ASSERT_TRUE(finished(b.model().clearHistory(row)));
        EXPECT_EQ(b.model().notice(),
                  (Notice{u"Couldn't clear the history of “Tidy”: its label can't name a history folder."_s, true}));
        EXPECT_TRUE(QFileInfo::exists(kept));
        EXPECT_TRUE(QFileInfo::exists(b.historyFolder()));
    }
    // The name in the error comes from the plist: its controls and bidirectional marks show as codes.
    JobRow forged;
    forged.entry = JobFixtures::entry(u"local.x"_s, {}, Ownership::Mine, JobFixtures::userAgents(b.fakes().home()));
    forged.entry.label = u"a/b"_s;
    // The line break would start what looks like a second, successful notice, and U+202E makes the
    // text after it display right to left, so "ydiT" would read as "Tidy". The expected text shows
    // them as U+000A and U+202E.
    forged.name = u"Tidy\nCleared the history of \u202eydiT"_s;
    ASSERT_TRUE(finished(b.model().clearHistory(forged)));
    EXPECT_EQ(b.model().notice(), (Notice{u"Couldn't clear the history of “TidyU+000ACleared the history of U+202EydiT”: "
                                          u"its label can't name a history folder."_s,
                                          true}));
    // One past the rule: a label with dots inside is a plain name.
    JobRow row;
    // Two dots inside a name don't step up a folder, so the rule must not reject every label
    // containing "..". No history exists for this one, and clearing still succeeds.
    row.entry = JobFixtures::entry(u"a..b"_s, {}, Ownership::Mine, JobFixtures::userAgents(b.fakes().home()));
    row.name = u"a..b"_s;
    ASSERT_TRUE(finished(b.model().clearHistory(row)));
    EXPECT_EQ(b.model().notice(), (Notice{u"Cleared the history of “a..b”."_s, false}));
}

// Two actions close together run side by side; each sets its notice when its own work ends.
TEST(AppModelActions, overlappingActionsAreNeitherSerialisedNorCancelled)
{
    // The shared bench isn't used here because the scripted launchctl has to be in the services
    // before the model is built from them.
    FakeServices fakes;
    AppServices services = fakes.services();
    const auto launchctl = std::make_shared<ScriptedLaunchctl>();
    services.launchctl = launchctl;
    AppModel model(services);
    // The held call goes on whatever the test asserted, before the model waits for its work.
    const auto releaseHeld = qScopeGuard([&launchctl] { launchctl->release(); });
    model.setSources({JobFixtures::userAgents(fakes.home())});
    // The model must exist before the plist is written, because the wrapper path that goes into it
    // comes from the model's service.
    ASSERT_TRUE(TestFiles::tryWrite(fakes.paths().plistURL(taskLabel),
                                       PlistBuilder::data(ModelBench::task(taskLabel, taskName), model.service()->wrapperPath())));
    ASSERT_TRUE(finished(model.refresh()));
    const std::optional<JobRow> found = rowOf(model, taskLabel);
    ASSERT_TRUE(found);
    // Both actions get this same copy of the row, so what happens to the snapshot in between
    // doesn't change what they are asked to do.
    const JobRow row = *found;

    // Only a call with exactly these arguments is held. The disable, the bootout and the reads of
    // the refresh go through, so the second action can finish.
    launchctl->hold({u"kickstart"_s, u"gui/501/"_s + taskLabel});
    const QFuture<void> start = model.runNow(row);
    // Waits up to 20 seconds for the kickstart to be really stuck in launchctl. Without this the
    // second action might start before the first had reached its call, and the overlap wouldn't be
    // certain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return launchctl->held() == 1; }, 20000));
    const QFuture<void> off = model.setEnabled(row, false);
    ASSERT_TRUE(finished(off));
    EXPECT_EQ(model.notice(), (Notice{u"Turned “Back up” off; it stays off after login."_s, false}));
    // Turning off has finished with its notice while the start is still held, so the second action
    // didn't wait for the first.
    EXPECT_FALSE(start.isFinished());

    launchctl->release();
    ASSERT_TRUE(finished(start));
    // The held action still completes and its notice replaces the newer action's. The last to
    // finish sets the text, not the last to be started.
    EXPECT_EQ(model.notice(), (Notice{u"Started “Back up”."_s, false}));
}

// Which actions each owner's jobs are offered, and what the model does when asked anyway: the
// library refuses to change a job that is not the user's own, and the editor and the export
// stay closed for jobs not made in the program.
TEST(AppModelActions, actionsAreOfferedByOwnership)
{
    // A null refusal means the library accepts the job. Otherwise it is the exact text of the
    // error notice.
    struct Case {
        const char *name;
        Ownership ownership;
        bool hasTask;
        bool changes;      // Run Now, Turn On/Off, Delete, Clear History
        bool taskActions;  // Edit, Export
        const char *refusal;
    };
    // The first two rows differ only in hasTask: being made in the program is enough for changes,
    // but editing and exporting also need a task that could be read.
    const Case cases[] = {
        {"made in Pellimore", Ownership::Zentrova, true, true, true, nullptr},
        {"made in Pellimore, unreadable as a task", Ownership::Zentrova, false, true, false, nullptr},
        {"the user's own", Ownership::Mine, false, true, false, nullptr},
        {"another app's", Ownership::OtherApp, false, false, false, "com.vendor.tool belongs to another app; Pellimore only looks at it."},
        {"Apple's", Ownership::Apple, false, false, false, "com.vendor.tool belongs to macOS; Pellimore only looks at it."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelBench bench;
        // Gives the save panel a path to answer with, so an export that is allowed can run to its
        // end.
        bench.fakes.panels->saveAnswer = bench.fakes.home() + u"/tool"_s;
        // The row is built by hand and never loaded into the snapshot, so the outcome depends on
        // the ownership and task given here.
        JobRow row;
        row.entry = JobFixtures::entry(u"com.vendor.tool"_s, {}, c.ownership, JobFixtures::userAgents(bench.fakes.home()));
        row.name = u"Tool"_s;
        if (c.hasTask)
            row.task = ModelBench::task(u"com.vendor.tool"_s, u"Tool"_s);
        EXPECT_EQ(AppModel::offersChanges(row), c.changes);
        EXPECT_EQ(AppModel::offersTaskActions(row), c.taskActions);

        // Run Now is called even where it isn't offered: the refusal has to come from the work
        // itself, not only from a button that is hidden.
        ASSERT_TRUE(finished(bench.model.runNow(row)));
        if (c.refusal) {
            EXPECT_EQ(bench.model.notice(), (Notice{QString::fromUtf8(c.refusal), true}));
            // This looks at changes() and not calls(), because the refresh after a refused action
            // still reads from launchctl.
            EXPECT_TRUE(bench.fakes.launchctl->changes().isEmpty());
        } else {
            EXPECT_EQ(bench.model.notice(), (Notice{u"Started “Tool”."_s, false}));
            EXPECT_EQ(bench.fakes.launchctl->changes(), (QList<QStringList>{{u"kickstart"_s, bench.target(u"com.vendor.tool"_s)}}));
        }

        bench.model.editTask(row);
        // The bench is new for each case, so the editor starts closed and an open one can only
        // come from this call.
        EXPECT_EQ(bench.model.editor().has_value(), c.taskActions);
        ASSERT_TRUE(finished(bench.model.exportTask(row)));
        // A refused export finishes its future as well, so the number of save panels shown is what
        // tells the two apart.
        EXPECT_EQ(bench.fakes.panels->saves.size(), c.taskActions ? 1 : 0);
    }
}

// A request that nothing on the desktop takes is said in the notice bar, with what was asked.
TEST(AppModelActions, aRequestNoDesktopHandlerTakesIsSaid)
{
    ModelBench bench;
    FakeServices &fakes = bench.fakes;
    const QString log = fakes.paths().support + u"/agent.log"_s;
    const QString autostart = fakes.home() + u"/.config/autostart"_s;

    EXPECT_TRUE(bench.model.openAddress(QUrl::fromLocalFile(log)));
    EXPECT_TRUE(bench.model.reveal(log));
    EXPECT_TRUE(bench.model.openLoginItemsSettings());
    // Checked once after all three requests, since a notice set by any of them would still be
    // there.
    EXPECT_EQ(bench.model.notice(), std::nullopt) << "a handler that takes it says nothing";

    // From here on the fakes turn every kind of request down. The login items fake is given the
    // path it failed to open, and that path has to appear in the notice.
    fakes.workspace->openResult = false;
    fakes.workspace->revealResult = false;
    fakes.loginItems->setOpenSettingsFailure(autostart);
    struct Case {
        const char *name;
        std::function<bool()> request;
        QString notice;
    };
    // A local file is named by its plain path and not as a file: address, while a web page keeps
    // its full address.
    const Case cases[] = {
        {"a file", [&] { return bench.model.openAddress(QUrl::fromLocalFile(log)); },
         u"Nothing on this desktop opens "_s + log + u"."_s},
        {"a web page", [&] { return bench.model.openAddress(QUrl(u"https://orbex42.com/mac/"_s)); },
         u"Nothing on this desktop opens https://orbex42.com/mac/."_s},
        {"a file to show", [&] { return bench.model.reveal(log); }, u"Nothing on this desktop shows "_s + log + u"."_s},
        {"the login items", [&] { return bench.model.openLoginItemsSettings(); },
         u"Nothing on this desktop opens "_s + autostart + u"."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's notice, so the text compared below was set by this request.
        bench.model.setNotice(std::nullopt);
        // The caller learns of the failure from the return value and the user from the notice, so
        // both are checked.
        EXPECT_FALSE(c.request());
        EXPECT_EQ(bench.model.notice(), (Notice{c.notice, true}));
    }
}
