// Pictures of the job detail for a reviewer (saved when PELLIMORE_SHOTS_DIR is set): each tab of a
// realistic task with runs, findings and its plist, another app's job, and the empty detail.
#include "Zentrova/detail/JobDetailView.h"

#include "launchd/PlistBuilder.h"
#include "tasks/ZentrovaPaths.h"
#include "TestFiles.h"
#include "Zentrova/detail/RunRow.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/SnapshotBuilder.h"

#include "Screenshot.h"

#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>

#include <memory>

using namespace Qt::StringLiterals;
using Tab = AppModel::DetailTab;

namespace {

// The size of the detail side of the main window at its default size.
constexpr QSize kDetailSize(940, 560);

// Places a run by its age in minutes: 14 * 60 gives a start 50,400 seconds before `now`. Without
// `seconds` the run has no end, which stands for one that is still going or was stopped; 0 gives
// an end equal to the start, as the skipped run has.
RunRecord record(const QDateTime &now, const QString &id, qint64 minutesAgo, std::optional<qint64> seconds,
                 std::optional<qint64> exit, const QString &output, std::optional<QString> skipped = {})
{
    RunRecord run;
    run.id = id;
    run.label = u"local.pellimore.back-up-photos"_s;
    run.name = u"Back Up Photos"_s;
    run.start = now.addSecs(-60 * minutesAgo);
    if (seconds)
        run.end = run.start.addSecs(*seconds);
    run.exitCode = exit;
    run.output = output;
    run.skipped = std::move(skipped);
    return run;
}

// GoogleTest builds a new fixture for each test, so no selection or tab carries over. The tests
// change the model, the view rebuilds itself from the model's signals, and the window is then
// pictured.
class DetailShots : public testing::Test
{
protected:
    DetailShots() : model(fakes.services()), jobs(fakes.home(), fakes.now)
    {
        window->resize(kDetailSize);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new JobDetailView(model, window.get());
        layout->addWidget(view);
    }

    QImage shoot(const QString &name)
    {
        const QImage image = Screenshot::take(window.get(), name);
        // A top-level window grows when its layout needs more room than it was given, so this also
        // catches content that no longer fits. Dividing by the pixel ratio compares logical sizes:
        // 1880 x 1120 at ratio 2 is 940 x 560.
        EXPECT_EQ(image.size() / image.devicePixelRatio(), kDetailSize);
        return image;
    }

    // Shows `detail` for the job at `path` and shoots its General and History tabs, named after
    // `prefix`.
    void shootGeneralAndHistory(const QString &path, const Detail &detail, const QString &prefix)
    {
        // The job must already be in `jobs`, since the snapshot is taken here. The first picture
        // sets no tab and so depends on the model starting on General.
        model.setSnapshot(jobs.snapshot());
        model.setSelection(path);
        model.setDetail(detail);
        shoot(prefix + u"-general"_s);
        model.setDetailTab(Tab::History);
        shoot(prefix + u"-history"_s);
    }

    // The order matters: the model is built from the services of `fakes`, and `window`, declared
    // later, is destroyed first, taking the view with it while the model it refers to still
    // exists.
    FakeServices fakes;
    AppModel model;
    SnapshotBuilder jobs;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    JobDetailView *view = nullptr;
};

} // namespace

// The data is written by hand and has to agree with itself: exit code 23 and an age of 14 hours
// appear in the launchd state, the last run, the newest record and the first finding.
TEST_F(DetailShots, eachTabOfARealisticTask)
{
    const QString script = fakes.home() + u"/bin/back-up-photos.sh"_s;
    ASSERT_TRUE(TestFiles::tryWrite(script, "#!/bin/zsh\nrsync -a ~/Pictures /Volumes/Backup\n"));
    TaskDefinition task;
    task.name = u"Back Up Photos"_s;
    task.label = TaskDefinition::suggestedLabel(task.name);
    task.trigger = Trigger::weekly({1, 3, 5}, 21, 30);
    task.action = TaskAction::script(script, {u"--verbose"_s});
    task.workingDirectory = fakes.home();
    task.conditions.acPower = true;
    // The window from 20:00 to 23:30 holds the 21:30 start and is the one the "conditions" finding
    // spells out.
    task.conditions.window = HourWindow(20, 0, 23, 30);
    task.retry = RetryPolicy{2, 300};
    const QString path = jobs.task(task, SnapshotBuilder::Launchd::exited(23),
                                   SnapshotBuilder::Run::ended(14 * 60, 23));
    // The plist goes to the path `jobs.task` returned, with the same content that
    // `detail.plistText` gets below.
    ASSERT_TRUE(TestFiles::tryWrite(path, PlistBuilder::data(task, ZentrovaPaths(fakes.home()).binFolder()
                                                                          + u"/pellimore-run"_s)));

    Detail detail;
    // The id has to be the selected row's path, or the view treats the detail as absent and the
    // pictures show no runs or findings.
    detail.id = path;
    const QDateTime now = fakes.now;
    // Newest first, as HistoryTab expects. The four cover a failure with long output, a skipped
    // run, a success whose output holds terminal colour codes and HTML-like text, and a plain
    // success.
    detail.runs = {
        record(now, u"6.run"_s, 14 * 60, 41, 23,
               u"sending incremental file list\nPictures/2024/05/IMG_2231.HEIC\nPictures/2024/05/IMG_2232.HEIC\n"
               "rsync: [receiver] mkstemp \"/Volumes/Backup/Pictures/2024/05/.IMG_2233.HEIC.Xk2p\" failed: "
               "No space left on device (28)\nrsync error: some files could not be transferred (code 23) at "
               "main.c(1338) [sender=3.2.7]\n"_s),
        record(now, u"5.run"_s, 2 * 24 * 60, 0, std::nullopt, u"skipped: on battery\n"_s, u"on battery"_s),
        record(now, u"4.run"_s, 5 * 24 * 60, 95, 0,
               u"sending incremental file list\n\x1b[32mPictures/2024/04/IMG_2101.HEIC\x1b[0m\n<b>1,204</b> files "
               "copied\nsent 2.1G bytes  received 40K bytes  19.5M bytes/sec\n"_s),
        record(now, u"3.run"_s, 7 * 24 * 60, 88, 0, u"sent 1.9G bytes  received 38K bytes  21.4M bytes/sec\n"_s),
    };
    detail.runs[0].attempt = 3;
    detail.runs[0].attempts = 3;
    // One finding for each of Problem, Warning and Note, with a fix on the Warning alone; Ok
    // appears in the other app's test. "1 of the last 4 runs" counts 5.run among the four records.
    detail.findings = {
        Finding{u"lastRun"_s, Finding::Severity::Problem, u"Its last run failed"_s,
                u"It ended with exit code 23 (some files could not be transferred) 14 hours ago. Open History to "
                "see the last lines it printed."_s,
                std::nullopt},
        Finding{u"executable:"_s + script, Finding::Severity::Warning, u"The script isn't executable"_s,
                script + u" can't be run as a program until it is marked executable."_s,
                Finding::Fix::makeExecutable(script)},
        Finding{u"conditions"_s, Finding::Severity::Note, u"Conditions can skip runs"_s,
                u"It runs only on AC power and between 8:00 PM and 11:30 PM; 1 of the last 4 runs was skipped."_s,
                std::nullopt},
    };
    // `info` needs a value before its fields can be set through it.
    detail.info = PrintInfo{};
    detail.info->state = u"not running"_s;
    detail.info->runs = 4;
    detail.plistText = QString::fromUtf8(
        PlistBuilder::data(task, ZentrovaPaths(fakes.home()).binFolder() + u"/pellimore-run"_s));

    model.setSnapshot(jobs.snapshot());
    model.setSelection(path);
    model.setDetail(detail);

    shoot(u"job-detail-general"_s);
    model.setDetailTab(Tab::History);
    // Rows exist only once the History tab is built, so this follows the switch. The first row is
    // 6.run, whose output is the longest.
    view->findChildren<RunRow *>().value(0)->setOpen(true);
    shoot(u"job-detail-history"_s);
    model.setDetailTab(Tab::Checks);
    shoot(u"job-detail-checks"_s);
    model.setDetailTab(Tab::Plist);
    shoot(u"job-detail-plist"_s);
}

TEST_F(DetailShots, anotherAppsJobAndNoSelection)
{
    // Taken before any snapshot or selection is set, so it shows the placeholder the view starts
    // with.
    shoot(u"job-detail-none"_s);
    const QString path = jobs.job(
        u"com.example.cloudsync.helper.with-a-rather-long-label-that-goes-on"_s, Ownership::OtherApp,
        SnapshotBuilder::sharedAgents(),
        u"<key>ProgramArguments</key><array><string>/Applications/Cloud Sync.app/Contents/MacOS/cloudsync-helper"
        "</string><string>--background</string><string>--log-level=info</string></array>"
        "<key>RunAtLoad</key><true/><key>KeepAlive</key><true/>"
        "<key>StandardOutPath</key><string>/tmp/cloudsync.log</string>"
        "<key>StandardErrorPath</key><string>/tmp/cloudsync.log</string>"_s,
        SnapshotBuilder::Launchd::exited(0));
    Detail detail;
    detail.id = path;
    // With no runs in the detail, the History picture shows the card that explains their absence.
    detail.findings = {Finding{u"ok"_s, Finding::Severity::Ok, u"No problems found"_s,
                               u"It is loaded and its last exit status was 0."_s, std::nullopt}};
    shootGeneralAndHistory(path, detail, u"job-detail-other-app"_s);
}

// Three records without an end, of which only the newest is still going: the picture shows whether
// the two older ones are told apart from it.
TEST_F(DetailShots, aTaskThatRunsAfterEarlierRunsWereStopped)
{
    TaskDefinition task;
    task.name = u"Back Up Photos"_s;
    task.label = TaskDefinition::suggestedLabel(task.name);
    task.trigger = Trigger::daily(21, 30);
    task.action = TaskAction::command(u"rsync -a ~/Pictures /Volumes/Backup"_s);
    // The process id 4242 is repeated in `detail.info`, and the 3 in the last run matches the age
    // in minutes of 4.run.
    const QString path = jobs.task(task, SnapshotBuilder::Launchd::running(4242), SnapshotBuilder::Run{3, std::nullopt, {}});
    Detail detail;
    detail.id = path;
    const QDateTime now = fakes.now;
    // HistoryTab passes the running state to 4.run alone; 3.run and 2.run, one and two days old,
    // count as stopped before they finished, and 1.run ended after 88 seconds.
    detail.runs = {
        record(now, u"4.run"_s, 3, std::nullopt, std::nullopt, u"sending incremental file list\n"_s),
        record(now, u"3.run"_s, 24 * 60, std::nullopt, std::nullopt, u"sending incremental file list\n"_s),
        record(now, u"2.run"_s, 2 * 24 * 60, std::nullopt, std::nullopt, {}),
        record(now, u"1.run"_s, 3 * 24 * 60, 88, 0, u"sent 1.9G bytes  received 38K bytes  21.4M bytes/sec\n"_s),
    };
    detail.info = PrintInfo{};
    detail.info->state = u"running"_s;
    detail.info->pid = 4242;
    detail.info->runs = 4;
    shootGeneralAndHistory(path, detail, u"job-detail-running"_s);
}
