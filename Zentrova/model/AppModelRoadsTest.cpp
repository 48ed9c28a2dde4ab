// The model's actions end to end: SystemLaunchctl runs the launchctl stand-in, which keeps its
// state in a temporary folder and really starts jobs; the run wrapper runs under zsh; every file
// is in a temporary home. One test per road a task takes: saved and loaded, started by hand,
// turned off and on, deleted and restored, exported and imported on a second home.
#include "Zentrova/model/AppModel.h"

#include "ScopedVariable.h"

#include "launchd/SystemLaunchctl.h"
#include "tasks/HistoryStore.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/ModelBench.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A model over a temporary home whose launchctl is the stand-in, keeping its state in a
// temporary folder of its own.
class Home
{
public:
    Home() : m_state("PELLIMORE_LAUNCHCTL_STATE", QFile::encodeName(m_launchd.path()))
    {
        fakes.uid = ::getuid();  // the stand-in keeps the calling user's domain only
        AppServices services = fakes.services();
        services.launchctl = launchctl;
        model = std::make_unique<AppModel>(services);
        model->setSources({JobFixtures::userAgents(fakes.home())});
    }
    ~Home()
    {
        // Nothing this home loaded stays behind in the stand-in, nor runs on.
        const ScopedVariable state("PELLIMORE_LAUNCHCTL_STATE", QFile::encodeName(m_launchd.path()));
        for (const QString &label : LaunchState::read(*launchctl, fakes.uid).user.keys())
            launchctl->run({u"bootout"_s, model->service()->serviceTarget(label)});
    }
    Home(const Home &) = delete;
    Home &operator=(const Home &) = delete;

    std::optional<JobRow> row(const QString &label) const { return rowOf(*model, label); }

    // Saves the task through the model; true when it was saved.
    [[nodiscard]] bool saved(const TaskDefinition &task)
    {
        const QFuture<bool> save = model->saveTask(task, std::nullopt);
        return finished(save) && save.result();
    }

    FakeServices fakes;
    std::shared_ptr<Launchctl> launchctl = std::make_shared<SystemLaunchctl>();
    std::unique_ptr<AppModel> model;

private:
    QTemporaryDir m_launchd;
    ScopedVariable m_state;
};

class Roads : public testing::Test
{
protected:
    Home home;
    // The wrapper's shell and the stand-in read the test's home.
    ScopedVariable homeVariable{"HOME", QFile::encodeName(home.fakes.home())};
};

} // namespace

TEST_F(Roads, aNewTaskIsSavedLoadedAndSelected)
{
    ASSERT_TRUE(home.saved(ModelBench::hello()));
    EXPECT_EQ(home.model->notice(), (Notice{u"Created “Say hello”."_s, false}));

    const QString plist = home.fakes.paths().plistURL(ModelBench::helloLabel());
    EXPECT_TRUE(QFileInfo(plist).isFile());
    ASSERT_TRUE(home.row(ModelBench::helloLabel()));
    const JobRow row = *home.row(ModelBench::helloLabel());
    EXPECT_EQ(row.status, RowStatus::Ready);
    EXPECT_EQ(row.task, ModelBench::hello());
    EXPECT_EQ(row.entry.ownership, Ownership::Zentrova);
    EXPECT_TRUE(row.loaded);
    EXPECT_EQ(home.model->selection(), plist);
    ASSERT_TRUE(home.model->detail());
    EXPECT_TRUE(home.model->detail()->belongsTo(row));
    ASSERT_TRUE(home.model->detail()->info);
    EXPECT_EQ(home.model->detail()->info->path, plist);
    EXPECT_TRUE(QFileInfo(home.model->service()->wrapperPath()).isExecutable());
}

TEST_F(Roads, runNowRunsTheWrapperAndTheNextRefreshShowsTheRun)
{
    ASSERT_TRUE(home.saved(ModelBench::hello()));
    ASSERT_TRUE(finished(home.model->runNow(*home.row(ModelBench::helloLabel()))));
    EXPECT_EQ(home.model->notice(), (Notice{u"Started “Say hello”."_s, false}));

    // The stand-in starts the job and returns; the wrapper finishes on its own time.
    const HistoryStore history{home.fakes.paths().historyFolder()};
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::optional<RunRecord> newest = history.latest(ModelBench::helloLabel());
        return newest && newest->end;
    }, 20000));
    ASSERT_TRUE(finished(home.model->refresh()));
    ASSERT_TRUE(home.model->snapshot().latest.contains(ModelBench::helloLabel()));
    const RunRecord &run = home.model->snapshot().latest[ModelBench::helloLabel()];
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, u"hello"_s);
    const JobRow row = *home.row(ModelBench::helloLabel());
    EXPECT_EQ(row.lastRun, run.start);
    EXPECT_EQ(row.resultText(), u"Finished OK"_s);
}

TEST_F(Roads, aTaskTurnedOffStaysOffUntilTurnedOn)
{
    ASSERT_TRUE(home.saved(ModelBench::hello()));
    ASSERT_TRUE(finished(home.model->setEnabled(*home.row(ModelBench::helloLabel()), false)));
    EXPECT_EQ(home.model->notice(), (Notice{u"Turned “Say hello” off; it stays off after login."_s, false}));
    EXPECT_EQ(home.row(ModelBench::helloLabel())->status, RowStatus::Off);
    EXPECT_FALSE(home.row(ModelBench::helloLabel())->loaded);
    EXPECT_EQ(home.model->snapshot().state.isDisabled(ModelBench::helloLabel(), false), true);

    // Starting a job that is off is refused with the library's sentence.
    ASSERT_TRUE(finished(home.model->runNow(*home.row(ModelBench::helloLabel()))));
    EXPECT_EQ(home.model->notice(), (Notice{u"It isn't loaded. Turn it on first."_s, true}));

    ASSERT_TRUE(finished(home.model->setEnabled(*home.row(ModelBench::helloLabel()), true)));
    EXPECT_EQ(home.model->notice(), (Notice{u"Turned “Say hello” on."_s, false}));
    EXPECT_EQ(home.row(ModelBench::helloLabel())->status, RowStatus::Ready);
    EXPECT_EQ(home.model->snapshot().state.isDisabled(ModelBench::helloLabel(), false), false);
}

TEST_F(Roads, aDeletedTaskIsKeptInBackupsAndRestored)
{
    TaskDefinition task = ModelBench::hello();
    task.trigger = Trigger::onWake();  // its agent rule is kept beside the copy and comes back
    ASSERT_TRUE(home.saved(task));
    ASSERT_TRUE(home.model->snapshot().rules.rule(ModelBench::helloLabel()));
    ASSERT_TRUE(finished(home.model->deleteJob(*home.row(ModelBench::helloLabel()))));
    EXPECT_EQ(home.model->notice(), (Notice{u"Deleted “Say hello”. A copy is in Deleted (Backups)."_s, false}));
    EXPECT_EQ(home.row(ModelBench::helloLabel()), std::nullopt);
    EXPECT_FALSE(home.model->snapshot().rules.rule(ModelBench::helloLabel()));
    EXPECT_EQ(home.model->selection(), std::nullopt);
    EXPECT_FALSE(home.model->snapshot().state.user.contains(ModelBench::helloLabel()));
    ASSERT_EQ(home.model->snapshot().backups.size(), 1);
    const Backup backup = home.model->snapshot().backups.first();
    EXPECT_EQ(backup.label, ModelBench::helloLabel());

    ASSERT_TRUE(finished(home.model->restoreBackup(backup)));
    EXPECT_EQ(home.model->notice(), (Notice{u"Restored local.pellimore.hello."_s, false}));
    ASSERT_TRUE(home.row(ModelBench::helloLabel()));
    EXPECT_EQ(home.row(ModelBench::helloLabel())->task, task);
    EXPECT_EQ(home.row(ModelBench::helloLabel())->status, RowStatus::Ready);
    EXPECT_EQ(home.model->snapshot().rules.rule(ModelBench::helloLabel()), (EventRule{ModelBench::helloLabel(), AgentEvent::Wake, std::nullopt}));
    EXPECT_EQ(home.model->snapshot().backups, QList<Backup>{backup});  // the copy stays
}

TEST_F(Roads, anExportedTaskIsImportedOnAnotherHome)
{
    TaskDefinition task = ModelBench::hello();
    task.conditions.acPower = true;
    task.retry = RetryPolicy{2, 300};
    ASSERT_TRUE(home.saved(task));
    home.fakes.panels->saveAnswer = home.fakes.home() + u"/Desktop/Say hello"_s;
    ASSERT_TRUE(finished(home.model->exportTask(*home.row(ModelBench::helloLabel()))));
    EXPECT_EQ(home.model->notice(), (Notice{u"Exported “Say hello” to ~/Desktop/Say hello.pellimore."_s, false}));
    const QString bundle = home.fakes.home() + u"/Desktop/Say hello.pellimore"_s;

    Home other;
    const ScopedVariable otherHome("HOME", QFile::encodeName(other.fakes.home()));
    ASSERT_TRUE(finished(other.model->importFiles({bundle})));
    ASSERT_TRUE(other.model->importRequest());
    const QList<ImportItem> items = other.model->importRequest()->items;
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().choice, ImportItem::Choice::Add);
    ASSERT_TRUE(finished(other.model->performImport(items, /*turnOn=*/true)));
    EXPECT_EQ(other.model->notice(), (Notice{u"Imported 1 task."_s, false}));

    const QString plist = other.fakes.paths().plistURL(ModelBench::helloLabel());
    EXPECT_EQ(other.model->selection(), plist);
    ASSERT_TRUE(other.row(ModelBench::helloLabel()));
    const JobRow row = *other.row(ModelBench::helloLabel());
    EXPECT_EQ(row.task, task);
    EXPECT_EQ(row.status, RowStatus::Ready);
    // The imported task runs this home's own wrapper.
    ASSERT_TRUE(row.entry.job);
    EXPECT_THAT(row.entry.job->arguments, testing::Contains(other.model->service()->wrapperPath()));
    EXPECT_TRUE(QFileInfo(other.model->service()->wrapperPath()).isExecutable());
}
