// Loading the job list and the selected job's detail: AppModel::refresh, the rows a pane shows,
// the selection and AppModel::loadDetail, over a launchd tree in a temporary home; with scripted
// launchctl answers, and once end to end with the launchctl stand-in.
#include "Zentrova/model/AppModel.h"

#include "ScopedVariable.h"

#include "launchd/BinaryPlistFixture.h"
#include "launchd/PlistBuilder.h"
#include "launchd/SystemLaunchctl.h"
#include "tasks/HistoryStore.h"
#include "TestFiles.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/ModelBench.h"
#include "Zentrova/testing/ScriptedLaunchctl.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A temporary home with the five launchd folders (the four outside the home also under it), and
// a model over it with the user id 501.
class Tree : public testing::Test
{
protected:
    // The scripted launchctl replaces the one in the services before the model is built from them,
    // so a test decides each answer and can hold a call midway.
    void SetUp() override
    {
        AppServices services = fakes.services();
        services.launchctl = launchctl;
        model = std::make_unique<AppModel>(services);
        // The order is a contract with the tests, which name a folder by its index: 0 the user's
        // agents, 1 shared agents, 2 shared daemons, 3 Apple's agents, 4 Apple's daemons. The last
        // argument of folder() is true for the two daemon folders. Inserting a source in the
        // middle would silently send the plists of later tests elsewhere.
        model->setSources({
            JobFixtures::userAgents(home()),
            JobFixtures::folder(home() + u"/root/Library/LaunchAgents"_s, JobSource::Place::Shared, false),
            JobFixtures::folder(home() + u"/root/Library/LaunchDaemons"_s, JobSource::Place::Shared, true),
            JobFixtures::folder(home() + u"/root/System/Library/LaunchAgents"_s, JobSource::Place::Apple, false),
            JobFixtures::folder(home() + u"/root/System/Library/LaunchDaemons"_s, JobSource::Place::Apple, true),
        });
    }

    void TearDown() override
    {
        // Nothing may stay held once the test is over, whatever it asserted.
        launchctl->release();
        launchctl->release();
    }

    QString home() const { return fakes.home(); }
    // Reads the path back from the model's own sources, so the files are written exactly where a
    // refresh looks for them. The index must lie in 0 to 4.
    QString folder(int index) const { return model->sources().at(index).url.toLocalFile(); }
    QString plistPath(int folderIndex, const QString &label) const
    {
        return folder(folderIndex) + u"/"_s + label + u".plist"_s;
    }
    // An ASSERT in a void helper leaves only the helper. If the file can't be written, the failure
    // is recorded but the calling test goes on, so later mismatches in that test may just follow
    // from this one.
    void writePlist(int folderIndex, const QString &label, const QString &keys = {})
    {
        ASSERT_TRUE(TestFiles::tryWrite(plistPath(folderIndex, label), JobFixtures::plist(label, keys)));
    }
    // Puts the record where the history is read from, one folder for each label. The name is given
    // apart from the run, so a test must keep the start time in both the same.
    void writeRun(const QString &label, const QString &name, const JobFixtures::Run &run)
    {
        ASSERT_TRUE(TestFiles::tryWrite(fakes.paths().historyFolder() + u"/"_s + label + u"/"_s + name,
                                           JobFixtures::runRecord(run)));
    }
    // Adds the header line that launchctl prints first, so callers pass rows only: process id or
    // "-", last exit status, label, separated by tabs and each ended by a line break.
    void answerList(const QString &lines)
    {
        launchctl->fake->answer(u"list"_s, {0, u"PID\tStatus\tLabel\n"_s + lines});
    }

    // The tree of the pane tests: a row of every ownership and status.
    //   user folder:   the task (off), local.mine (running), local.broken (broken),
    //                  com.vendor.user (failed)
    //   shared:        com.vendor.agent (not loaded), com.vendor.daemon (ready, daily at 10:00)
    //   Apple's:       com.apple.thing (not loaded), com.apple.failing (failed daemon)
    void writeEveryKind()
    {
        TaskDefinition task;
        task.label = u"local.pellimore.backup"_s;
        task.name = u"Back up documents"_s;
        task.trigger = Trigger::daily(7, 5);
        task.action = TaskAction::command(u"rsync -a ~/Documents /Volumes/Backup"_s);
        // Built by the same PlistBuilder, with the wrapper path of the model's own service,
        // instead of from the plain fixture. This is what lets the row show the task's name where
        // other jobs have only a label.
        ASSERT_TRUE(TestFiles::tryWrite(plistPath(0, task.label), PlistBuilder::data(task, model->service()->wrapperPath())));
        writePlist(0, u"local.mine"_s, u"<key>RunAtLoad</key><true/>"_s);
        // Cut off in the middle of the dictionary. The file exists and is found by the scan, but
        // it can't be parsed, which is what makes the row broken.
        ASSERT_TRUE(TestFiles::tryWrite(plistPath(0, u"local.broken"_s), "<plist><dict><key>Label</key>"));
        writePlist(0, u"com.vendor.user"_s);
        writePlist(1, u"com.vendor.agent"_s);
        writePlist(2, u"com.vendor.daemon"_s,
                   u"<key>StartCalendarInterval</key><dict><key>Hour</key><integer>10</integer>"
                   "<key>Minute</key><integer>0</integer></dict>"_s);
        writePlist(3, u"com.apple.thing"_s);
        writePlist(4, u"com.apple.failing"_s);
        // Process id 123 makes local.mine running. The "-" with status 1 means no process and a
        // last exit of 1, so com.vendor.user is failed. Labels missing here, such as
        // com.vendor.agent's, count as not loaded.
        answerList(u"123\t0\tlocal.mine\n-\t1\tcom.vendor.user\n"_s);
        // The system domain has no "list" answer of its own; its jobs come from the services block
        // of "print". There 0 stands for no process and "-" for no exit yet: the daemon is read as
        // loaded with neither value, com.apple.failing as loaded with last exit 1.
        launchctl->fake->answer(u"print"_s, {0, u"system = {\n\tservices = {\n\t\t0\t-\tcom.vendor.daemon\n"
                                             "\t\t0\t1\tcom.apple.failing\n\t}\n}\n"_s});
        // The answer goes by command alone, so the user domain and the system domain both get this
        // list. Tests that must tell the two apart use answerExactly instead.
        launchctl->fake->answer(u"print-disabled"_s, {0, u"disabled services = {\n\t\"local.pellimore.backup\" => disabled\n}\n"_s});
    }

    // Keeps the order the model returns, so comparing with a list checks the pane's filter and its
    // sorting at once.
    QStringList visibleLabels(Pane pane) const
    {
        QStringList labels;
        for (const JobRow &row : model->visibleRows(pane))
            labels.append(row.entry.label);
        return labels;
    }

    // Members are destroyed in reverse order: the model goes first, then the launchctl and the
    // fakes whose services it was built on. Keep the model last.
    FakeServices fakes;
    std::shared_ptr<ScriptedLaunchctl> launchctl = std::make_shared<ScriptedLaunchctl>();
    std::unique_ptr<AppModel> model;
};

} // namespace

// Fills every part a snapshot has, then checks the parts, the order of the launchctl calls and the
// rows made from them. The signal spies are set up before the refresh, since `loading` changes
// already while refresh() is being called.
TEST_F(Tree, refreshLoadsEveryPartInOrderOffTheGuiThread)
{
    writeEveryKind();
    // The start, 1714978800, is 07:00 UTC on 6 May 2024. The next record starts an hour earlier
    // and failed with exit code 2, so a latest run picked wrongly would show up in the exit code
    // as well as in the time.
    writeRun(u"local.mine"_s, u"1714978800-1.run"_s, {1714978800, 1714978805, 0, {}, {}});
    writeRun(u"local.mine"_s, u"1714975200-1.run"_s, {1714975200, 1714975205, 2, {}, {}});
    // A history folder without any record must not add a key to `latest`, which is checked below
    // to hold local.mine alone.
    ASSERT_TRUE(QDir().mkpath(fakes.paths().historyFolder() + u"/local.empty"_s));
    const EventRules rules{1, {EventRule{u"local.pellimore.backup"_s, AgentEvent::Idle, 15}}};
    ASSERT_TRUE(TestFiles::tryWrite(fakes.paths().eventsFile(), rules.encode()));
    const QString backupName = u"local.old 2024-01-02 150405.plist"_s;
    ASSERT_TRUE(TestFiles::tryWrite(fakes.paths().backupsFolder() + u"/"_s + backupName, JobFixtures::plist(u"local.old"_s)));
    fakes.loginItems->setStatus(1);

    QSignalSpy loading(model.get(), &AppModel::loadingChanged);
    QSignalSpy snapshots(model.get(), &AppModel::snapshotChanged);
    const QFuture<void> refresh = model->refresh();
    EXPECT_TRUE(model->loading());
    EXPECT_EQ(snapshots.count(), 0);  // stored only back on the GUI thread
    ASSERT_TRUE(finished(refresh));

    EXPECT_FALSE(model->loading());
    // Once when it turns true inside refresh(), once when it turns false at the end.
    EXPECT_EQ(loading.count(), 2);
    EXPECT_EQ(snapshots.count(), 1);
    const Snapshot &snapshot = model->snapshot();
    QStringList labels;
    for (const JobEntry &entry : snapshot.entries)
        labels.append(entry.label);
    // Sorted by label across all five folders, not folder by folder: the first entry comes from
    // the folder with index 4, the last from index 0.
    EXPECT_EQ(labels, (QStringList{u"com.apple.failing"_s, u"com.apple.thing"_s, u"com.vendor.agent"_s, u"com.vendor.daemon"_s,
                                   u"com.vendor.user"_s, u"local.broken"_s, u"local.mine"_s, u"local.pellimore.backup"_s}));
    EXPECT_EQ(snapshot.state.user, (QHash<QString, LoadedJob>{{u"local.mine"_s, {123, 0}}, {u"com.vendor.user"_s, {{}, 1}}}));
    EXPECT_EQ(snapshot.state.system,
              (QHash<QString, LoadedJob>{{u"com.vendor.daemon"_s, {{}, {}}}, {u"com.apple.failing"_s, {{}, 1}}}));
    EXPECT_EQ(snapshot.state.userDisabled, (QHash<QString, bool>{{u"local.pellimore.backup"_s, true}}));
    ASSERT_EQ(snapshot.latest.keys(), QList<QString>{u"local.mine"_s});
    EXPECT_EQ(snapshot.latest[u"local.mine"_s].exitCode, 0);
    EXPECT_EQ(snapshot.rules, rules);
    EXPECT_EQ(snapshot.backups, QList<Backup>{Backup::fromFile(fakes.paths().backupsFolder(), backupName)});
    EXPECT_EQ(model->agentState(), AgentState::On);
    // The whole conversation, in order: the user's jobs, the system's jobs, then the overrides of
    // each domain. Nothing is selected, so no job is asked about on its own.
    EXPECT_EQ(launchctl->fake->calls(), (QList<QStringList>{{u"list"_s},
                                                            {u"print"_s, u"system"_s},
                                                            {u"print-disabled"_s, u"gui/501"_s},
                                                            {u"print-disabled"_s, u"system"_s}}));

    // Rows on the pinned clock (Monday 6 May 2024, 9:00 UTC).
    const std::optional<JobRow> mine = rowOf(*model, u"local.mine"_s);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->status, RowStatus::Running);
    EXPECT_EQ(mine->lastRun, QDateTime(QDate(2024, 5, 6), QTime(7, 0), QTimeZone::utc()));
    EXPECT_EQ(mine->resultText(), u"Finished OK"_s);
    EXPECT_EQ(mine->schedule, u"At login"_s);
    const std::optional<JobRow> daemon = rowOf(*model, u"com.vendor.daemon"_s);
    ASSERT_TRUE(daemon);
    // The clock stands at 9:00, so today's 10:00 is still ahead.
    EXPECT_EQ(daemon->nextRun, QDateTime(QDate(2024, 5, 6), QTime(10, 0), QTimeZone::utc()));
    // It is loaded, but it has neither a run record nor a last exit, so there is no result to
    // name.
    EXPECT_EQ(daemon->resultText(), u"—"_s);
    const std::optional<JobRow> task = rowOf(*model, u"local.pellimore.backup"_s);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->name, u"Back up documents"_s);
    EXPECT_EQ(task->status, RowStatus::Off);
    // The task is due daily at 7:05, but a job that is turned off will not start, so no time is
    // given.
    EXPECT_EQ(task->nextRun, std::nullopt);
    // Only the clock moves, with no refresh in between. At 10:30 today's 10:00 has passed and the
    // next run is tomorrow's, so the time is worked out when the row is asked for and not stored
    // in the snapshot.
    fakes.now = QDateTime(QDate(2024, 5, 6), QTime(10, 30), QTimeZone::utc());
    EXPECT_EQ(rowOf(*model, u"com.vendor.daemon"_s)->nextRun, QDateTime(QDate(2024, 5, 7), QTime(10, 0), QTimeZone::utc()));
}

TEST_F(Tree, panesFilterByOwnershipAndStatusInTheDefaultOrder)
{
    writeEveryKind();
    ASSERT_TRUE(finished(model->refresh()));

    struct Case {
        Pane pane;
        QStringList labels;
    };
    // The lists also settle what counts as failing: a broken plist, a failed job and another app's
    // job that isn't loaded, but not the task that was turned off on purpose. Apple's jobs appear
    // in their own pane alone, so com.apple.failing is in neither Failing nor All. Backups and
    // Agent list no jobs.
    const Case cases[] = {
        {Pane::Mine, {u"local.broken"_s, u"local.pellimore.backup"_s, u"local.mine"_s}},
        {Pane::Failing, {u"local.broken"_s, u"com.vendor.user"_s, u"com.vendor.agent"_s}},
        {Pane::All, {u"local.broken"_s, u"com.vendor.user"_s, u"com.vendor.agent"_s, u"local.pellimore.backup"_s,
                     u"local.mine"_s, u"com.vendor.daemon"_s}},
        {Pane::OtherApps, {u"com.vendor.user"_s, u"com.vendor.agent"_s, u"com.vendor.daemon"_s}},
        {Pane::Apple, {u"com.apple.failing"_s, u"com.apple.thing"_s}},
        {Pane::Backups, {}},
        {Pane::Agent, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Panes::rawValue(c.pane).toStdString());
        EXPECT_EQ(visibleLabels(c.pane), c.labels);
    }
    // The six rows of All and the two of Apple: rows() is not filtered by pane.
    EXPECT_EQ(model->rows().size(), 8);

    // A column sort replaces the default order.
    model->setSortOrder({RowSort{RowSort::Key::NextRun}, RowSort{RowSort::Key::Name, Qt::DescendingOrder}});
    // The daemon is the only one of the three with a next run, and rows without one come after it.
    // The other two tie on the first key, so the second decides, and descending puts "user" before
    // "agent".
    EXPECT_EQ(visibleLabels(Pane::OtherApps), (QStringList{u"com.vendor.daemon"_s, u"com.vendor.user"_s, u"com.vendor.agent"_s}));
}

// The search narrows the rows of the pane and ignores case. It leaves their order alone, so the
// expected lists are those of the pane test with rows left out.
TEST_F(Tree, searchKeepsRowsWhoseNameLabelOrScheduleContainsTheTrimmedText)
{
    writeEveryKind();
    ASSERT_TRUE(finished(model->refresh()));
    struct Case {
        const char *search;
        Pane pane;
        QStringList labels;
    };
    // The first case is trimmed of a tab and spaces before it is compared. The one of spaces alone
    // is empty after trimming and keeps every row of the pane. "vendor" finds nothing in Apple's
    // pane although other panes have matches: the pane's filter still holds.
    const Case cases[] = {
        {" \tVENDOR  ", Pane::All, {u"com.vendor.user"_s, u"com.vendor.agent"_s, u"com.vendor.daemon"_s}},
        {"documents", Pane::All, {u"local.pellimore.backup"_s}},              // the task's name
        {"at LOGIN", Pane::Mine, {u"local.mine"_s}},                           // the schedule
        {"10:00 am", Pane::OtherApps, {u"com.vendor.daemon"_s}},
        {"vendor", Pane::Failing, {u"com.vendor.user"_s, u"com.vendor.agent"_s}},
        {"vendor", Pane::Apple, {}},
        {"   ", Pane::OtherApps, {u"com.vendor.user"_s, u"com.vendor.agent"_s, u"com.vendor.daemon"_s}},
        {"nothing like it", Pane::All, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        model->setSearch(QString::fromUtf8(c.search));
        EXPECT_EQ(visibleLabels(c.pane), c.labels);
    }
}

TEST_F(Tree, damagedFilesAndAFailingLaunchctlGiveEmptyPartsNeverAFailedRefresh)
{
    writePlist(0, u"local.good"_s);
    // The length is given because the bytes contain a zero, where a plain C string would end. The
    // file begins like a binary plist but has nothing usable after that.
    ASSERT_TRUE(TestFiles::tryWrite(plistPath(0, u"local.binary-junk"_s), QByteArray("bplist00\xff\x00\x01", 11)));
    ASSERT_TRUE(TestFiles::tryWrite(plistPath(0, u"local.not-a-dict"_s), "<plist><string>x</string></plist>"));
    ASSERT_TRUE(TestFiles::tryWrite(plistPath(1, u"com.vendor.empty"_s), ""));
    const QString history = fakes.paths().historyFolder();
    ASSERT_TRUE(TestFiles::tryWrite(history + u"/local.good/notes.txt"_s, "not a record"));
    // The name is that of a proper record, so only its contents can rule it out. The next line
    // does the reverse, with a proper name on a folder, and the one after that puts a file where a
    // label's folder belongs.
    ASSERT_TRUE(TestFiles::tryWrite(history + u"/local.good/1714978800-1.run"_s, "garbage\nstart=1\n"));
    ASSERT_TRUE(QDir().mkpath(history + u"/local.good/1714978801-1.run"_s));
    ASSERT_TRUE(TestFiles::tryWrite(history + u"/stray-file"_s, "x"));
    ASSERT_TRUE(QDir().mkpath(fakes.paths().eventsFile()));  // a folder where "events.json" belongs
    ASSERT_TRUE(TestFiles::tryWrite(fakes.paths().backupsFolder(), "a file, not a folder"));

    struct Case {
        const char *name;
        CommandResult answer;
    };
    // Two ways to fail: status -1, where the command never ran, and a nonzero exit with output
    // that resembles launchctl's syntax but breaks off inside a string and leaves out columns.
    const Case launchctlCases[] = {
        {"launchctl missing", {-1, u"execvp: No such file or directory"_s}},
        {"launchctl printing garbage", {3, u"\x01\x02 = {{{\n\"unterminated => \n-\t\n\t\t\n"_s}},
    };
    for (const Case &c : launchctlCases) {
        SCOPED_TRACE(c.name);
        for (const QString &command : {u"list"_s, u"print"_s, u"print-disabled"_s})
            launchctl->fake->answer(command, c.answer);
        ASSERT_TRUE(finished(model->refresh()));
        EXPECT_FALSE(model->loading());
        const Snapshot &snapshot = model->snapshot();
        // The three unreadable plists stay in the list beside local.good. A damaged file is shown
        // as a broken row and never dropped, so the user can find it.
        EXPECT_EQ(snapshot.entries.size(), 4);
        // Garbage may parse into stray labels, but none of a job found: every row stays unloaded.
        if (c.answer.status == -1) {
            EXPECT_EQ(snapshot.state, LaunchState());
        }
        EXPECT_TRUE(snapshot.latest.isEmpty());
        EXPECT_EQ(snapshot.rules, EventRules());
        EXPECT_TRUE(snapshot.backups.isEmpty());

        QStringList broken;
        for (const JobRow &row : model->rows()) {
            if (row.status == RowStatus::Broken) {
                broken.append(row.entry.label);
                EXPECT_EQ(row.schedule, u"Can't read the plist"_s);
            } else {
                EXPECT_EQ(row.status, RowStatus::NotLoaded);
            }
        }
        // None of these files holds a label that can be read, so the labels come from the file
        // names.
        EXPECT_EQ(broken, (QStringList{u"com.vendor.empty"_s, u"local.binary-junk"_s, u"local.not-a-dict"_s}));
    }
}

// Follows one selection through two refreshes: first its file is still there, then it has been
// deleted.
TEST_F(Tree, aSelectionWhosePlistIsGoneIsClearedWithItsDetail)
{
    writePlist(0, u"local.a"_s);
    writePlist(0, u"local.b"_s);
    ASSERT_TRUE(finished(model->refresh()));
    model->setSelection(plistPath(0, u"local.a"_s));
    ASSERT_TRUE(finished(model->loadDetail()));
    ASSERT_TRUE(model->detail());
    ASSERT_TRUE(model->selectedRow());
    EXPECT_TRUE(model->detail()->belongsTo(*model->selectedRow()));

    // A selection that survives a refresh gets its detail loaded again.
    QSignalSpy details(model.get(), &AppModel::detailChanged);
    ASSERT_TRUE(finished(model->refresh()));
    // Exactly one change: the old detail stays until the new one replaces it, with no empty detail
    // in between. The count is read as soon as the refresh has finished, so its future covers
    // loading the detail too.
    EXPECT_EQ(details.count(), 1);
    EXPECT_EQ(model->selection(), plistPath(0, u"local.a"_s));

    ASSERT_TRUE(QFile::remove(plistPath(0, u"local.a"_s)));
    // Created only now, so it counts the clearing by the refresh and not the selection made at the
    // start.
    QSignalSpy selections(model.get(), &AppModel::selectionChanged);
    ASSERT_TRUE(finished(model->refresh()));
    EXPECT_EQ(selections.count(), 1);
    EXPECT_EQ(model->selection(), std::nullopt);
    EXPECT_EQ(model->selectedRow(), std::nullopt);
    EXPECT_EQ(model->detail(), std::nullopt);
}

TEST_F(Tree, selectedRowMatchesThePathExactly)
{
    writePlist(0, u"local.a"_s);
    ASSERT_TRUE(finished(model->refresh()));
    EXPECT_EQ(model->selectedRow(), std::nullopt);
    // Neither a trailing slash nor another case may match. Paths are compared as text, even where
    // the file system would open the same file for both spellings.
    model->setSelection(plistPath(0, u"local.a"_s) + u"/"_s);
    EXPECT_EQ(model->selectedRow(), std::nullopt);
    model->setSelection(plistPath(0, u"local.A"_s));
    EXPECT_EQ(model->selectedRow(), std::nullopt);
    model->setSelection(plistPath(0, u"local.a"_s));
    ASSERT_TRUE(model->selectedRow());
    EXPECT_EQ(model->selectedRow()->entry.label, u"local.a"_s);
}

// The refresh that ends last is shown; the first to end clears `loading`.
TEST_F(Tree, overlappingRefreshesStoreTheirSnapshotsAsTheyArrive)
{
    writePlist(0, u"local.first"_s);
    // Stops the first refresh at its "list" call. The hold catches a single call, which is why the
    // second refresh, making the same call, can run to its end meanwhile.
    launchctl->hold({u"list"_s});
    QSignalSpy loading(model.get(), &AppModel::loadingChanged);
    const QFuture<void> slow = model->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return launchctl->held() == 1; }, 20000));  // its scan is done

    // Written once the first refresh is known to have scanned the folders. It can therefore be in
    // the second snapshot only, which tells the two apart: two entries against one.
    writePlist(0, u"local.second"_s);
    const QFuture<void> quick = model->refresh();
    ASSERT_TRUE(finished(quick));
    EXPECT_FALSE(slow.isFinished());
    EXPECT_EQ(model->snapshot().entries.size(), 2);
    EXPECT_FALSE(model->loading());
    // True when the first refresh began and false when the quick one ended. Starting a refresh
    // while another is loading changes nothing, so it sends no signal.
    EXPECT_EQ(loading.count(), 2);

    launchctl->release();
    ASSERT_TRUE(finished(slow));
    // The older scan arrives later and replaces the newer snapshot, so local.second is missing
    // until another refresh. The count of `loading` changes stays at 2, because it was false
    // already.
    ASSERT_EQ(model->snapshot().entries.size(), 1);
    EXPECT_EQ(model->snapshot().entries.first().label, u"local.first"_s);
    EXPECT_FALSE(model->loading());
    EXPECT_EQ(loading.count(), 2);
}

// Work still running when the application ends would outlive Qt's thread pool (the shared model
// is never destroyed), so the end of the event loop waits for it.
TEST_F(Tree, theApplicationsEndWaitsForWorkUnderWay)
{
    writePlist(0, u"local.first"_s);
    launchctl->hold({u"list"_s});
    const QFuture<void> slow = model->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return launchctl->held() == 1; }, 20000));

    // The release has to come from another thread, because this one is about to block in the
    // aboutToQuit handler. The delay of 300 ms gives the handler time to start waiting while the
    // call is still held; released at once, the work might be over before there was anything to
    // wait for.
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        launchctl->release();
    });
    // Called by name because aboutToQuit is a private signal that only QCoreApplication can emit.
    // The direct connection makes the call return only when the handlers have returned, so by then
    // the wait is over.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    releaser.join();
    // The refresh's own end is a queued call, which the ended event loop would have run.
    QCoreApplication::processEvents();
    ASSERT_EQ(model->snapshot().entries.size(), 1);
    EXPECT_FALSE(model->loading());
}

// A detail that arrives after the selection moved on is stored, but it is not the new row's.
TEST_F(Tree, aLateDetailIsNeverTheDetailOfAnotherRow)
{
    writePlist(0, u"local.loaded"_s);
    writePlist(0, u"local.other"_s);
    // Only local.loaded is listed as loaded, so only its detail needs a "print" call. The detail
    // of local.other asks launchctl nothing and can't be caught by the hold below.
    answerList(u"-\t0\tlocal.loaded\n"_s);
    ASSERT_TRUE(finished(model->refresh()));

    // Given with its target, so the hold waits for this job's own "print" and not for the one
    // about the system domain.
    launchctl->hold({u"print"_s, u"gui/501/local.loaded"_s});
    model->setSelection(plistPath(0, u"local.loaded"_s));
    const QFuture<void> first = model->loadDetail();
    ASSERT_TRUE(QTest::qWaitFor([&] { return launchctl->held() == 1; }, 20000));

    model->setSelection(plistPath(0, u"local.other"_s));
    ASSERT_TRUE(finished(model->loadDetail()));
    ASSERT_TRUE(model->detail());
    EXPECT_TRUE(model->detail()->belongsTo(*model->selectedRow()));

    launchctl->release();
    ASSERT_TRUE(finished(first));
    ASSERT_TRUE(model->detail());
    // The late detail did replace the one stored for local.other. The model doesn't discard it, so
    // whoever shows a detail must first ask belongsTo about the selected row.
    EXPECT_EQ(model->detail()->id, plistPath(0, u"local.loaded"_s));
    EXPECT_FALSE(model->detail()->belongsTo(*model->selectedRow()));
}

TEST_F(Tree, selectingNoRowClearsTheDetailAtOnce)
{
    // Planted by hand, so there is a detail to clear although nothing was ever selected or loaded.
    model->setDetail(Detail{u"/somewhere.plist"_s, {}, {}, {}, u"x"_s});
    const QFuture<void> load = model->loadDetail();
    // Checked before any event is processed: without a selection there is no background work, and
    // the detail is already gone when loadDetail returns.
    EXPECT_TRUE(load.isFinished());
    EXPECT_EQ(model->detail(), std::nullopt);
}

TEST_F(Tree, detailHasTheNewestFiftyRunsAndTheChecksSeeTheNewest)
{
    writePlist(0, u"local.busy"_s, u"<key>ProgramArguments</key><array><string>/bin/true</string></array>"
                                   "<key>RunAtLoad</key><true/>"_s);
    // Eighty runs a minute apart, numbered 0 to 79, of which the newest fifty are 30 to 79. Only
    // run 79 carries a reason for being skipped, so the "skipped" finding appears only if the
    // checks look at the newest run.
    for (int run = 0; run < 80; ++run) {
        const qint64 start = 1714900000 + run * 60;
        writeRun(u"local.busy"_s, QString::number(start) + u"-1.run"_s,
                 {start, start + 1, 0, run == 79 ? std::optional(u"on battery"_s) : std::nullopt, {}});
    }
    answerList(u"-\t0\tlocal.busy\n"_s);
    ASSERT_TRUE(finished(model->refresh()));
    model->setSelection(plistPath(0, u"local.busy"_s));
    ASSERT_TRUE(finished(model->loadDetail()));

    ASSERT_TRUE(model->detail());
    const Detail &detail = *model->detail();
    ASSERT_EQ(detail.runs.size(), 50);
    // Newest first: run 79 starts at 1714904740, and the last one kept, run 30, at 1714901800.
    // Runs 0 to 29 are left out.
    EXPECT_EQ(detail.runs.first().start.toSecsSinceEpoch(), 1714900000 + 79 * 60);
    EXPECT_EQ(detail.runs.last().start.toSecsSinceEpoch(), 1714900000 + 30 * 60);
    QStringList ids;
    for (const Finding &finding : detail.findings)
        ids.append(finding.id);
    EXPECT_THAT(ids, testing::Contains(u"skipped"_s));
    EXPECT_THAT(ids, testing::Not(testing::Contains(u"plist"_s)));  // the linter passed it
    // An XML plist is shown as it is in the file, without being formatted again, so the text must
    // equal what the fixture wrote.
    EXPECT_EQ(detail.plistText, QString::fromUtf8(JobFixtures::plist(u"local.busy"_s,
        u"<key>ProgramArguments</key><array><string>/bin/true</string></array><key>RunAtLoad</key><true/>"_s)));
}

TEST_F(Tree, launchdFactsOnlyForLoadedJobsFromTheirDomain)
{
    writePlist(2, u"com.vendor.daemon"_s);
    writePlist(0, u"local.idle"_s);
    launchctl->fake->answer(u"print"_s, {0, u"system = {\n\tservices = {\n\t\t0\t-\tcom.vendor.daemon\n\t}\n}\n"_s});
    // An exact answer goes before the one given for the command alone. So "print system" still
    // gets the list of services, while the same command with the job's target gets this
    // description.
    launchctl->answerExactly({u"print"_s, u"system/com.vendor.daemon"_s},
                             {0, u"system/com.vendor.daemon = {\n\tstate = waiting\n\truns = 3\n}\n"_s});
    ASSERT_TRUE(finished(model->refresh()));

    // Forgets the calls made by the refresh, so that the list checked below holds those of
    // loadDetail alone. The exact answer set above still works afterwards.
    launchctl->fake->reset();
    model->setSelection(plistPath(2, u"com.vendor.daemon"_s));
    ASSERT_TRUE(finished(model->loadDetail()));
    ASSERT_TRUE(model->detail());
    ASSERT_TRUE(model->detail()->info);
    EXPECT_EQ(model->detail()->info->state, u"waiting"_s);
    EXPECT_EQ(model->detail()->info->runs, 3);
    // One call, with the target in the system domain because the job comes from a daemon folder.
    // The overrides and the job list are not read again; they are those of the last refresh.
    EXPECT_EQ(launchctl->fake->calls(), (QList<QStringList>{{u"print"_s, u"system/com.vendor.daemon"_s}}));

    launchctl->fake->reset();
    model->setSelection(plistPath(0, u"local.idle"_s));
    ASSERT_TRUE(finished(model->loadDetail()));
    ASSERT_TRUE(model->detail());
    EXPECT_EQ(model->detail()->info, std::nullopt);
    // launchctl has nothing to tell about a job that isn't loaded, so it isn't even asked.
    EXPECT_TRUE(launchctl->fake->calls().isEmpty());
}

TEST_F(Tree, theChecksReadTheOverrideOfTheJobsOwnDomain)
{
    // Each job is turned off only in its own domain and is not loaded; the other domain lists
    // nothing, so an override read from there would leave only "It isn't loaded".
    writePlist(0, u"local.off"_s);
    writePlist(2, u"com.vendor.off"_s);
    const CommandResult offList{0, u"disabled services = {\n\t\"local.off\" => disabled\n}\n"_s};
    const CommandResult offDaemonList{0, u"disabled services = {\n\t\"com.vendor.off\" => disabled\n}\n"_s};
    const CommandResult emptyList{0, u"disabled services = {\n}\n"_s};
    struct Case {
        const char *name;
        int folder;
        QString label;
        CommandResult userList;
        CommandResult systemList;
        std::optional<Finding::Fix> fix;
    };
    // Both jobs are reported as turned off, but only the user agent's finding offers to turn it
    // on; the daemon's has no fix.
    const Case cases[] = {
        {"user agent", 0, u"local.off"_s, offList, emptyList, Finding::Fix::turnOn()},
        {"daemon", 2, u"com.vendor.off"_s, emptyList, offDaemonList, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Exact answers give each domain its own list. Both are set anew for every case, and they
        // must be in place before the refresh, which is what reads the overrides.
        launchctl->answerExactly({u"print-disabled"_s, u"gui/501"_s}, c.userList);
        launchctl->answerExactly({u"print-disabled"_s, u"system"_s}, c.systemList);
        ASSERT_TRUE(finished(model->refresh()));
        model->setSelection(plistPath(c.folder, c.label));
        ASSERT_TRUE(finished(model->loadDetail()));
        ASSERT_TRUE(model->detail());
        const QList<Finding> &findings = model->detail()->findings;
        QStringList ids;
        for (const Finding &finding : findings)
            ids.append(finding.id);
        // Neither job is loaded, yet that isn't reported as well: being turned off already
        // explains it.
        EXPECT_THAT(ids, testing::Not(testing::Contains(u"loaded"_s)));
        const qsizetype off = ids.indexOf(u"disabled"_s);
        // Stops here if the finding is missing, since -1 is no valid index for the lines below.
        // The message lists the findings that were there instead.
        ASSERT_NE(off, -1) << ids.join(u' ').toStdString();
        EXPECT_EQ(findings.at(off).title, u"It's turned off"_s);
        EXPECT_EQ(findings.at(off).fix, c.fix);
    }
}

TEST_F(Tree, damagedPlistsAreLintedOutsideApplesFolders)
{
    // The closing plist tag is missing. The same bytes go into the user's folder and into one of
    // Apple's, so any difference between the findings comes from the place alone.
    const QByteArray damaged = "<plist><dict><key>Label</key><string>x</string></dict>";
    ASSERT_TRUE(TestFiles::tryWrite(plistPath(0, u"local.damaged"_s), damaged));
    ASSERT_TRUE(TestFiles::tryWrite(plistPath(4, u"com.apple.damaged"_s), damaged));
    ASSERT_TRUE(finished(model->refresh()));

    // Selects a path, loads its detail and returns the single finding expected there. It uses
    // EXPECT because an ASSERT can't return from a function with a value; an empty Finding then
    // fails the comparisons of the caller.
    const auto onlyFinding = [&](const QString &path) {
        model->setSelection(path);
        EXPECT_TRUE(finished(model->loadDetail()));
        EXPECT_TRUE(model->detail());
        EXPECT_EQ(model->detail()->findings.size(), 1);
        return model->detail() && !model->detail()->findings.isEmpty() ? model->detail()->findings.first() : Finding();
    };
    // The linter's message is the reader's diagnostic without the catalog's sentence around it.
    const Finding linted = onlyFinding(plistPath(0, u"local.damaged"_s));
    EXPECT_EQ(linted.id, u"plist"_s);
    EXPECT_FALSE(linted.detail.startsWith(u"It isn't a readable property list"_s)) << linted.detail.toStdString();
    EXPECT_TRUE(linted.detail.endsWith(u" launchd skips a plist it can't read."_s));
    // Apple's file is not handed to the linter, so here the reader's diagnostic keeps the sentence
    // around it.
    const Finding apple = onlyFinding(plistPath(4, u"com.apple.damaged"_s));
    EXPECT_EQ(apple.id, u"plist"_s);
    EXPECT_TRUE(apple.detail.startsWith(u"It isn't a readable property list"_s)) << apple.detail.toStdString();
    // A file that can't be parsed is still shown as it stands, as long as it can be read as text.
    EXPECT_EQ(model->detail()->plistText, QString::fromUtf8(damaged));
}

TEST_F(Tree, plistTextIsTheFileItsXmlFormOrASentence)
{
    const QString folder = home() + u"/files"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    // A binary plist of {Label: "x"}.
    ASSERT_TRUE(TestFiles::tryWrite(folder + u"/binary.plist"_s, binaryPlist({"d10102", "554c6162656c", "5178"})));
    ASSERT_TRUE(TestFiles::tryWrite(folder + u"/junk.plist"_s, QByteArray("\xff\xfe\x00\x01 not a plist", 17)));
    ASSERT_TRUE(TestFiles::tryWrite(folder + u"/text.plist"_s, "{ Label = \"caf\xc3\xa9\"; }"));
    // Opening a pipe for reading blocks until somebody opens it for writing, and nobody does here.
    // The test therefore also shows that such a file is given up without hanging.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + u"/pipe.plist"_s).constData(), 0600), 0);
    // One byte over 4 MiB, 4194305 in all. The spaces would read as text without trouble, so it is
    // the size that earns the sentence below.
    ASSERT_TRUE(TestFiles::tryWrite(folder + u"/huge.plist"_s, QByteArray(4 * 1024 * 1024 + 1, ' ')));

    struct Case {
        const char *file;
        JobSource::Place place;
        const char *text;  // nothing: the XML form below
    };
    const Case cases[] = {
        {"binary.plist", JobSource::Place::User, nullptr},
        {"junk.plist", JobSource::Place::User, "Can't read this file."},
        {"text.plist", JobSource::Place::User, "{ Label = \"café\"; }"},
        {"pipe.plist", JobSource::Place::User, "Can't read this file."},
        {"huge.plist", JobSource::Place::Shared, "Can't read this file."},
        {"missing.plist", JobSource::Place::User, "Can't read this file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        JobRow row;
        // The row is made up and not scanned, because a folder scan is not what is tested here.
        // The entry starts out broken and then gets the path of the file in question, which for
        // the last case doesn't exist.
        row.entry = JobFixtures::brokenEntry(u"x"_s, JobFixtures::folder(folder, c.place, false));
        row.entry.path = folder + u"/"_s + QString::fromUtf8(c.file);
        // buildDetail gets all it needs as arguments, so it can be called without a refresh, a
        // selection or a background thread. The fixed locale and time zone keep the result
        // independent of the machine.
        const Detail detail = AppModel::buildDetail(row, *model->service(), Snapshot(), false, *fakes.files,
                                                    QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc());
        EXPECT_EQ(detail.id, row.entry.path);
        if (c.text) {
            EXPECT_EQ(detail.plistText, QString::fromUtf8(c.text));
        } else {
            EXPECT_TRUE(detail.plistText.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"_s)) << detail.plistText.toStdString();
            EXPECT_TRUE(detail.plistText.contains(u"<key>Label</key>\n\t<string>x</string>"_s)) << detail.plistText.toStdString();
        }
        EXPECT_FALSE(detail.findings.isEmpty());
    }
}

TEST_F(Tree, agentRunsOnlyWithAProcessInTheUserDomain)
{
    const QString agent = u"com.orbex42.Zentrova.agent"_s;
    EXPECT_FALSE(model->agentRunning());  // before the first load
    struct Case {
        const char *name;
        LaunchState state;
        bool running;
    };
    // The three states differ in one thing each: a process in the user domain, the same job
    // without a process, and the same process in the system domain. Only the first counts as
    // running.
    LaunchState withProcess;
    withProcess.user.insert(agent, LoadedJob{321, {}});
    LaunchState loadedOnly;
    loadedOnly.user.insert(agent, LoadedJob{{}, 0});
    LaunchState systemOnly;
    systemOnly.system.insert(agent, LoadedJob{321, {}});
    const Case cases[] = {{"with a process", withProcess, true},
                          {"loaded without a process", loadedOnly, false},
                          {"in the system domain", systemOnly, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Snapshot snapshot;
        snapshot.state = c.state;
        // Storing a snapshot directly skips launchctl altogether, so agentRunning is tested on the
        // state alone.
        model->setSnapshot(snapshot);
        EXPECT_EQ(model->agentRunning(), c.running);
    }
}

TEST_F(Tree, minePrefixListTrimsSpacesAndTabsAndDropsEmptyPieces)
{
    // The second text splits at its commas into " local.", an empty piece and " com.me.\t";
    // trimming gives "local." and "com.me.", and the empty piece is dropped. The third shows that
    // duplicates stay and that a no-break space is trimmed like an ordinary one.
    const std::pair<const char *, QStringList> cases[] = {
        {"local.", {u"local."_s}},
        {" local.,, com.me.\t", {u"local."_s, u"com.me."_s}},
        {"a.,a.,\u00a0b.", {u"a."_s, u"a."_s, u"b."_s}},
        {" , \t,", {}},
        {"x.\n", {u"x.\n"_s}},  // line breaks are not trimmed
    };
    for (const auto &[text, prefixes] : cases) {
        SCOPED_TRACE(text);
        model->setMinePrefixesText(QString::fromUtf8(text));
        EXPECT_EQ(model->minePrefixList(), prefixes);
    }
}

// The prefixes decide at the next refresh which jobs are the user's own.
TEST_F(Tree, refreshUsesTheCurrentPrefixes)
{
    writePlist(0, u"com.me.sync"_s);
    writePlist(0, u"local.tool"_s);
    ASSERT_TRUE(finished(model->refresh()));
    EXPECT_EQ(visibleLabels(Pane::Mine), QStringList{u"local.tool"_s});
    model->setMinePrefixesText(u"com.me., local."_s);
    // Still the old list although com.me. is now among the prefixes: ownership is stored with the
    // scanned entries, so new prefixes show only after the refresh below.
    EXPECT_EQ(visibleLabels(Pane::Mine), QStringList{u"local.tool"_s});
    ASSERT_TRUE(finished(model->refresh()));
    EXPECT_EQ(visibleLabels(Pane::Mine), (QStringList{u"com.me.sync"_s, u"local.tool"_s}));
}

// The model against the launchctl stand-in that SystemLaunchctl runs here, over a launchd tree in
// a temporary home: a saved task run once through the real run wrapper, a job of the user's own
// turned on, one turned off, one never loaded, and a daemon the (empty) system domain lacks.
TEST(AppModelEndToEnd, refreshAndDetailReadWhatLaunchctlKeeps)
{
    FakeServices fakes;
    QTemporaryDir launchd;
    ASSERT_TRUE(launchd.isValid());
    // The wrapper's shell and the stand-in read the test's home and state folders.
    const ScopedVariable homeVariable("HOME", QFile::encodeName(fakes.home()));
    const ScopedVariable stateVariable("PELLIMORE_LAUNCHCTL_STATE", QFile::encodeName(launchd.path()));
    fakes.uid = ::getuid();  // the stand-in keeps the calling user's domain only
    AppServices services = fakes.services();
    // The real class, which starts a process for each command, in place of a scripted answer.
    // Everything checked below has passed through command output and its parsing.
    services.launchctl = std::make_shared<SystemLaunchctl>();
    AppModel model(services);
    const QString daemons = fakes.home() + u"/root/Library/LaunchDaemons"_s;
    model.setSources({JobFixtures::userAgents(fakes.home()), JobFixtures::folder(daemons, JobSource::Place::Shared, true)});
    TaskService &service = *model.service();
    const QString agents = fakes.paths().launchAgents;

    TaskDefinition task;
    task.label = u"local.pellimore.hello"_s;
    task.name = u"Say hello"_s;
    task.trigger = Trigger::daily(6, 0);
    task.action = TaskAction::command(u"echo hello"_s);
    // Saved and loaded in one step, so the task is already ready at the first refresh. The path
    // returned is used again below, as the selection and as the path launchctl should report.
    const QString taskPlist = service.save(task, std::nullopt, /*load=*/true);
    // Three plain jobs that are only written, not loaded. Below, local.tool is turned on and
    // local.off turned off, while local.idle is left alone to show the status of an untouched job.
    for (const QString &label : {u"local.tool"_s, u"local.off"_s, u"local.idle"_s}) {
        ASSERT_TRUE(TestFiles::tryWrite(agents + u"/"_s + label + u".plist"_s,
                                           JobFixtures::plist(label, u"<key>ProgramArguments</key><array>"
                                                                      "<string>/bin/true</string></array>"_s)));
    }
    ASSERT_TRUE(TestFiles::tryWrite(daemons + u"/com.vendor.daemon.plist"_s, JobFixtures::plist(u"com.vendor.daemon"_s)));
    ASSERT_TRUE(finished(model.refresh()));

    // Looks the row up afresh at each call, so it follows the latest refresh. A missing row is
    // recorded as a failure and replaced by an empty one, since a function returning a value can't
    // use ASSERT.
    const auto row = [&model](const QString &label) {
        const std::optional<JobRow> found = rowOf(model, label);
        if (!found)
            ADD_FAILURE() << "no row for " << label.toStdString();
        return found.value_or(JobRow());
    };
    EXPECT_EQ(row(task.label).status, RowStatus::Ready);
    ASSERT_NO_THROW(service.setEnabled(row(u"local.tool"_s).entry, true));
    ASSERT_NO_THROW(service.setEnabled(row(u"local.off"_s).entry, false));
    // No launchd fires the calendar here; starting it by hand stands in for six o'clock.
    ASSERT_NO_THROW(service.runNow(row(task.label).entry));
    const HistoryStore history{fakes.paths().historyFolder()};
    // The run goes on in the background after runNow returns. A record can be there before the run
    // is over, so the wait is for one that has an end.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::optional<RunRecord> newest = history.latest(task.label);
        return newest && newest->end;
    }, 20000));
    // A second wait, because the wrapper writes its record while its own process is still alive.
    // Refreshing before launchctl knows the exit could still find the task running and not ready.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return LaunchState::read(*services.launchctl, fakes.uid).user.value(task.label).lastExit.has_value();
    }, 20000));

    ASSERT_TRUE(finished(model.refresh()));
    const JobRow hello = row(task.label);
    EXPECT_EQ(hello.status, RowStatus::Ready);
    EXPECT_EQ(hello.name, u"Say hello"_s);
    EXPECT_EQ(hello.schedule, u"Every day at 6:00 AM"_s);
    EXPECT_EQ(hello.resultText(), u"Finished OK"_s);
    // Only that there is a time: the run took place on the real clock, not on the pinned one, so
    // no fixed value can be expected.
    EXPECT_TRUE(hello.lastRun);
    // The pinned clock stands at 9:00 on 6 May, past six o'clock, so the next run is on the 7th.
    EXPECT_EQ(hello.nextRun, QDateTime(QDate(2024, 5, 7), QTime(6, 0), QTimeZone::utc()));
    EXPECT_EQ(row(u"local.tool"_s).status, RowStatus::Ready);
    EXPECT_EQ(row(u"local.off"_s).status, RowStatus::Off);
    EXPECT_EQ(row(u"local.idle"_s).status, RowStatus::NotLoaded);
    EXPECT_EQ(row(u"com.vendor.daemon"_s).status, RowStatus::NotLoaded);
    EXPECT_FALSE(model.agentRunning());

    model.setSelection(taskPlist);
    ASSERT_TRUE(finished(model.loadDetail()));
    ASSERT_TRUE(model.detail());
    const Detail &detail = *model.detail();
    EXPECT_TRUE(detail.belongsTo(*model.selectedRow()));
    ASSERT_EQ(detail.runs.size(), 1);
    EXPECT_EQ(detail.runs.first().output, u"hello"_s);
    ASSERT_TRUE(detail.info);
    // The count comes from launchctl and the record above from the history folder. One in each
    // shows that both saw the same single start.
    EXPECT_EQ(detail.info->runs, 1);
    EXPECT_EQ(detail.info->path, taskPlist);
    QFile plist(taskPlist);
    ASSERT_TRUE(plist.open(QIODevice::ReadOnly));
    EXPECT_EQ(detail.plistText, QString::fromUtf8(plist.readAll()));
    QStringList findings;
    for (const Finding &finding : detail.findings)
        findings.append(finding.id);
    // Only these three are ruled out, not every finding: the task must count as loaded, its plist
    // as valid and its wrapper as in order, while other remarks don't fail the test.
    EXPECT_THAT(findings, testing::Not(testing::Contains(u"loaded"_s)));
    EXPECT_THAT(findings, testing::Not(testing::Contains(u"plist"_s)));
    EXPECT_THAT(findings, testing::Not(testing::Contains(u"wrapper"_s)));

    // Takes the two jobs that are still loaded out of the domain again. local.off and local.idle
    // are not loaded, so they need no such call.
    for (const QString &label : {task.label, u"local.tool"_s})
        services.launchctl->run({u"bootout"_s, service.serviceTarget(label)});
}
