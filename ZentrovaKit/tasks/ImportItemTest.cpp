/*
 * Tests the import review from choice names to saved plists. The first tests work on items built
 * in memory, since choices and taskToImport look at nothing but the item. The ImportReview tests
 * use a temporary home folder with real plists and bundles, a real task service and a fake
 * launchctl, and run plan and then apply as the import does. Several of them change the
 * LaunchAgents folder or an item's choice between the two calls, because apply has to cope with
 * what happened after the review. Saved files are compared byte for byte with what PlistBuilder
 * produces.
 */
#include "tasks/ImportItem.h"

#include "launchd/FakeLaunchctl.h"
#include "launchd/PlistBuilder.h"
#include "tasks/TaskService.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using Choice = ImportItem::Choice;

namespace {

// Fills in the bundle's task directly, with no file behind it, which is enough for the functions
// that do not read the disk.
TaskBundle bundleOf(const QString &label, const QString &name)
{
    TaskBundle bundle;
    bundle.task.label = label;
    bundle.task.name = name;
    bundle.task.trigger = Trigger::daily(9, 0);
    bundle.task.action = TaskAction::command(QStringLiteral("ls"));
    return bundle;
}

} // namespace

TEST(ImportItemChoice, namesAndOrder)
{
    EXPECT_EQ(ImportItem::allChoices(), (QList<Choice>{Choice::Add, Choice::Copy, Choice::Replace, Choice::Skip}));
    const char *names[] = {"add", "copy", "replace", "skip"};
    // The same index is used for both lists, so this pins the order as well as the spelling, in
    // both directions.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(names[k]);
        const Choice choice = ImportItem::allChoices()[k];
        EXPECT_EQ(ImportItem::choiceName(choice), QString::fromUtf8(names[k]));
        EXPECT_EQ(ImportItem::choiceFromName(QString::fromUtf8(names[k])), choice);
    }
    // Near misses must be refused: another case, an empty text, a leading space, a longer word
    // that starts with a valid name, and an unknown word.
    for (const char *other : {"Add", "", " skip", "skipped", "remove"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(ImportItem::choiceFromName(QString::fromUtf8(other)), std::nullopt);
    }
    // Add is given twice and must be stored once, which needs qHash and equality to agree.
    const QSet<Choice> set{Choice::Add, Choice::Copy, Choice::Add};
    EXPECT_EQ(set.size(), 2);
}

TEST(ImportItem, choicesFollowWhoHasTheLabel)
{
    // An item with an error has no bundle, and that alone limits it to skip.
    ImportItem unreadable;
    unreadable.error = QStringLiteral("The bundle has no Info.json.");
    EXPECT_EQ(ImportItem::choices(unreadable), QList<Choice>{Choice::Skip});

    ImportItem item;
    item.bundle = bundleOf(QStringLiteral("local.a"), QStringLiteral("A"));
    EXPECT_EQ(ImportItem::choices(item), (QList<Choice>{Choice::Add, Choice::Skip}));

    // Replace appears in the first row alone; the other three owners differ in name but must give
    // the same offer.
    const struct {
        Ownership existing;
        QList<Choice> choices;
    } cases[] = {
        {Ownership::Zentrova, {Choice::Copy, Choice::Replace, Choice::Skip}},
        {Ownership::Mine, {Choice::Copy, Choice::Skip}},
        {Ownership::OtherApp, {Choice::Copy, Choice::Skip}},
        {Ownership::Apple, {Choice::Copy, Choice::Skip}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.existing.rawValue().toStdString());
        // The bundle stays the same through the loop, so a different answer can come from the
        // owner alone.
        item.existing = c.existing;
        EXPECT_EQ(ImportItem::choices(item), c.choices);
    }
}

TEST(ImportItem, taskToImportFollowsTheChoice)
{
    ImportItem item;
    item.bundle = bundleOf(QStringLiteral("local.a"), QStringLiteral("Tidy"));
    // This differs from the task's own label, so the checks below would notice if add or replace
    // used it.
    item.copyLabel = QStringLiteral("local.a-3");

    item.choice = Choice::Add;
    EXPECT_EQ(ImportItem::taskToImport(item), item.bundle->task);
    item.choice = Choice::Replace;
    EXPECT_EQ(ImportItem::taskToImport(item), item.bundle->task);
    item.choice = Choice::Skip;
    EXPECT_EQ(ImportItem::taskToImport(item), std::nullopt);

    item.choice = Choice::Copy;
    const std::optional<TaskDefinition> copy = ImportItem::taskToImport(item);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->label, QStringLiteral("local.a-3"));
    EXPECT_EQ(copy->name, QStringLiteral("Tidy (copy)"));
    // Only the label and the name change in a copy; the action is compared as a sample of what is
    // carried over.
    EXPECT_EQ(copy->action, item.bundle->task.action);

    ImportItem unreadable;
    unreadable.choice = Choice::Add; // not offered, and still nothing to import
    EXPECT_EQ(ImportItem::taskToImport(unreadable), std::nullopt);
}

namespace {

// The user id handed to the task service. It comes back in the launchctl domain "gui/501" that
// applyAddsCopiesAndSkips expects.
constexpr uint kUid = 501;

// A home folder with a LaunchAgents folder, a task service over it, and a place for bundles.
class ImportReview : public ::testing::Test {
protected:
    // The members already exist when this runs, so the service was built with the temporary paths;
    // what is left is to create the folder and redirect the home.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(bundles.isValid());
        // writeAgent opens its files in this folder and does not create it, so it has to be there
        // before a test installs anything.
        ASSERT_TRUE(QDir().mkpath(paths.launchAgents));
        // Paths under the home folder are shown with "~".
        m_previousHome = qgetenv("HOME");
        // plan asks QDir::homePath(), which follows HOME on Unix. The variable belongs to the
        // whole process, so TearDown puts the old value back for the tests that follow.
        qputenv("HOME", QFile::encodeName(home.path()));
    }
    void TearDown() override { qputenv("HOME", m_previousHome); }

    // A daily command task whose plan has no warnings of its own, as planANewTask shows, so other
    // tests see just the warnings they cause on purpose. The name is derived from the label, which
    // keeps two tasks apart in comparisons.
    static TaskDefinition task(const QString &label)
    {
        TaskDefinition task;
        task.label = label;
        task.name = QStringLiteral("Task ") + label;
        task.trigger = Trigger::daily(9, 0);
        task.action = TaskAction::command(QStringLiteral("true"));
        return task;
    }

    // A bundle for `task` among the test's bundles; its path.
    QString bundle(const TaskDefinition &task, const QString &name)
    {
        // The file name is chosen apart from the label, so one test can write several bundles of
        // the same task. The wrapper path below lies in another user's home, as in a bundle from a
        // different Mac, and the task read back must still equal the one written.
        const QString path = bundles.filePath(name + QStringLiteral(".pellimore"));
        TaskBundle::write(task, QStringLiteral("/Users/sender/Library/Application Support/Pellimore/bin/pellimore-run"),
                          path, QStringLiteral("Pellimore 1.0"),
                          QDateTime(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc()), false);
        return path;
    }

    // A failed ASSERT leaves this helper and not the calling test, which goes on with the failure
    // recorded.
    void writeAgent(const QString &fileName, const QByteArray &bytes)
    {
        QFile file(paths.launchAgents + QLatin1Char('/') + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // One of the program's own tasks, as the task service would have written it.
    void installTask(const TaskDefinition &task)
    {
        // Building the plist with this service's own wrapper path makes the scan report it as the
        // program's task, which the replace tests depend on.
        writeAgent(task.label + QStringLiteral(".plist"), PlistBuilder::data(task, service.wrapperPath()));
    }

    // A job made by hand, not by the program.
    void installJob(const QString &fileName, const QString &label)
    {
        // The file name and the label are separate so that a test can make them disagree. The
        // label goes into the XML as it is, so it must not contain characters such as "&" or "<".
        writeAgent(fileName, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Label</key><string>"
                                 + label.toUtf8()
                                 + "</string><key>ProgramArguments</key><array><string>/bin/ls</string></array>"
                                   "</dict></plist>");
    }

    // The marker text keeps a file that cannot be opened apart from an empty one, and lets tests
    // compare for absence directly.
    QByteArray agentFile(const QString &label) const
    {
        QFile file(paths.plistURL(label));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // Gives an empty list when the backups folder does not exist, so a count can be taken before
    // any backup was made.
    QStringList backups() const
    {
        return QDir(paths.backupsFolder()).entryList(QDir::Files, QDir::Name);
    }

    // The order of these members matters, since C++ initialises them as declared: paths needs the
    // home folder's path, and the service needs both paths and launchctl.
    QTemporaryDir home;
    QTemporaryDir bundles;
    ZentrovaPaths paths{home.path()};
    FakeLaunchctl launchctl;
    TaskService service{paths, launchctl, kUid};
    // Labels starting with this prefix count as the user's own, which is what makes
    // "com.me.backup" come out as Ownership::Mine.
    const QStringList prefixes{QStringLiteral("com.me.")};

private:
    QByteArray m_previousHome;
};

} // namespace

TEST_F(ImportReview, planANewTask)
{
    const TaskDefinition fresh = task(QStringLiteral("local.pellimore.fresh"));
    const QList<ImportItem> items = ImportItem::plan({bundle(fresh, QStringLiteral("fresh"))}, prefixes, service);
    // An ASSERT and not an EXPECT, because items[0] is read next and must exist.
    ASSERT_EQ(items.size(), 1);
    const ImportItem &item = items[0];
    EXPECT_EQ(item.source, bundles.filePath(QStringLiteral("fresh.pellimore")));
    ASSERT_TRUE(item.bundle.has_value());
    EXPECT_EQ(item.bundle->task, fresh);
    EXPECT_EQ(item.error, std::nullopt);
    EXPECT_EQ(item.existing, std::nullopt);
    // With nothing in the way, the label for a copy is the task's own.
    EXPECT_EQ(item.copyLabel, fresh.label);
    EXPECT_EQ(item.warnings, QStringList());
    EXPECT_EQ(item.choice, Choice::Add);
    EXPECT_EQ(ImportItem::choices(item), (QList<Choice>{Choice::Add, Choice::Skip}));
}

TEST_F(ImportReview, planALabelInUse)
{
    const TaskDefinition ours = task(QStringLiteral("local.pellimore.ours"));
    installTask(ours);
    // This takes the first candidate, so a copy of "ours" has to go on to "-3" while the other
    // labels below get "-2".
    installJob(QStringLiteral("local.pellimore.ours-2.plist"), QStringLiteral("local.pellimore.ours-2"));
    installJob(QStringLiteral("com.me.backup.plist"), QStringLiteral("com.me.backup"));
    installJob(QStringLiteral("org.vendor.helper.plist"), QStringLiteral("org.vendor.helper"));
    // A file named after the label whose own Label is another: the name alone takes the label.
    installJob(QStringLiteral("local.pellimore.renamed.plist"), QStringLiteral("local.pellimore.elsewhere"));

    // Each row gives the label of an incoming bundle and what the plan must say about it. The last
    // row has no plist with that label inside, just a file of that name, and is therefore treated
    // as another app's.
    const struct {
        QString label;
        std::optional<Ownership> existing;
        QString copyLabel;
        QString warning;
        QList<Choice> choices;
    } cases[] = {
        {QStringLiteral("local.pellimore.ours"), Ownership::Zentrova, QStringLiteral("local.pellimore.ours-3"),
         QStringLiteral("A Pellimore task called local.pellimore.ours is already here. Import it as a copy, or replace "
                        "that task (its plist is kept in Deleted (Backups))."),
         {Choice::Copy, Choice::Replace, Choice::Skip}},
        {QStringLiteral("com.me.backup"), Ownership::Mine, QStringLiteral("com.me.backup-2"),
         QStringLiteral("com.me.backup is already used by one of your own jobs, which Pellimore won't overwrite. "
                        "Import it as a copy."),
         {Choice::Copy, Choice::Skip}},
        {QStringLiteral("org.vendor.helper"), Ownership::OtherApp, QStringLiteral("org.vendor.helper-2"),
         QStringLiteral("org.vendor.helper is already used by another app's job, which Pellimore won't overwrite. "
                        "Import it as a copy."),
         {Choice::Copy, Choice::Skip}},
        {QStringLiteral("local.pellimore.renamed"), Ownership::OtherApp, QStringLiteral("local.pellimore.renamed-2"),
         QStringLiteral("local.pellimore.renamed is already used by another app's job, which Pellimore won't "
                        "overwrite. Import it as a copy."),
         {Choice::Copy, Choice::Skip}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        // Each case is planned in its own call, so the label reserved for one copy does not count
        // against the next case.
        const QList<ImportItem> items = ImportItem::plan({bundle(task(c.label), c.label)}, prefixes, service);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].existing, c.existing);
        EXPECT_EQ(items[0].copyLabel, c.copyLabel);
        EXPECT_EQ(items[0].warnings, QStringList{c.warning});
        EXPECT_EQ(items[0].choice, Choice::Copy);
        EXPECT_EQ(ImportItem::choices(items[0]), c.choices);
    }
}

TEST_F(ImportReview, planKeepsLabelsApartWithinOneBatch)
{
    const TaskDefinition same = task(QStringLiteral("local.pellimore.same"));
    const TaskDefinition second = task(QStringLiteral("local.pellimore.same-2"));
    // Traced in order: the first "same" is free and reserves its label. The unreadable bundle
    // reserves nothing. The second "same" gets "same-2". The task really called "same-2" then
    // finds its label taken and gets "same-2-2". The last "same" finds "-2" in use and gets
    // "same-3". No plist is installed, so each conflict comes from the batch itself.
    const QList<ImportItem> items = ImportItem::plan(
        {bundle(same, QStringLiteral("a")), bundles.filePath(QStringLiteral("unreadable.pellimore")),
         bundle(same, QStringLiteral("b")), bundle(second, QStringLiteral("c")), bundle(same, QStringLiteral("d"))},
        prefixes, service);
    ASSERT_EQ(items.size(), 5);
    const QString another = QStringLiteral(" is already used by another app's job, which Pellimore won't overwrite. "
                                           "Import it as a copy.");

    EXPECT_EQ(items[0].choice, Choice::Add);
    EXPECT_EQ(items[0].copyLabel, same.label);

    // An unreadable bundle takes no label and offers nothing but skipping.
    EXPECT_EQ(items[1].bundle, std::nullopt);
    EXPECT_EQ(items[1].error, QStringLiteral("It isn't a Pellimore task export (a .pellimore bundle)."));
    EXPECT_EQ(items[1].existing, std::nullopt);
    EXPECT_EQ(items[1].copyLabel, QString());
    EXPECT_EQ(items[1].warnings, QStringList());
    EXPECT_EQ(items[1].choice, Choice::Skip);
    EXPECT_EQ(ImportItem::choices(items[1]), QList<Choice>{Choice::Skip});
    EXPECT_EQ(ImportItem::taskToImport(items[1]), std::nullopt);

    EXPECT_EQ(items[2].choice, Choice::Copy);
    // The label is held by an earlier item and not by a scanned job, so the owner falls back to
    // another app and replace is not offered.
    EXPECT_EQ(items[2].existing, Ownership::OtherApp);
    EXPECT_EQ(items[2].copyLabel, QStringLiteral("local.pellimore.same-2"));
    EXPECT_EQ(items[2].warnings, QStringList{same.label + another});

    // Its own label is the one the copy above will use.
    EXPECT_EQ(items[3].choice, Choice::Copy);
    EXPECT_EQ(items[3].copyLabel, QStringLiteral("local.pellimore.same-2-2"));

    EXPECT_EQ(items[4].copyLabel, QStringLiteral("local.pellimore.same-3"));
}

TEST_F(ImportReview, planWarnsOfMissingFilesAndTheAgent)
{
    TaskDefinition opener = task(QStringLiteral("local.pellimore.opener"));
    // Nothing but the LaunchAgents folder was created under the home, so this file and the working
    // folder below are both missing. Together with the wake trigger, this one task gives all three
    // warnings and shows their order: action, working folder, agent.
    opener.action = TaskAction::openFile(home.path() + QStringLiteral("/Documents/missing.txt"));
    opener.workingDirectory = home.path() + QStringLiteral("/Work");
    opener.trigger = Trigger::onWake();

    TaskDefinition script = task(QStringLiteral("local.pellimore.script"));
    script.action = TaskAction::script(QStringLiteral("/opt/nowhere/run.sh"));
    script.trigger = Trigger::folderChanges(home.path()); // there: no warning for it

    TaskDefinition present = task(QStringLiteral("local.pellimore.present"));
    // The home folder stands in for an app because the plan checks whether the path exists, not
    // what it is. That leaves the watched folder as the single cause of a warning.
    present.action = TaskAction::openApp(home.path());
    present.trigger = Trigger::folderChanges(home.path() + QStringLiteral("x/Inbox"));

    const QList<ImportItem> items = ImportItem::plan(
        {bundle(opener, QStringLiteral("opener")), bundle(script, QStringLiteral("script")),
         bundle(present, QStringLiteral("present"))},
        prefixes, service);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].warnings,
              (QStringList{QStringLiteral("~/Documents/missing.txt isn't on this Mac; the task fails until it is."),
                           QStringLiteral("~/Work isn't on this Mac; the task fails until it is."),
                           QStringLiteral("“") + Trigger::onWake().summary()
                               + QStringLiteral("” is started by Pellimore Agent (Agent & Settings).")}));
    // One warning for two needed paths: the script is missing and the watched folder exists. The
    // script lies outside the home folder, so its path is shown in full.
    EXPECT_EQ(items[1].warnings,
              QStringList{QStringLiteral("/opt/nowhere/run.sh isn't on this Mac; the task fails until it is.")});
    // Only a path inside the home folder is shortened, not one that merely starts with its name.
    EXPECT_EQ(items[2].warnings, QStringList{home.path() + QStringLiteral("x/Inbox isn't on this Mac; the task fails "
                                                                          "until it is.")});
    EXPECT_EQ(items[0].choice, Choice::Add); // warnings never change the choice
}

TEST_F(ImportReview, applyAddsCopiesAndSkips)
{
    const TaskDefinition fresh = task(QStringLiteral("local.pellimore.fresh"));
    const TaskDefinition ours = task(QStringLiteral("local.pellimore.ours"));
    installTask(ours);
    // The four bundles cover the four outcomes: a free label is added, a taken one is copied, a
    // path that was not written cannot be read, and the last is skipped by hand.
    QList<ImportItem> items = ImportItem::plan(
        {bundle(fresh, QStringLiteral("fresh")), bundle(ours, QStringLiteral("ours")),
         bundles.filePath(QStringLiteral("gone.pellimore")), bundle(task(QStringLiteral("local.pellimore.skipped")),
                                                                    QStringLiteral("skipped"))},
        prefixes, service);
    ASSERT_EQ(items.size(), 4);
    // The plan chose add for this item; the change stands for what a user does in the review.
    items[3].choice = Choice::Skip;

    const QList<ImportResult> results = ImportItem::apply(items, /*turnOn=*/false, prefixes, service);
    // Two results for four items, in item order: neither the unreadable bundle nor the skipped
    // item is reported. The copy is reported under its new label.
    EXPECT_EQ(results, (QList<ImportResult>{{fresh.label, std::nullopt}, {QStringLiteral("local.pellimore.ours-2"), std::nullopt}}));
    EXPECT_EQ(agentFile(fresh.label), PlistBuilder::data(fresh, service.wrapperPath()));
    // The expected copy is put together by hand and not with taskToImport, so a mistake there
    // cannot hide in both sides of the comparison.
    TaskDefinition copy = ours;
    copy.label = QStringLiteral("local.pellimore.ours-2");
    copy.name = ours.name + QStringLiteral(" (copy)");
    EXPECT_EQ(agentFile(copy.label), PlistBuilder::data(copy, service.wrapperPath()));
    EXPECT_EQ(agentFile(ours.label), PlistBuilder::data(ours, service.wrapperPath())); // untouched
    EXPECT_EQ(agentFile(QStringLiteral("local.pellimore.skipped")), QByteArray("(missing)"));
    // With turnOn false, saving must write the plists without changing anything through launchctl.
    EXPECT_EQ(launchctl.changes(), QList<QStringList>());

    // Turned on, each saved task is loaded.
    launchctl.reset();
    // A label not used so far, since the first apply has already saved the earlier ones and they
    // would now be planned as copies.
    QList<ImportItem> again = ImportItem::plan({bundle(task(QStringLiteral("local.pellimore.on")), QStringLiteral("on"))},
                                               prefixes, service);
    EXPECT_EQ(ImportItem::apply(again, /*turnOn=*/true, prefixes, service),
              (QList<ImportResult>{{QStringLiteral("local.pellimore.on"), std::nullopt}}));
    // Loading goes to the user's own launchd domain, named after kUid, and is given the path of
    // the plist just saved.
    EXPECT_TRUE(launchctl.calls().contains(
        QStringList{QStringLiteral("bootstrap"), QStringLiteral("gui/501"), paths.plistURL(QStringLiteral("local.pellimore.on"))}));

    for (ImportItem &item : items)
        item.choice = Choice::Skip;
    // turnOn is true here, yet with each item skipped there is nothing to save, load or report.
    EXPECT_EQ(ImportItem::apply(items, true, prefixes, service), QList<ImportResult>());
}

TEST_F(ImportReview, applyReplacesOnlyTheProgramsOwnTaskAfterABackup)
{
    TaskDefinition ours = task(QStringLiteral("local.pellimore.ours"));
    installTask(ours);
    // Kept from before the import, to compare with the backup once the plist itself has been
    // replaced.
    const QByteArray before = agentFile(ours.label);
    // The label stays the same, so the two tasks collide, while the new name and trigger make the
    // incoming plist differ from the old one.
    TaskDefinition incoming = ours;
    incoming.name = QStringLiteral("Incoming");
    incoming.trigger = Trigger::everyMinutes(30);

    QList<ImportItem> items = ImportItem::plan({bundle(incoming, QStringLiteral("incoming"))}, prefixes, service);
    ASSERT_EQ(items.size(), 1);
    // The plan itself settles on copy for a taken label, so replacing has to be chosen explicitly.
    items[0].choice = Choice::Replace;
    EXPECT_EQ(ImportItem::apply(items, false, prefixes, service),
              (QList<ImportResult>{{ours.label, std::nullopt}}));
    EXPECT_EQ(agentFile(ours.label), PlistBuilder::data(incoming, service.wrapperPath()));
    // Exactly one backup, and its bytes are those of the old task and not of the incoming one.
    ASSERT_EQ(backups().size(), 1);
    QFile backup(paths.backupsFolder() + QLatin1Char('/') + backups().first());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), before);

    // Meanwhile the task was deleted, or its label went to a job made by hand.
    const QString refused = ours.label + QStringLiteral(" isn't a Pellimore task, so it wasn't replaced.");
    // The items are not planned again: they still say that the program's own task has the label.
    // The refusal must therefore come from the scan that apply makes, which here finds no entry at
    // all.
    ASSERT_TRUE(QFile::remove(paths.plistURL(ours.label)));
    EXPECT_EQ(ImportItem::apply(items, false, prefixes, service), (QList<ImportResult>{{ours.label, refused}}));
    // The refused replacement must not fall back to adding the task under the free label.
    EXPECT_EQ(agentFile(ours.label), QByteArray("(missing)"));

    // Now the scan does find the label, but on a job the program did not make, so the second half
    // of the same check refuses it.
    installJob(ours.label + QStringLiteral(".plist"), ours.label);
    const QByteArray handMade = agentFile(ours.label);
    EXPECT_EQ(ImportItem::apply(items, false, prefixes, service), (QList<ImportResult>{{ours.label, refused}}));
    EXPECT_EQ(agentFile(ours.label), handMade);
    // Still the one backup from the successful replacement: a refusal happens before the service
    // is asked to save.
    EXPECT_EQ(backups().size(), 1);
}

TEST_F(ImportReview, applyGoesOnAfterAFailedSave)
{
    const TaskDefinition first = task(QStringLiteral("local.pellimore.first"));
    const TaskDefinition second = task(QStringLiteral("local.pellimore.second"));
    // Both labels are free at this point, so both items are planned as add.
    const QList<ImportItem> items = ImportItem::plan(
        {bundle(first, QStringLiteral("first")), bundle(second, QStringLiteral("second"))}, prefixes, service);
    // Between the review and the import, a job took the first label.
    installJob(first.label + QStringLiteral(".plist"), first.label);

    // The first save is refused because its label is now in use. apply stores that error in the
    // item's result and goes on to the second.
    const QList<ImportResult> results = ImportItem::apply(items, false, prefixes, service);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].label, first.label);
    // The wording comes from the task service, so the test asks just whether there is a message.
    EXPECT_TRUE(results[0].error.has_value());
    EXPECT_EQ(results[1], (ImportResult{second.label, std::nullopt}));
    // The later task must be written in full, exactly as if the first had not failed.
    EXPECT_EQ(agentFile(second.label), PlistBuilder::data(second, service.wrapperPath()));
}
