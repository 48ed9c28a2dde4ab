/*
 * Runs task bundles against real folders: it writes bundles, reads them back, damages one part at
 * a time and compares the exact message that comes out. The tests that touch the disk work in
 * temporary folders of their own, and they list those folders, hidden items included, to prove
 * that a refused or failed export leaves nothing behind. Much of the reading is tested on bundles
 * made by `TaskBundle::write`, so a fault in writing can surface in those tests too. The last test
 * goes the whole way from a scanned launchd job to an exported bundle.
 */
#include "tasks/TaskBundle.h"

#include "TestFiles.h"
#include "launchd/Catalog.h"
#include "launchd/FakeLaunchctl.h"
#include "launchd/PlistBuilder.h"
#include "tasks/EventRules.h"
#include "tasks/TaskService.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>

#include "FileSizeLimit.h"
#include "launchd/BinaryPlistFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The message of the TaskError that `operation` throws, or "(no error)".
template <typename Operation>
QString errorOf(Operation operation)
{
    // Catches `TaskError` alone. An exception of another type leaves this function and fails the
    // test, so it can't pass for an expected message.
    try {
        operation();
    } catch (const TaskError &error) {
        return error.description();
    }
    // In parentheses to stay apart from real messages; the tests also compare with it to state
    // that nothing was thrown.
    return QStringLiteral("(no error)");
}

// The space in the path is deliberate test matter: it has to survive the trip through the plist.
// The tests need the path as text and create no file there.
const QString wrapper = QStringLiteral("/Users/ann/Library/Application Support/Pellimore/bin/pellimore-run");
const QString exportedBy = QStringLiteral("Pellimore 1.4");

// Whole seconds, since "Info.json" keeps no fraction and the tests compare the time read with the
// time written.
QDateTime exportTime()
{
    return QDateTime(QDate(2024, 5, 1), QTime(9, 30, 5), QTimeZone::utc());
}

// Uses many parts of a task at once: script arguments, a working directory, two conditions and a
// retry policy. The idle trigger can't be held by the plist, so reading this task back also proves
// that the event and its minutes came from "Info.json". The window runs from 9 * 60 = 540 to 17 *
// 60 = 1020.
TaskDefinition sampleTask()
{
    TaskDefinition task;
    task.label = QStringLiteral("local.pellimore.sync");
    task.name = QStringLiteral("Sync: Photos");
    task.trigger = Trigger::whenIdle(15);
    task.action = TaskAction::script(QStringLiteral("/Users/ann/bin/sync.sh"), {QStringLiteral("--fast")});
    task.workingDirectory = QStringLiteral("/Users/ann");
    task.conditions.acPower = true;
    task.conditions.window = HourWindow{9 * 60, 17 * 60};
    task.retry = RetryPolicy{2, 120};
    return task;
}

// Hidden and system entries are included because the writer builds in a hidden folder, and a plain
// listing would miss one left behind. Sorting by name lets the tests compare whole lists.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A failure gives a marker text, not empty bytes, so an unreadable file can't be mistaken for an
// empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return file.readAll();
}

// The hex of a binary plist's ASCII string object holding `text` (zero bytes included).
QByteArray asciiObject(const QByteArray &text)
{
    // Lengths below 15 fit into the low half of the marker byte: "Label" has 5 characters and
    // starts with 55. From 15 on the marker is 5f, followed by 10 and the length in one byte:
    // "ProgramArguments" has 16 and starts with 5f1010. The padding matters for 15, which must
    // become 0f. With a single length byte this works up to 255 characters.
    const QByteArray length = text.size() < 15 ? QByteArray::number(0x50 + text.size(), 16)
                                               : "5f10" + QByteArray::number(text.size(), 16).rightJustified(2, '0');
    return length + text.toHex();
}

// A binary Task.plist of a wrapped task whose label is `label`, byte for byte.
QByteArray binaryTaskPlist(const QByteArray &label)
{
    // The dictionary is object 0 and refers to the others by their place in this list: d2 means
    // two pairs, with keys 1 and 2 and values 3 and 4. Object 4 is the array, a8 for eight items,
    // which read `/bin/zsh`, the wrapper, `--label`, the label, `--name`, `x`, `--`, `/bin/ls`.
    // Object 3 is used twice, so the Label key and the wrapper's argument are bound to agree.
    // Adding an object in the middle means renumbering these references.
    return binaryPlist({"d2 01 02 03 04", asciiObject("Label"), asciiObject("ProgramArguments"), asciiObject(label),
                        "a8 05 06 07 03 08 09 0a 0b", asciiObject("/bin/zsh"), asciiObject(wrapper.toLatin1()),
                        asciiObject("--label"), asciiObject("--name"), asciiObject("x"), asciiObject("--"),
                        asciiObject("/bin/ls")});
}

// Rewrites "Info.json" of a bundle with `change` applied to its object.
template <typename Change>
void editInfo(const QString &bundle, Change change)
{
    const QString path = bundle + QStringLiteral("/Info.json");
    QJsonObject object = QJsonDocument::fromJson(contents(path)).object();
    // `change` must take the object by reference, or its edits are lost before the file is
    // written.
    change(object);
    TestFiles::write(path, QJsonDocument(object).toJson());
}

} // namespace

TEST(TaskBundle, constants)
{
    EXPECT_EQ(TaskBundle::fileExtension(), QStringLiteral("pellimore"));
    // The current extension comes first, followed by the former one.
    EXPECT_EQ(TaskBundle::acceptedExtensions(), (QStringList{QStringLiteral("pellimore"), QStringLiteral("zentrova")}));
    EXPECT_EQ(TaskBundle::plistName(), QStringLiteral("Task.plist"));
    EXPECT_EQ(TaskBundle::infoName(), QStringLiteral("Info.json"));
}

TEST(TaskBundle, suggestedFileName)
{
    // Longer than the limit of 120, which covers the name alone: the extension's 10 characters
    // come on top, giving 130.
    const QString longName(200, QLatin1Char('x'));
    // The pairs also fix the order of the steps. "  .hidden" falls back to the label because
    // trimming comes before the look at the first character, and "\nname" keeps its dash because
    // the break is replaced before trimming. "\r\n" counts as one break and gives one dash. A
    // no-break space is trimmed like an ordinary one.
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {QStringLiteral("Back Up Photos"), QStringLiteral("Back Up Photos.pellimore")},
        {QStringLiteral("a/b:c\\d"), QStringLiteral("a-b-c-d.pellimore")},
        {QStringLiteral("one\ntwo\rthree\r\nfour"), QStringLiteral("one-two-three-four.pellimore")},
        {QStringLiteral("/\u0301x"), QStringLiteral("-x.pellimore")}, // a marked "/" is still a separator
        {QStringLiteral(" \t Report \u00a0"), QStringLiteral("Report.pellimore")},
        {QStringLiteral("   "), QStringLiteral("local.pellimore.t.pellimore")},
        {QString(), QStringLiteral("local.pellimore.t.pellimore")},
        {QStringLiteral(".hidden"), QStringLiteral("local.pellimore.t.pellimore")},
        {QStringLiteral("  .hidden"), QStringLiteral("local.pellimore.t.pellimore")},
        {QStringLiteral("\nname"), QStringLiteral("-name.pellimore")}, // line breaks are replaced, not trimmed
        {longName, QString(120, QLatin1Char('x')) + QStringLiteral(".pellimore")},
        // 120 characters, not 120 code units: each "e" + U+0301 is one character.
        {QString(130, QLatin1Char('e')).replace(QStringLiteral("e"), QStringLiteral("e\u0301")),
         QString(120, QLatin1Char('e')).replace(QStringLiteral("e"), QStringLiteral("e\u0301"))
             + QStringLiteral(".pellimore")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TaskDefinition task;
        // Shows up in the result when the name can't be used, which gives
        // "local.pellimore.t.pellimore".
        task.label = QStringLiteral("local.pellimore.t");
        task.name = c.name;
        EXPECT_EQ(TaskBundle::suggestedFileName(task), c.expected);
    }
}

TEST(TaskBundle, readPartHoldsTheSizeLimitAndRefusesWhatIsNoFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = QStringLiteral("Info.json");
    // Reads the same name again each time it is called, while the test changes what lies there.
    const auto read = [&] { return TaskBundle::readPart(name, folder.path()); };

    // The folder is still empty, so this is the case of a missing part.
    EXPECT_EQ(errorOf(read), QStringLiteral("The bundle has no Info.json."));

    // Exactly the limit, which is still allowed; one byte more, below, is not.
    TestFiles::write(folder.filePath(name), QByteArray(524288, ' '));
    EXPECT_EQ(errorOf(read), QStringLiteral("(no error)"));
    EXPECT_EQ(read().size(), 524288);

    TestFiles::write(folder.filePath(name), QByteArray(524289, ' '));
    EXPECT_EQ(errorOf(read), QStringLiteral("Info.json is too big to be a Pellimore task."));

    // Removed first because `QFile::link` doesn't replace an existing file.
    ASSERT_TRUE(QFile::remove(folder.filePath(name)));
    // A device that delivers zero bytes without end. Its reported size says nothing about that, so
    // the type of the file has to be checked as well, and through the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder.filePath(name)));
    EXPECT_EQ(errorOf(read), QStringLiteral("Couldn't read Info.json."));

    // Removes the link, not the device it points to.
    ASSERT_TRUE(QFile::remove(folder.filePath(name)));
    // An ordinary open of a pipe for reading waits until somebody writes. Nobody does here, so a
    // reader that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(name)).constData(), 0600), 0);
    EXPECT_EQ(errorOf(read), QStringLiteral("Couldn't read Info.json."));

    ASSERT_TRUE(QFile::remove(folder.filePath(name)));
    // A folder under the part's name exists, so the message is that of an unreadable part and not
    // of a missing one.
    ASSERT_TRUE(QDir(folder.path()).mkdir(name));
    EXPECT_EQ(errorOf(read), QStringLiteral("Couldn't read Info.json."));
}

TEST(TaskBundle, writtenBundlesReadBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TaskDefinition wake;
    wake.label = QStringLiteral("local.pellimore.wake");
    wake.name = QStringLiteral("On wake");
    wake.trigger = Trigger::onWake();
    wake.action = TaskAction::openApp(QStringLiteral("/Applications/Mail.app"));
    // Copied from `wake`, so name and conditions stay the same; label, trigger and action are what
    // differs. `watch` is made the same way.
    TaskDefinition weekly = wake;
    weekly.label = QStringLiteral("local.pellimore.weekly");
    weekly.trigger = Trigger::weekly({1, 3}, 7, 30);
    // Quotes and a pipe, which have to come back unchanged after being stored in the plist.
    weekly.action = TaskAction::command(QStringLiteral("echo \"hi\" | tr a-z A-Z"));
    TaskDefinition watch = wake;
    watch.label = QStringLiteral("local.pellimore.watch");
    watch.trigger = Trigger::folderChanges(QStringLiteral("/Users/ann/Downloads"));
    watch.action = TaskAction::shortcut(QStringLiteral("Tidy"));

    // The four tasks differ in both trigger and action kind. Their labels differ as well and name
    // the destinations, which is why `replacing` can stay false.
    for (const TaskDefinition &task : {sampleTask(), wake, weekly, watch}) {
        SCOPED_TRACE(task.label.toStdString());
        const QString destination = folder.filePath(task.label + QStringLiteral(".pellimore"));
        TaskBundle::write(task, wrapper, destination, exportedBy, exportTime(), /*replacing=*/false);
        EXPECT_EQ(entries(destination), (QStringList{QStringLiteral("Info.json"), QStringLiteral("Task.plist")}));
        // The plist in the bundle must be byte for byte what `PlistBuilder` makes, with nothing
        // added for the export.
        EXPECT_EQ(contents(destination + QStringLiteral("/Task.plist")), PlistBuilder::data(task, wrapper));
        EXPECT_TRUE(contents(destination + QStringLiteral("/Info.json")).contains("\"2024-05-01T09:30:05Z\""));

        const TaskBundle bundle = TaskBundle::read(destination);
        // For the idle and wake tasks this includes the trigger, which has to be put back from
        // "Info.json".
        EXPECT_EQ(bundle.task, task);
        EXPECT_EQ(bundle.info, TaskBundleInfo(task, exportedBy, exportTime()));
        EXPECT_EQ(bundle.info.format, QStringLiteral("pellimore-task"));
    }
    // Only the finished bundles are left: no hidden folder of a build.
    EXPECT_EQ(entries(folder.path()).size(), 4);
}

TEST(TaskBundle, readTakesTheTaskFromThePlistAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString bundle = folder.filePath(QStringLiteral("b.pellimore"));
    TaskDefinition task = sampleTask();
    // A wake task, so that the idle event put into "Info.json" below gives a different trigger and
    // shows where it was taken from.
    task.trigger = Trigger::onWake();
    TaskBundle::write(task, wrapper, bundle, exportedBy, exportTime(), false);

    // The words for people, the name and the label in Info.json say something else entirely.
    editInfo(bundle, [](QJsonObject &info) {
        // Contradicts the plist in label, name and both summaries. The task read must ignore these
        // four, while the event and the minutes do take effect.
        info.insert(QStringLiteral("label"), QStringLiteral("local.other"));
        info.insert(QStringLiteral("name"), QStringLiteral("Harmless"));
        info.insert(QStringLiteral("does"), QStringLiteral("Nothing at all"));
        info.insert(QStringLiteral("when"), QStringLiteral("Never"));
        info.insert(QStringLiteral("agentEvent"), QStringLiteral("idle"));
        info.insert(QStringLiteral("idleMinutes"), 20);
    });
    const TaskBundle read = TaskBundle::read(bundle);
    EXPECT_EQ(read.task.label, task.label);
    EXPECT_EQ(read.task.name, task.name);
    EXPECT_EQ(read.task.action, task.action);
    EXPECT_EQ(read.task.trigger, Trigger::whenIdle(20)); // the agent's event is the info's
    // The description itself is returned as it was read, contradictions included.
    EXPECT_EQ(read.info.label, QStringLiteral("local.other"));

    // Idle minutes without an event mean nothing: no plist key starts the task, so only by hand.
    editInfo(bundle, [](QJsonObject &info) { info.remove(QStringLiteral("agentEvent")); });
    EXPECT_EQ(TaskBundle::read(bundle).task.trigger, Trigger::manual());
}

TEST(TaskBundle, readMessages)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString valid = folder.filePath(QStringLiteral("valid.pellimore"));
    TaskBundle::write(sampleTask(), wrapper, valid, exportedBy, exportTime(), false);
    // Both valid parts are kept as bytes, so a case can damage one and take the other unchanged.
    const QByteArray validInfo = contents(valid + QStringLiteral("/Info.json"));
    const QByteArray validPlist = contents(valid + QStringLiteral("/Task.plist"));
    // Gives the valid description with one edit, as bytes. It parses afresh on each call, so edits
    // don't add up from case to case.
    const auto withInfo = [&](auto change) {
        QJsonObject object = QJsonDocument::fromJson(validInfo).object();
        change(object);
        return QJsonDocument(object).toJson();
    };
    TaskDefinition tilde = sampleTask();
    // A path starting with "~" can be written to a plist but is refused on reading, which makes
    // this a well-formed bundle with a task that can't be used.
    tilde.action = TaskAction::openFile(QStringLiteral("~/notes.txt"));

    const QString notABundle = QStringLiteral("It isn't a Pellimore task export (a .pellimore bundle).");
    const QString notInfo = QStringLiteral("Info.json isn't a Pellimore task description.");
    // A message ending in ": " is a beginning, and the rest must match whole. The newer version
    // without a plist shows that the version is judged before "Task.plist" is looked for. The
    // label with a zero character is built with its length of 3, since a plain C string would end
    // at the zero; the same plist with the label "a" is accepted, so the zero alone causes the
    // refusal.
    const struct {
        const char *why;
        std::optional<QByteArray> info;  // absent: no Info.json
        std::optional<QByteArray> plist; // absent: no Task.plist
        QString message;
    } cases[] = {
        {"no Info.json", std::nullopt, validPlist, QStringLiteral("The bundle has no Info.json.")},
        {"Info.json not JSON", "{", validPlist, notInfo},
        {"no exportedBy", withInfo([](QJsonObject &o) { o.remove(QStringLiteral("exportedBy")); }), validPlist, notInfo},
        {"unknown format", withInfo([](QJsonObject &o) { o.insert(QStringLiteral("format"), QStringLiteral("other-task")); }),
         validPlist, notInfo},
        {"unknown agent event", withInfo([](QJsonObject &o) { o.insert(QStringLiteral("agentEvent"), QStringLiteral("boot")); }),
         validPlist, notInfo},
        {"date with an offset",
         withInfo([](QJsonObject &o) { o.insert(QStringLiteral("exported"), QStringLiteral("2024-05-01T11:30:05+02:00")); }),
         validPlist, notInfo},
        {"newer version", withInfo([](QJsonObject &o) { o.insert(QStringLiteral("version"), 2); }), validPlist,
         QStringLiteral("It was exported by a newer version (Pellimore 1.4); update Pellimore to import it.")},
        {"newer version, no plist", withInfo([](QJsonObject &o) { o.insert(QStringLiteral("version"), 2); }),
         std::nullopt, QStringLiteral("It was exported by a newer version (Pellimore 1.4); update Pellimore to import it.")},
        {"no Task.plist", validInfo, std::nullopt, QStringLiteral("The bundle has no Task.plist.")},
        {"plist too big", validInfo, QByteArray(524289, ' '), QStringLiteral("Task.plist is too big to be a Pellimore task.")},
        {"plist not a plist", validInfo, "<plist><dict>",
         QStringLiteral("Task.plist can't be read: It isn't a readable property list: ")},
        {"plist an array", validInfo,
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>",
         QStringLiteral("Task.plist can't be read: It's a property list, but not a dictionary of launchd keys.")},
        {"plist without a label", validInfo,
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Program</key><string>/bin/ls</string></dict></plist>",
         QStringLiteral("Task.plist can't be read: It has no Label, so launchd can't load it.")},
        {"plist of another job", validInfo,
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Label</key><string>com.me.x</string>"
         "<key>ProgramArguments</key><array><string>/bin/ls</string></array></dict></plist>",
         QStringLiteral("Task.plist isn't a task made in Pellimore, so it can't be imported.")},
        {"task with a problem", validInfo, PlistBuilder::data(tilde, wrapper),
         QStringLiteral("The task can't be imported: Use a full path (starting with /); launchd doesn't expand ~.")},
        // Read whole, "a", zero, "b" is no label, where cut at the zero it would import as "a".
        {"label with a zero character", validInfo, binaryTaskPlist(QByteArray("a\0b", 3)),
         QStringLiteral("The task can't be imported: The label can use letters, digits, dots, dashes and underscores "
                        "only, and can't start with com.apple.")},
        {"the same label without it", validInfo, binaryTaskPlist("a"), QStringLiteral("(no error)")},
    };
    // Numbers the folders so that no case finds the files of the one before.
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString bundle = folder.filePath(QString::number(++number) + QStringLiteral(".pellimore"));
        ASSERT_TRUE(QDir().mkpath(bundle));
        // A part without a value isn't written at all, which differs from writing an empty file.
        if (c.info)
            TestFiles::write(bundle + QStringLiteral("/Info.json"), *c.info);
        if (c.plist)
            TestFiles::write(bundle + QStringLiteral("/Task.plist"), *c.plist);
        const QString message = errorOf([&] { TaskBundle::read(bundle); });
        // The reason after the colon is left open, but there must be one: the message has to be
        // longer than its expected beginning.
        if (c.message.endsWith(QLatin1String(": ")))
            EXPECT_TRUE(message.startsWith(c.message) && message.size() > c.message.size()) << message.toStdString();
        else
            EXPECT_EQ(message, c.message);
    }

    // The right name isn't enough: a plain file called ".pellimore" gets the same message as a
    // path where nothing exists.
    TestFiles::write(folder.filePath(QStringLiteral("plain.pellimore")), validInfo);
    EXPECT_EQ(errorOf([&] { TaskBundle::read(folder.filePath(QStringLiteral("plain.pellimore"))); }), notABundle);
    EXPECT_EQ(errorOf([&] { TaskBundle::read(folder.filePath(QStringLiteral("missing.pellimore"))); }), notABundle);

    // The former format name is still read; the folder's name is never looked at.
    const QString former = folder.filePath(QStringLiteral("old.zentrova"));
    // Extension and format are both the former ones here, and the task must still come out equal
    // to the one written.
    ASSERT_TRUE(QDir().mkpath(former));
    TestFiles::write(former + QStringLiteral("/Info.json"),
              withInfo([](QJsonObject &o) { o.insert(QStringLiteral("format"), QStringLiteral("zentrova-task")); }));
    TestFiles::write(former + QStringLiteral("/Task.plist"), validPlist);
    EXPECT_EQ(errorOf([&] { TaskBundle::read(former); }), QStringLiteral("(no error)"));
    EXPECT_EQ(TaskBundle::read(former).task, sampleTask());
}

TEST(TaskBundle, writeRefusesAWrongExtensionOrAnExistingItem)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const TaskDefinition task = sampleTask();
    // The extension is compared with its case, so "Sync.Pellimore" fails, and the last one counts,
    // so "Sync.pellimore.zip" fails too. `replacing` is true to keep the check for an existing
    // item out of the way.
    for (const char *name : {"Sync.zentrova", "Sync", "Sync.Pellimore", "Sync.pellimore.zip"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorOf([&] {
                      TaskBundle::write(task, wrapper, folder.filePath(QString::fromUtf8(name)), exportedBy, exportTime(), true);
                  }),
                  QStringLiteral("A task export ends in .pellimore."));
    }
    // The refusal comes before anything is created, the hidden build folder included.
    EXPECT_EQ(entries(folder.path()), QStringList());

    const QString destination = folder.filePath(QStringLiteral("Sync.pellimore"));
    ASSERT_TRUE(QDir().mkpath(destination));
    // Not a valid description, just a content that would be seen to change if the refused write
    // touched it.
    TestFiles::write(destination + QStringLiteral("/Info.json"), "old");
    EXPECT_EQ(errorOf([&] { TaskBundle::write(task, wrapper, destination, exportedBy, exportTime(), false); }),
              QStringLiteral("Sync.pellimore already exists."));
    // The old bundle keeps its one file with the old content, and no build folder lies beside it.
    EXPECT_EQ(entries(destination), QStringList{QStringLiteral("Info.json")});
    EXPECT_EQ(contents(destination + QStringLiteral("/Info.json")), QByteArray("old"));
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("Sync.pellimore")});
}

TEST(TaskBundle, writeReplacesAnExistingBundleWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString destination = folder.filePath(QStringLiteral("Sync.pellimore"));
    ASSERT_TRUE(QDir().mkpath(destination));
    TestFiles::write(destination + QStringLiteral("/Info.json"), "old");
    // A file that no export writes. If the new parts were merely copied over the old folder, it
    // would survive.
    TestFiles::write(destination + QStringLiteral("/Notes.txt"), "only in the old bundle");

    TaskBundle::write(sampleTask(), wrapper, destination, exportedBy, exportTime(), /*replacing=*/true);
    // The note is gone, so the old folder was replaced and not merged with the new one.
    EXPECT_EQ(entries(destination), (QStringList{QStringLiteral("Info.json"), QStringLiteral("Task.plist")}));
    EXPECT_EQ(TaskBundle::read(destination).task, sampleTask());
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("Sync.pellimore")});
}

TEST(TaskBundle, aFailedExportLeavesNoTemporaryFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Nothing exists at this path, whereas `existing` gets a finished bundle: a failed export has
    // to leave both as they were.
    const QString fresh = folder.filePath(QStringLiteral("Fresh.pellimore"));
    const QString existing = folder.filePath(QStringLiteral("Existing.pellimore"));
    TaskBundle::write(sampleTask(), wrapper, existing, exportedBy, exportTime(), false);
    const QByteArray existingInfo = contents(existing + QStringLiteral("/Info.json"));

    for (const QString &destination : {fresh, existing}) {
        SCOPED_TRACE(destination.toStdString());
        QString message;
        {
            // Held in a block of its own so that the limit covers the failing write and is lifted
            // before the results are checked.
            const FileSizeLimit limit(64);
            // If the limit couldn't be set, the write would succeed and the test would prove
            // nothing.
            ASSERT_TRUE(limit.isSet());
            message = errorOf([&] {
                // Another exporter than in the existing bundle, so its "Info.json" would differ if
                // it had been replaced. `replacing` is true because one of the two destinations is
                // taken.
                TaskBundle::write(sampleTask(), wrapper, destination, QStringLiteral("Pellimore 2.0"), exportTime(), true);
            });
        }
        EXPECT_TRUE(message.startsWith(QStringLiteral("Couldn't export the task: “Task.plist” couldn't be written")))
            << message.toStdString();
        // Holds for both rounds: the fresh destination doesn't appear, and no build folder stays
        // beside the existing one.
        EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("Existing.pellimore")});
        EXPECT_EQ(contents(existing + QStringLiteral("/Info.json")), existingInfo);
    }
}

TEST(TaskBundle, exportTakesTheTaskFromItsPlistAndAgentRule)
{
    QTemporaryDir home;
    // Apart from `home`, so that the listing at the end shows exports and nothing of the service's
    // own files.
    QTemporaryDir out;
    ASSERT_TRUE(home.isValid() && out.isValid());
    const ZentrovaPaths paths(home.path());
    FakeLaunchctl launchctl;
    TaskService service(paths, launchctl, 501);
    // Fixes the service's clock, since the export takes its time from there and the description is
    // compared whole below.
    service.setNow([] { return exportTime(); });
    ASSERT_TRUE(QDir().mkpath(paths.launchAgents));

    TaskDefinition task = sampleTask(); // an idle task: its trigger lives in the agent's rules only
    TestFiles::write(paths.plistURL(task.label), PlistBuilder::data(task, service.wrapperPath()));
    // Puts the idle rule where the export looks for it. The plist alone doesn't say what starts
    // this task, so the comparison of the exported task depends on this file.
    EventRules rules;
    rules.setRule(EventRule{task.label, AgentEvent::Idle, 15}, task.label);
    rules.save(paths.eventsFile());
    // A job that doesn't run through the wrapper, to be refused later on.
    TestFiles::write(paths.plistURL(QStringLiteral("com.me.backup")),
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Label</key><string>com.me.backup</string>"
              "<key>ProgramArguments</key><array><string>/bin/ls</string></array></dict></plist>");

    JobSource source;
    source.url = QUrl::fromLocalFile(paths.launchAgents);
    // The prefix given here is what the label "com.me.backup" begins with, and the scan is
    // expected to mark that job as the user's own.
    const QList<JobEntry> scanned = Catalog::scan({source}, {QStringLiteral("com.me.")});
    // Must stop the test on failure, because the next lines take the elements 0 and 1.
    ASSERT_EQ(scanned.size(), 2);
    // Finds the two entries by label, so the test doesn't depend on the order of the scan.
    const JobEntry &mine = scanned[0].label == task.label ? scanned[1] : scanned[0];
    const JobEntry &ours = scanned[0].label == task.label ? scanned[0] : scanned[1];
    ASSERT_EQ(ours.ownership, Ownership::Zentrova);
    ASSERT_EQ(mine.ownership, Ownership::Mine);

    const QString destination = out.filePath(QStringLiteral("Sync.pellimore"));
    TaskBundle::exportTask(ours, destination, exportedBy, false, service);
    const TaskBundle bundle = TaskBundle::read(destination);
    // Equal including the idle trigger with its 15 minutes, which came from the rules file.
    EXPECT_EQ(bundle.task, task);
    EXPECT_EQ(bundle.info, TaskBundleInfo(task, exportedBy, exportTime()));
    // The wrapper's path is spelled out here instead of being asked from the service, so a change
    // of its place would show.
    EXPECT_EQ(contents(destination + QStringLiteral("/Task.plist")),
              PlistBuilder::data(task, paths.support + QStringLiteral("/bin/pellimore-run")));

    EXPECT_EQ(errorOf([&] { TaskBundle::exportTask(mine, out.filePath(QStringLiteral("Mine.pellimore")), exportedBy,
                                                   false, service); }),
              QStringLiteral("Only tasks made in Pellimore can be exported; for com.me.backup, copy its plist from Finder."));
    // Still marked as one of the program's own tasks, but without a parsed job. Ownership alone
    // isn't enough for an export, and the message falls back on the entry's label.
    JobEntry unreadable = ours;
    unreadable.job.reset();
    unreadable.parseError = QStringLiteral("damaged");
    EXPECT_EQ(errorOf([&] { TaskBundle::exportTask(unreadable, out.filePath(QStringLiteral("X.pellimore")), exportedBy,
                                                   false, service); }),
              QStringLiteral("Only tasks made in Pellimore can be exported; for local.pellimore.sync, copy its plist "
                             "from Finder."));
    // The two refused exports have created nothing at their destinations.
    EXPECT_EQ(entries(out.path()), QStringList{QStringLiteral("Sync.pellimore")});
}
