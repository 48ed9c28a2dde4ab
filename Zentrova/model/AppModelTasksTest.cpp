// Tasks as a whole: the editor requests, saving with its notices and the needs-agent warning,
// export through the save panel, and import (choosing, planning, carrying out) with every notice.
// launchctl is a FakeLaunchctl; the files are real, in a temporary home.
#include "Zentrova/model/AppModel.h"

#include "tasks/TaskBundle.h"
#include "TestFiles.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/ModelBench.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

// Each newTask call is expected to replace the open request with a fresh one: an equal default
// task under a new id. Opening the editor touches nothing in launchd, which the empty call list at
// the end checks.
TEST(AppModelTasks, newTaskOpensTheEditorOnTheDefaultTask)
{
    ModelBench bench;
    QSignalSpy editors(&bench.model, &AppModel::editorChanged);
    bench.model.newTask();
    ASSERT_TRUE(bench.model.editor());
    // Copied out, since the second newTask replaces the model's request and the two ids are
    // compared afterwards.
    const EditorRequest first = *bench.model.editor();

    // The expected defaults are spelled out field by field, so a changed default in the editor's
    // starting task fails here even if TaskDefinition's own initial values change with it.
    TaskDefinition expected;
    expected.label = u"local.pellimore.new-task"_s;
    expected.name = QString();
    expected.trigger = Trigger::daily(9, 0);
    expected.action = TaskAction::script(QString(), {});
    expected.workingDirectory = std::nullopt;
    expected.conditions = TaskConditions{false, false, std::nullopt, std::nullopt};
    expected.retry = RetryPolicy{0, 60};
    EXPECT_EQ(first.task, expected);
    EXPECT_EQ(first.replacing, std::nullopt);
    EXPECT_EQ(first.scrollTo, std::nullopt);
    EXPECT_EQ(first.describe, std::nullopt);

    // Asking again opens a fresh editor.
    bench.model.newTask();
    // The spy was set up before the first newTask, so the count covers both calls, one signal for
    // each.
    EXPECT_EQ(editors.count(), 2);
    EXPECT_NE(bench.model.editor()->id, first.id);
    EXPECT_EQ(bench.model.editor()->task, expected);
    EXPECT_TRUE(bench.fakes.launchctl->calls().isEmpty());
}

// Three rows are tried: one written as a task and two as plain jobs. The plain ones must leave the
// model untouched, with no editor, no signal and no error notice; the refusal is silent.
TEST(AppModelTasks, editTaskOpensTheEditorOnlyOnTasksMadeInTheProgram)
{
    ModelBench bench;
    TaskDefinition task = ModelBench::hello();
    task.conditions.acPower = true;
    ASSERT_TRUE(bench.writeTask(task));
    ASSERT_TRUE(bench.writeJob(u"local.tool"_s));
    ASSERT_TRUE(bench.writeJob(u"com.vendor.tool"_s));
    ASSERT_TRUE(bench.refreshed());

    // The row's entry has to come back as the request's replacing value. Handed on to saveTask,
    // such an entry is what makes a save an edit of an existing job rather than a new one.
    const JobRow row = *bench.row(ModelBench::helloLabel());
    bench.model.editTask(row);
    ASSERT_TRUE(bench.model.editor());
    EXPECT_EQ(bench.model.editor()->task, task);
    EXPECT_EQ(bench.model.editor()->replacing, row.entry);
    EXPECT_EQ(bench.model.editor()->scrollTo, std::nullopt);
    EXPECT_EQ(bench.model.editor()->describe, std::nullopt);

    // The editor is closed first, so that finding none at the end proves the next two calls opened
    // nothing. The spy comes after this line so that a signal from the closing isn't counted.
    bench.model.setEditor(std::nullopt);
    QSignalSpy editors(&bench.model, &AppModel::editorChanged);
    bench.model.editTask(*bench.row(u"local.tool"_s));       // the user's own by prefix
    bench.model.editTask(*bench.row(u"com.vendor.tool"_s));  // another app's
    EXPECT_EQ(editors.count(), 0);
    EXPECT_EQ(bench.model.editor(), std::nullopt);
    EXPECT_EQ(bench.model.notice(), std::nullopt);
}

// Every notice of a save. A failed save leaves the list as it was: no refresh, no selection.
TEST(AppModelTasks, savingEndsInItsNotice)
{
    // One row per way a save can end. A null bootstrapFailure leaves the fake launchctl's usual
    // answer in place; otherwise the text is what bootstrap prints as it fails with exit code 5.
    struct Case {
        const char *name;
        TaskDefinition task;
        bool replacing;           // save over the saved hello task
        const char *bootstrapFailure;
        Notice notice;
        // What the future must hold, which isn't the same as whether a file was written: the case
        // refused by launchd has a notice beginning “Saved, but” and still expects false.
        bool saved;
    };
    // The renamed task keeps hello's label, so saving it replaces the same plist and only the name
    // differs. The clash takes the label of the job that every case's bench holds.
    TaskDefinition renamed = ModelBench::hello();
    renamed.name = u"Say hello twice"_s;
    TaskDefinition unnamed = ModelBench::hello();
    unnamed.name = QString();
    TaskDefinition clash = ModelBench::task(u"local.pellimore.tool"_s, u"Tool"_s);
    const Case cases[] = {
        {"new", ModelBench::hello(), false, nullptr, {u"Created “Say hello”."_s, false}, true},
        {"edited", renamed, true, nullptr, {u"Saved “Say hello twice”."_s, false}, true},
        {"invalid", unnamed, false, nullptr, {u"Give the task a name."_s, true}, false},
        {"a label in use", clash, false, nullptr,
         {u"There's already a job called local.pellimore.tool. Pick another label."_s, true}, false},
        {"refused by launchd", ModelBench::hello(), false, "Bootstrap failed: 5: Input/output error\n",
         {u"Saved, but launchd wouldn't load it: Bootstrap failed: 5: Input/output error"_s, true}, false},
    };
    // Each case gets a bench of its own, so files, prepared answers, selection and recorded calls
    // can't leak from one save into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelBench bench;
        ASSERT_TRUE(bench.writeJob(u"local.pellimore.tool"_s));
        if (c.replacing) {
            ASSERT_TRUE(bench.writeTask(ModelBench::hello()));
        }
        // The model has to list the files before the save: the entry to replace is taken from the
        // row below, and row() would be empty without this refresh.
        ASSERT_TRUE(bench.refreshed());
        std::optional<JobEntry> replacing;
        if (c.replacing)
            replacing = bench.row(ModelBench::helloLabel())->entry;
        // The prepared text ends in a newline and the expected notice doesn't, so launchctl's
        // message must be trimmed before it goes into the sentence.
        if (c.bootstrapFailure)
            bench.fakes.launchctl->answer(u"bootstrap"_s, {5, QString::fromUtf8(c.bootstrapFailure)});
        // Drops the calls of the setup refresh, leaving the save's own for the comparison below.
        // The bootstrap answer prepared just above has to outlive this, or the refused case would
        // load normally.
        bench.fakes.launchctl->reset();
        QSignalSpy snapshots(&bench.model, &AppModel::snapshotChanged);

        const QFuture<bool> save = bench.model.saveTask(c.task, replacing);
        // Waited for before result() is read, because QFuture::result() blocks the calling thread
        // until there is a result.
        ASSERT_TRUE(finished(save));
        EXPECT_EQ(save.result(), c.saved);
        EXPECT_EQ(bench.model.notice(), c.notice);
        if (c.saved) {
            const QString plist = bench.plistPath(c.task.label);
            EXPECT_EQ(bench.model.selection(), plist);
            ASSERT_TRUE(bench.model.detail());
            EXPECT_EQ(bench.model.detail()->id, plist);
            EXPECT_EQ(bench.row(c.task.label)->name, c.task.name);
            // The order matters. For an edit the old job is booted out first, as launchd won't
            // bootstrap a label that is still loaded; enable comes before bootstrap because a
            // disabled job can't be loaded. A new task makes two calls, an edit three.
            QList<QStringList> calls{{u"enable"_s, bench.target(c.task.label)},
                                     {u"bootstrap"_s, u"gui/501"_s, plist}};
            if (c.replacing)
                calls.prepend({u"bootout"_s, bench.target(ModelBench::helloLabel())});
            // The whole list is compared, so a stray extra call fails too. The refresh's reads
            // come last, which means the snapshot shows the state after the load.
            EXPECT_EQ(bench.fakes.launchctl->calls(), calls + ModelBench::refreshReads());
            EXPECT_EQ(snapshots.count(), 1);
        } else {
            EXPECT_EQ(bench.model.selection(), std::nullopt);
            EXPECT_EQ(snapshots.count(), 0);
            // The refused case does make launchctl calls of its own, so the list can't simply be
            // expected empty. Looking for the first of a refresh's reads is enough to show that no
            // refresh ran.
            EXPECT_THAT(bench.fakes.launchctl->calls(), testing::Not(testing::Contains(ModelBench::refreshReads().first())));
        }
    }
}

// A task that only the agent starts, saved while the agent's login item is not on, ends with a
// warning that names its trigger and the agent.
TEST(AppModelTasks, savingAnAgentTaskWarnsWhileTheAgentIsNotOn)
{
    struct Case {
        Trigger trigger;
        AgentState agent;
        Notice notice;
    };
    // The last two rows show that the warning needs both conditions: a wake trigger with the agent
    // on, and a login trigger with the agent off, each end in the ordinary “Created” notice. The
    // idle row also checks that the trigger's minutes reach the sentence.
    const Case cases[] = {
        {Trigger::onWake(), AgentState::Off,
         {u"Saved. “When the Mac wakes” needs Pellimore Agent: turn it on in Agent & Settings."_s, true}},
        {Trigger::onNetworkChange(), AgentState::NeedsApproval,
         {u"Saved. “When the network changes” needs Pellimore Agent: turn it on in Agent & Settings."_s, true}},
        {Trigger::whenIdle(15), AgentState::NotFound,
         {u"Saved. “When the Mac has been idle 15 minutes” needs Pellimore Agent: turn it on in Agent & Settings."_s, true}},
        {Trigger::onWake(), AgentState::On, {u"Created “Say hello”."_s, false}},
        {Trigger::atLogin(), AgentState::Off, {u"Created “Say hello”."_s, false}},
    };
    // Indexed by int(c.agent), so the order here has to follow that of AgentState's enumerators;
    // the values are the raw statuses given to the fake login item.
    const int statusOf[] = {0, 1, 2, 3};  // Off, On, NeedsApproval, NotFound
    for (const Case &c : cases) {
        SCOPED_TRACE(c.notice.text.toStdString());
        ModelBench bench;
        // Set before the refresh, and the assertion on agentState() then checks that the model has
        // taken it up. A wrong mapping stops the test there instead of showing up as a puzzling
        // notice.
        bench.fakes.loginItems->setStatus(statusOf[int(c.agent)]);
        ASSERT_TRUE(bench.refreshed());
        ASSERT_EQ(bench.model.agentState(), c.agent);
        TaskDefinition task = ModelBench::hello();
        task.trigger = c.trigger;
        const QFuture<bool> save = bench.model.saveTask(task, std::nullopt);
        ASSERT_TRUE(finished(save));
        // The warning is flagged as an error, yet the save counts as done: the result is true and
        // the new task is selected in every row.
        EXPECT_TRUE(save.result());
        EXPECT_EQ(bench.model.notice(), c.notice);
        EXPECT_EQ(bench.model.selection(), bench.plistPath(ModelBench::helloLabel()));
    }
}

namespace {

// A bench with the hello task saved and listed, and a folder outside the home for exports.
class ExportBench
{
public:
    // EXPECT is used here because GoogleTest's ASSERT macros return from the function and can't be
    // used in a constructor. The reset at the end leaves only the export's calls to be counted.
    ExportBench()
    {
        EXPECT_TRUE(bench.writeTask(ModelBench::hello()));
        EXPECT_TRUE(bench.refreshed());
        bench.fakes.launchctl->reset();
    }
    QString desktop() const { return bench.fakes.home() + u"/Desktop"_s; }
    // Falls back to an empty row when the setup failed, so a test fails on its expectations rather
    // than by dereferencing an empty optional.
    JobRow row() const { return bench.row(ModelBench::helloLabel()).value_or(JobRow()); }

    ModelBench bench;
};

// The task's name read back from a bundle, or "" when it cannot be read.
QString bundledName(const QString &path)
{
    // A missing or unreadable bundle makes read() throw. Turned into an empty name, it shows as a
    // plain mismatch in the comparison and the remaining cases still run.
    try {
        return TaskBundle::read(path).task.name;
    } catch (const TaskError &) {
        return QString();
    }
}

} // namespace

TEST(AppModelTasks, exportAsksForADestinationWithTheSavePanel)
{
    // No saveAnswer is set, which the fake panel treats as a cancel, but it still records the
    // request. The size is asserted before first() is called, since first() on an empty list is
    // undefined.
    ExportBench b;
    ASSERT_TRUE(finished(b.bench.model.exportTask(b.row())));  // cancelled
    ASSERT_EQ(b.bench.fakes.panels->saves.size(), 1);
    const SavePanelRequest &request = b.bench.fakes.panels->saves.first();
    EXPECT_EQ(request.title, u"Export “Say hello”"_s);
    EXPECT_EQ(request.message,
              u"A .pellimore bundle holds the task's plist and a description. Import it in Pellimore on any Mac."_s);
    EXPECT_EQ(request.proposedName, u"Say hello.pellimore"_s);
    EXPECT_EQ(request.allowedExtensions, QStringList{u"pellimore"_s});
    EXPECT_EQ(request.defaultSuffix, u"pellimore"_s);
    EXPECT_TRUE(request.canCreateFolders);
    EXPECT_EQ(request.packageExtensions, (QStringList{u"pellimore"_s, u"zentrova"_s}));

    // Cancelling does nothing at all.
    EXPECT_EQ(b.bench.model.notice(), std::nullopt);
    EXPECT_TRUE(b.bench.fakes.launchctl->calls().isEmpty());
}

// Where the bundle goes, by what the panel hands back, and what is at that place already.
TEST(AppModelTasks, exportWritesTheBundleWhereThePanelSaysAndReplacesOnlyWhatItConfirmed)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // The notice's isError also decides which bundle must be found at the written path afterwards:
    // the other task's when the export was refused, hello's when it went through.
    struct Case {
        const char *name;
        QString answer;     // relative to the desktop unless absolute
        QString written;    // likewise
        bool existing;      // a bundle of another task is there first
        Notice notice;
    };
    // Lies outside the temporary home, so the notice must show the full path; the destinations
    // under the home are shortened to ~.
    const QString outside = elsewhere.path() + u"/Say hello.pellimore"_s;
    // The suffix test here minds letter case: “Hi.PELLIMORE” isn't taken as a bundle name and
    // becomes “Hi.PELLIMORE.pellimore”. With “Say hello.txt” the user agreed to that name alone,
    // so a bundle already at “Say hello.txt.pellimore” must survive.
    const Case cases[] = {
        // The panel adds the suffix to a name without one, and confirms a replacement of it.
        {"no extension", u"Say hello"_s, u"Say hello.pellimore"_s, false,
         {u"Exported “Say hello” to ~/Desktop/Say hello.pellimore."_s, false}},
        {"no extension, replaced", u"Say hello"_s, u"Say hello.pellimore"_s, true,
         {u"Exported “Say hello” to ~/Desktop/Say hello.pellimore."_s, false}},
        {"the bundle's extension", u"Hi.pellimore"_s, u"Hi.pellimore"_s, true,
         {u"Exported “Say hello” to ~/Desktop/Hi.pellimore."_s, false}},
        // Another extension gets the bundle's after it; that name was never confirmed.
        {"another extension", u"Say hello.txt"_s, u"Say hello.txt.pellimore"_s, false,
         {u"Exported “Say hello” to ~/Desktop/Say hello.txt.pellimore."_s, false}},
        {"another extension, taken", u"Say hello.txt"_s, u"Say hello.txt.pellimore"_s, true,
         {u"Say hello.txt.pellimore already exists."_s, true}},
        {"capitals", u"Hi.PELLIMORE"_s, u"Hi.PELLIMORE.pellimore"_s, false,
         {u"Exported “Say hello” to ~/Desktop/Hi.PELLIMORE.pellimore."_s, false}},
        {"outside the home", outside, outside, false, {u"Exported “Say hello” to "_s + outside + u"."_s, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExportBench b;
        // Resolves a case's name: “Hi.pellimore” lands on the bench's desktop, while a path
        // starting with a slash is used as it is.
        const auto place = [&](const QString &name) { return name.startsWith(u'/') ? name : b.desktop() + u"/"_s + name; };
        const QString written = place(c.written);
        if (c.existing) {
            // Puts a bundle with another name in the way. Reading it back as “Other” first makes
            // sure the later check can tell a kept bundle from a replaced one.
            TaskBundle::write(ModelBench::task(u"local.pellimore.other"_s, u"Other"_s), b.bench.model.service()->wrapperPath(),
                              written, u"Pellimore 1.3"_s, b.bench.fakes.now, /*replacing=*/false);
            ASSERT_EQ(bundledName(written), u"Other"_s);
        }
        b.bench.fakes.panels->saveAnswer = place(c.answer);
        ASSERT_TRUE(finished(b.bench.model.exportTask(b.row())));

        EXPECT_EQ(b.bench.model.notice(), c.notice);
        EXPECT_EQ(bundledName(written), c.notice.isError ? u"Other"_s : u"Say hello"_s);
        // Holds for the refused export too: unlike a failed save, it ends in a refresh. Writing
        // the bundle itself needs no launchctl call.
        EXPECT_EQ(b.bench.fakes.launchctl->calls(), ModelBench::refreshReads());
    }
}

// The answer has no extension, so the bundle is read back under the name with the suffix added.
// The task must survive the round trip unchanged, along with the exporter's name and version.
TEST(AppModelTasks, exportRecordsTheProgramAndItsVersion)
{
    ExportBench b;
    EXPECT_EQ(AppModel::exporterName(), u"Pellimore 1.3"_s);
    b.bench.fakes.panels->saveAnswer = b.desktop() + u"/Say hello"_s;
    ASSERT_TRUE(finished(b.bench.model.exportTask(b.row())));
    const TaskBundle bundle = TaskBundle::read(b.desktop() + u"/Say hello.pellimore"_s);
    EXPECT_EQ(bundle.info.exportedBy, u"Pellimore 1.3"_s);
    EXPECT_EQ(bundle.task, ModelBench::hello());
}

namespace {

// The paths in list order, unsorted, so a comparison also checks the order of the review.
QStringList sources(const QList<ImportItem> &items)
{
    QStringList paths;
    for (const ImportItem &item : items)
        paths.append(item.source);
    return paths;
}

} // namespace

// Only bundles reach the review, in the order given, whatever the letter case of their extension;
// with none among the files there is one error notice and no review. Nothing is reloaded.
TEST(AppModelTasks, importKeepsTheBundlesAndOpensTheReview)
{
    // One bench serves all the cases here, since importFiles changes no files or jobs. The notice
    // and the request are therefore cleared at the start of each round.
    ModelBench bench;
    const QString folder = bench.fakes.home() + u"/Downloads"_s;
    ASSERT_TRUE(bench.writeBundle(ModelBench::hello(), folder + u"/Hello.pellimore"_s));
    // Renamed after it was written, so the contents are those of an ordinary bundle and only the
    // letter case of the extension is under test.
    ASSERT_TRUE(QFile::rename(folder + u"/Hello.pellimore"_s, folder + u"/Hello.PELLIMORE"_s));
    ASSERT_TRUE(bench.writeBundle(ModelBench::task(u"local.pellimore.old"_s, u"Old"_s), folder + u"/Old.pellimore"_s));
    ASSERT_TRUE(QFile::rename(folder + u"/Old.pellimore"_s, folder + u"/Old.zentrova"_s));
    ASSERT_TRUE(TestFiles::tryWrite(folder + u"/notes.txt"_s, "notes"));
    // Has the right extension but is a plain file. It passes the choice by name and then can't be
    // read, so it must appear in the review with an error instead of being dropped silently.
    ASSERT_TRUE(TestFiles::tryWrite(folder + u"/Broken.pellimore"_s, "a file, not a bundle"));

    struct Case {
        const char *name;
        QStringList given;
        QStringList kept;  // none: the error notice
    };
    // The last row gives one path with a trailing slash, as a folder may be handed over. Its
    // extension must still be recognised, and the path is kept exactly as given.
    const Case cases[] = {
        {"only a text file", {folder + u"/notes.txt"_s}, {}},
        {"nothing", {}, {}},
        {"a folder without an extension", {folder}, {}},
        {"bundles among other files",
         {folder + u"/notes.txt"_s, folder + u"/Hello.PELLIMORE/"_s, folder + u"/Old.zentrova"_s, folder + u"/Broken.pellimore"_s},
         {folder + u"/Hello.PELLIMORE/"_s, folder + u"/Old.zentrova"_s, folder + u"/Broken.pellimore"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bench.model.setNotice(std::nullopt);
        bench.model.setImportRequest(std::nullopt);
        QSignalSpy snapshots(&bench.model, &AppModel::snapshotChanged);
        ASSERT_TRUE(finished(bench.model.importFiles(c.given)));
        if (c.kept.isEmpty()) {
            EXPECT_EQ(bench.model.notice(), (Notice{u"Those aren't Pellimore task exports (.pellimore)."_s, true}));
            EXPECT_EQ(bench.model.importRequest(), std::nullopt);
        } else {
            EXPECT_EQ(bench.model.notice(), std::nullopt);
            ASSERT_TRUE(bench.model.importRequest());
            const QList<ImportItem> &items = bench.model.importRequest()->items;
            EXPECT_EQ(sources(items), c.kept);
            // Asserted before the items are indexed; the checks after it rely on there being
            // three.
            ASSERT_EQ(items.size(), 3);
            EXPECT_EQ(items[0].bundle->task, ModelBench::hello());
            EXPECT_EQ(items[0].choice, ImportItem::Choice::Add);
            EXPECT_EQ(items[1].bundle->task.name, u"Old"_s);
            EXPECT_EQ(items[2].bundle, std::nullopt);
            EXPECT_TRUE(items[2].error);
        }
        EXPECT_EQ(snapshots.count(), 0);
        EXPECT_TRUE(bench.fakes.launchctl->calls().isEmpty());
    }
}

TEST(AppModelTasks, chooseImportAsksWithTheOpenPanel)
{
    ModelBench bench;
    ASSERT_TRUE(finished(bench.model.chooseImport()));  // cancelled
    ASSERT_EQ(bench.fakes.panels->opens.size(), 1);
    EXPECT_EQ(bench.fakes.panels->opens.first(),
              (OpenPanelRequest{u"Import Tasks"_s,
                                u"Choose .pellimore task exports. You'll see what each one does before anything is added."_s,
                                /*allowsMultiple=*/true, /*canChooseFiles=*/true, /*canChooseFolders=*/true,
                                /*directory=*/{}, /*allowedExtensions=*/{},
                                /*packageExtensions=*/{u"pellimore"_s, u"zentrova"_s}}));
    EXPECT_EQ(bench.model.importRequest(), std::nullopt);
    EXPECT_EQ(bench.model.notice(), std::nullopt);

    const QString folder = bench.fakes.home() + u"/Downloads"_s;
    // Given as B before A, so the comparison at the end would fail if the review sorted its items
    // instead of keeping the panel's order.
    ASSERT_TRUE(bench.writeBundle(ModelBench::hello(), folder + u"/B.pellimore"_s));
    ASSERT_TRUE(bench.writeBundle(ModelBench::task(u"local.pellimore.a"_s, u"A"_s), folder + u"/A.pellimore"_s));
    bench.fakes.panels->openAnswer = {folder + u"/B.pellimore"_s, folder + u"/A.pellimore"_s};
    ASSERT_TRUE(finished(bench.model.chooseImport()));
    ASSERT_TRUE(bench.model.importRequest());
    EXPECT_EQ(sources(bench.model.importRequest()->items), bench.fakes.panels->openAnswer);
}

// Every notice of carrying out an import, and what it selects.
TEST(AppModelTasks, performImportReportsEachOutcome)
{
    using Choice = ImportItem::Choice;
    // The choices are matched to the bundles by position: a, b, c. Without a selected label the
    // test expects both the selection and the pane to stay as they were.
    struct Case {
        const char *name;
        QList<Choice> choices;  // for the bundles of a, b and c (c's label is a job made by hand)
        bool turnOn;
        Notice notice;
        std::optional<QString> selected;
    };
    const QString refused = u"local.pellimore.c: local.pellimore.c isn't a Pellimore task, so it wasn't replaced."_s;
    // Skipped items don't count towards the total: Add, Add, Replace with c refused gives “2 of
    // 3”, while Skip, Add, Replace gives “1 of 2”. The selection goes to the first task that was
    // imported. Copy gets c in where Replace is refused, as it leaves the handmade job alone.
    const Case cases[] = {
        {"one of three failed", {Choice::Add, Choice::Add, Choice::Replace}, true,
         {u"Imported 2 of 3. "_s + refused, true}, u"local.pellimore.a"_s},
        {"the first failed", {Choice::Skip, Choice::Add, Choice::Replace}, true,
         {u"Imported 1 of 2. "_s + refused, true}, u"local.pellimore.b"_s},
        {"all failed", {Choice::Skip, Choice::Skip, Choice::Replace}, true, {u"Imported 0 of 1. "_s + refused, true}, {}},
        {"three", {Choice::Add, Choice::Add, Choice::Copy}, true, {u"Imported 3 tasks."_s, false}, u"local.pellimore.a"_s},
        {"one, turned off", {Choice::Skip, Choice::Add, Choice::Skip}, false,
         {u"Imported 1 task, turned off."_s, false}, u"local.pellimore.b"_s},
        {"two, turned off", {Choice::Add, Choice::Add, Choice::Skip}, false,
         {u"Imported 2 tasks, turned off."_s, false}, u"local.pellimore.a"_s},
        {"nothing", {Choice::Skip, Choice::Skip, Choice::Skip}, true, {u"Nothing was imported."_s, false}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelBench bench;
        // Must exist before the import, as it is the job that c's bundle collides with and that
        // Replace must refuse to overwrite.
        ASSERT_TRUE(bench.writeJob(u"local.pellimore.c"_s));
        const QString folder = bench.fakes.home() + u"/Downloads"_s;
        QStringList bundles;
        for (const QString &name : {u"a"_s, u"b"_s, u"c"_s}) {
            bundles.append(folder + u"/"_s + name + u".pellimore"_s);
            ASSERT_TRUE(bench.writeBundle(ModelBench::task(u"local.pellimore."_s + name, name.toUpper()), bundles.last()));
        }
        ASSERT_TRUE(finished(bench.model.importFiles(bundles)));
        ASSERT_TRUE(bench.model.importRequest());
        // A copy, and the choices are set on a further copy of its items. The model's own request
        // stays as it was, which lets the test compare the two after the import.
        const ImportRequest request = *bench.model.importRequest();
        QList<ImportItem> items = request.items;
        for (qsizetype index = 0; index < items.size(); ++index)
            items[index].choice = c.choices[index];
        // Moved off the pane an import switches to, so that ending on Mine proves the switch and
        // ending on All proves there was none.
        bench.model.setPane(Pane::All);
        bench.fakes.launchctl->reset();

        ASSERT_TRUE(finished(bench.model.performImport(items, c.turnOn)));
        EXPECT_EQ(bench.model.notice(), c.notice);
        if (c.selected) {
            EXPECT_EQ(bench.model.selection(), bench.plistPath(*c.selected));
            EXPECT_EQ(bench.model.pane(), Pane::Mine);
        } else {
            EXPECT_EQ(bench.model.selection(), std::nullopt);
            EXPECT_EQ(bench.model.pane(), Pane::All);
        }
        EXPECT_EQ(bench.model.importRequest(), request);  // the sheet clears it when it closes
        const QList<QStringList> calls = bench.fakes.launchctl->calls();
        // Guards the slice below, which takes the last four calls. The closing refresh is expected
        // in every case, even when nothing was imported.
        ASSERT_GE(calls.size(), 4);
        EXPECT_EQ(calls.mid(calls.size() - 4), ModelBench::refreshReads());
        // Task b stands for the rest: its plist is bootstrapped exactly when it was added and the
        // import was to turn tasks on.
        const QStringList loadB{u"bootstrap"_s, u"gui/501"_s, bench.plistPath(u"local.pellimore.b"_s)};
        EXPECT_EQ(calls.contains(loadB), c.turnOn && c.choices[1] == Choice::Add);
        // Importing turned off must leave launchd alone altogether, with no enable, disable or
        // bootstrap. The refresh's reads are in calls() but don't count as changes().
        if (!c.turnOn) {
            EXPECT_EQ(bench.fakes.launchctl->changes(), QList<QStringList>());
        }
    }
}
