/*
 * Drives the task service against a temporary home folder, a fake launchctl and a fixed clock, so
 * saving, switching, running, deleting and restoring jobs can be checked without touching the real
 * launchd. A typical test builds a definition, saves it, hands the resulting entry to one
 * operation, then compares the files on disk, the exact launchctl calls and the error text. The
 * call lists compare whole sequences, so they pin the order of launchctl steps as well as their
 * arguments. Many tests block one step with a folder, a plain file or a size limit, and so show
 * which earlier steps have taken effect and which later ones must not have begun.
 */
#include "tasks/TaskService.h"

#include "TestFiles.h"
#include "launchd/FakeLaunchctl.h"
#include "launchd/LaunchJob.h"
#include "tasks/TaskError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Becomes the number in launchd's per-user domain, so the expected targets read gui/501 and
// gui/501/label. The literals in the tests repeat it and have to change with it.
constexpr uint kUid = 501;

// A file that can't be opened reads as an empty array instead of failing the test. entry() relies
// on this when its path holds a folder.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The label goes into the XML as it is, without escaping, so callers must pass one free of
// characters such as & and <. The program is only there to make up a job; nothing here runs it.
QByteArray plistWithLabel(const QString &label)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>Label</key><string>"
        + label.toUtf8() + "</string><key>Program</key><string>/bin/true</string></dict></plist>\n";
}

// The default trigger, daily at 7:05, is one that needs no agent rule. Tests about rules therefore
// have to pass a wake, idle or network trigger themselves.
TaskDefinition task(const QString &label, Trigger trigger = Trigger::daily(7, 5))
{
    TaskDefinition t;
    t.label = label;
    t.name = QStringLiteral("Back up");
    t.trigger = std::move(trigger);
    t.action = TaskAction::command(QStringLiteral("echo hi"));
    return t;
}

using Calls = QList<QStringList>;

// Gives each test its own home folder, fake launchctl and service. Google Test builds a new
// fixture object per test, so files, recorded calls and clock changes don't carry over from one to
// the next.
class TaskServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal check in SetUp keeps the test body from running, so no test goes on with an
        // unusable home folder.
        ASSERT_TRUE(home.isValid());
        // The lambda reads the member at each call and not a copy of it, so a test that assigns to
        // now moves the service's clock at once.
        service.setNow([this] { return now; });
    }

    QString agents() const { return paths.launchAgents; }

    // An entry as the catalog would list the file at `path`.
    JobEntry entry(const QString &path, Ownership ownership = Ownership::Zentrova,
                   JobSource::Place place = JobSource::Place::User, bool daemon = false) const
    {
        // Ownership and place are taken from the caller and not worked out from the file, which
        // lets a test pair one plist with different owners. The folder is the path's parent as
        // written, so dot components in it reach the service unresolved.
        JobEntry e;
        e.path = path;
        e.source = JobSource{QUrl::fromLocalFile(QFileInfo(path).path()), place, daemon};
        const auto parsed = LaunchJob::parse(readFile(path));
        if (const auto *job = std::get_if<LaunchJob>(&parsed)) {
            e.job = *job;
            e.label = job->label;
        } else {
            // Without a parsed job the file name stands in for the label. Only the last suffix is
            // dropped, so local.other.plist gives local.other and the dots inside the label
            // survive.
            e.label = QFileInfo(path).completeBaseName();
        }
        e.ownership = ownership;
        return e;
    }

    // Saves a task as the application would, then forgets its launchctl calls.
    JobEntry saved(const TaskDefinition &t)
    {
        // Passing no existing entry makes this a first save, which is refused if a job of that
        // label is already there. A test that reuses a label must remove the earlier plist first.
        // The calls are cleared afterwards so that later comparisons see only the operation under
        // test.
        const QString path = service.save(t, std::nullopt, true);
        launchctl.reset();
        return entry(path);
    }

    // Loads the rules from disk at each call, so a test sees what the service wrote and not
    // something held in memory. A result kept in a variable is a snapshot from before later
    // operations.
    EventRules rules() const { return EventRules::load(paths.eventsFile()); }

    // Runs an operation that must fail and returns its message for comparison. Only TaskError is
    // caught; another exception type leaves this helper and fails the test by itself.
    QString errorOf(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const TaskError &error) {
            return error.description();
        }
        // Records a failure without stopping the test, and the empty text returned next then fails
        // the caller's comparison too.
        ADD_FAILURE() << "no TaskError thrown";
        return {};
    }

    // The order of these members matters: C++ initializes them as declared, and the service is
    // built from the paths and the fake launchctl, which in turn need the folder. Destruction runs
    // the other way, so the service goes before what it was built from.
    QTemporaryDir home;
    ZentrovaPaths paths{home.path()};
    FakeLaunchctl launchctl;
    TaskService service{paths, launchctl, kUid};
    // This moment shows up in backup names as 2024-01-02 150405. It is in UTC, so the machine's
    // time zone doesn't come into the value.
    QDateTime now{QDate(2024, 1, 2), QTime(15, 4, 5), QTimeZone::utc()};
};

} // namespace

TEST_F(TaskServiceTest, namesLaunchdTargets)
{
    EXPECT_EQ(service.domain(), u"gui/501");
    EXPECT_EQ(service.serviceTarget(QStringLiteral("a.b")), u"gui/501/a.b");
    EXPECT_EQ(service.wrapperPath(), paths.support + QStringLiteral("/bin/pellimore-run"));
    EXPECT_EQ(service.historyFolder(), paths.support + QStringLiteral("/History"));
}

TEST_F(TaskServiceTest, saveWritesPlistWrapperAndRuleThenLoads)
{
    // A wake trigger is used because it needs a rule for the agent as well as a plist, so one save
    // passes through both kinds of file.
    const QString label = QStringLiteral("local.pellimore.wake");
    const QString path = service.save(task(label, Trigger::onWake()), std::nullopt, true);

    EXPECT_EQ(path, agents() + QStringLiteral("/local.pellimore.wake.plist"));
    const auto parsed = LaunchJob::parse(readFile(path));
    // Has to be a fatal check, since std::get on the next line throws if the parser returned its
    // other alternative.
    ASSERT_TRUE(std::holds_alternative<LaunchJob>(parsed));
    const LaunchJob &job = std::get<LaunchJob>(parsed);
    EXPECT_EQ(job.label, label);
    // Guards the index below. The wrapper is the second argument, so the list needs at least two.
    ASSERT_GE(job.arguments.size(), 2);
    EXPECT_EQ(job.arguments[1], service.wrapperPath());

    const QFileInfo wrapper(service.wrapperPath());
    ASSERT_TRUE(wrapper.isFile());
    // Spelled out in Qt's flags this is mode 0755. Qt reports the owner's rights and the current
    // user's rights separately, and since the test's own user created the file both groups must be
    // set.
    EXPECT_EQ(wrapper.permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                                   | QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup
                                                   | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);

    ASSERT_TRUE(rules().rule(label));
    EXPECT_EQ(*rules().rule(label), (EventRule{label, AgentEvent::Wake, std::nullopt}));

    // The label must be enabled before bootstrap, because launchd refuses to load a service that
    // is marked disabled. There is no bootout, as this save replaces nothing.
    EXPECT_EQ(launchctl.calls(), (Calls{{QStringLiteral("enable"), QStringLiteral("gui/501/local.pellimore.wake")},
                                        {QStringLiteral("bootstrap"), QStringLiteral("gui/501"), path}}));
}

TEST_F(TaskServiceTest, saveWithoutLoadRunsNoLaunchctlAndReinstallsAMissingWrapper)
{
    const JobEntry first = saved(task(QStringLiteral("local.pellimore.a")));
    // Taking the wrapper away shows that a later save puts it back, instead of trusting that the
    // first save installed it for good.
    ASSERT_TRUE(QFile::remove(service.wrapperPath()));

    // With the last argument false the enable and bootstrap steps are left out, but the entry
    // being replaced is still booted out. Otherwise launchd would go on running the old
    // definition.
    service.save(task(QStringLiteral("local.pellimore.a")), first, false);
    EXPECT_TRUE(QFileInfo(service.wrapperPath()).isFile());
    // The replaced job is unloaded and stays so.
    EXPECT_EQ(launchctl.calls(), (Calls{{QStringLiteral("bootout"), QStringLiteral("gui/501/local.pellimore.a")}}));
}

TEST_F(TaskServiceTest, saveUnderTheSameLabelBacksUpAndOverwrites)
{
    const JobEntry first = saved(task(QStringLiteral("local.pellimore.a")));
    // Must be read before the second save, which overwrites this very path. The bytes are then
    // compared both with the backup and with the new plist.
    const QByteArray before = readFile(first.path);
    TaskDefinition changed = task(QStringLiteral("local.pellimore.a"), Trigger::daily(9, 0));

    service.save(changed, first, true);

    const QList<Backup> backups = service.backups();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(readFile(backups[0].path), before);
    EXPECT_NE(readFile(first.path), before);
    // The old job is unloaded first because launchd won't bootstrap a label that is still loaded.
    // Enable and bootstrap follow as for a new task.
    EXPECT_EQ(launchctl.calls(), (Calls{{QStringLiteral("bootout"), QStringLiteral("gui/501/local.pellimore.a")},
                                        {QStringLiteral("enable"), QStringLiteral("gui/501/local.pellimore.a")},
                                        {QStringLiteral("bootstrap"), QStringLiteral("gui/501"), first.path}}));
}

TEST_F(TaskServiceTest, saveUnderANewLabelMovesPlistAndRule)
{
    // The old and new tasks both use an idle trigger but with 5 and 7 minutes, so the number alone
    // tells whether the rule was rewritten or just renamed.
    const JobEntry first = saved(task(QStringLiteral("local.pellimore.old"), Trigger::whenIdle(5)));
    // An unrelated task puts a second rule in the shared file. The move has to keep it while it
    // drops the old label's rule and adds the new one.
    saved(task(QStringLiteral("local.pellimore.other"), Trigger::onWake()));

    const QString path = service.save(task(QStringLiteral("local.pellimore.new"), Trigger::whenIdle(7)), first, true);

    EXPECT_FALSE(QFileInfo::exists(first.path));
    EXPECT_TRUE(QFileInfo::exists(path));
    const EventRules after = rules();
    EXPECT_FALSE(after.rule(QStringLiteral("local.pellimore.old")));
    ASSERT_TRUE(after.rule(QStringLiteral("local.pellimore.new")));
    EXPECT_EQ(after.rule(QStringLiteral("local.pellimore.new"))->idleMinutes, 7);
    EXPECT_TRUE(after.rule(QStringLiteral("local.pellimore.other")));
    // Each step names a different label: bootout goes to the old one, enable to the new one, and
    // bootstrap is given the new plist's path.
    EXPECT_EQ(launchctl.calls(), (Calls{{QStringLiteral("bootout"), QStringLiteral("gui/501/local.pellimore.old")},
                                        {QStringLiteral("enable"), QStringLiteral("gui/501/local.pellimore.new")},
                                        {QStringLiteral("bootstrap"), QStringLiteral("gui/501"), path}}));
}

TEST_F(TaskServiceTest, saveReplacesADamagedRuleFile)
{
    TestFiles::write(paths.eventsFile(), "{ not json");
    service.save(task(QStringLiteral("local.pellimore.net"), Trigger::onNetworkChange()), std::nullopt, false);
    const EventRules after = rules();
    // Fatal, because the next line indexes the list. Exactly one rule also shows that nothing was
    // salvaged from the damaged text.
    ASSERT_EQ(after.rules.size(), 1);
    EXPECT_EQ(after.rules[0], (EventRule{QStringLiteral("local.pellimore.net"), AgentEvent::Network, std::nullopt}));

    // A task without an agent rule still writes the file, with no rule for its label.
    TestFiles::write(paths.eventsFile(), "{ not json");
    service.save(task(QStringLiteral("local.pellimore.daily")), std::nullopt, false);
    EXPECT_TRUE(QFileInfo::exists(paths.eventsFile()));
    EXPECT_EQ(rules(), EventRules{});
}

TEST_F(TaskServiceTest, saveRefusalsChangeNothing)
{
    // This plist is the only file on disk beforehand. It serves as the existing job in two cases
    // and as the holder of a wanted label in the last one.
    TestFiles::write(agents() + QStringLiteral("/local.other.plist"), plistWithLabel(QStringLiteral("local.other")));
    const JobEntry byHand = entry(agents() + QStringLiteral("/local.other.plist"), Ownership::Mine);
    const JobEntry appJob = entry(agents() + QStringLiteral("/local.other.plist"), Ownership::OtherApp);
    // Breaks two rules at once, a reserved label prefix and a name made of blanks. The expected
    // text has both complaints joined in one message, so validation must not stop at the first.
    TaskDefinition invalid = task(QStringLiteral("com.apple.x"));
    invalid.name = QStringLiteral("  ");

    struct Case {
        const char *what;
        TaskDefinition task;
        std::optional<JobEntry> existing;
        const char *text;
    };
    // When an existing entry is refused, the message names that entry's label, local.other, and
    // not the new label local.x. The last case passes no existing entry, so the clash is with a
    // file already in the folder.
    const Case cases[] = {
        {"validation", invalid, std::nullopt,
         "Give the task a name. The label can use letters, digits, dots, dashes and underscores only, and can't "
         "start with com.apple."},
        {"not ours", task(QStringLiteral("local.x")), appJob,
         "local.other belongs to another app; Pellimore only looks at it."},
        {"made by hand", task(QStringLiteral("local.x")), byHand,
         "Pellimore only edits tasks it made; local.other was made by hand."},
        {"name taken", task(QStringLiteral("local.other")), std::nullopt,
         "There's already a job called local.other. Pick another label."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf([&] { service.save(c.task, c.existing, true); }), QString::fromUtf8(c.text));
        EXPECT_TRUE(launchctl.calls().isEmpty());
        // A refusal has to come before any preparation, so not even the folder that holds the
        // wrapper and the history may appear.
        EXPECT_FALSE(QFileInfo::exists(paths.support));
        EXPECT_EQ(QDir(agents()).entryList(QDir::Files), QStringList{QStringLiteral("local.other.plist")});
    }
}

TEST_F(TaskServiceTest, saveRefusesATextThePlistCannotHoldBeforeWritingAnything)
{
    TaskDefinition t = task(QStringLiteral("local.a"));
    // XML 1.0 has no way to write the bell character, not even as an escape, so the command can't
    // be stored in the plist. The message shows it as U+0007 instead of printing it.
    t.action = TaskAction::command(QStringLiteral("printf 'a\x07'"));
    EXPECT_EQ(errorOf([&] { service.save(t, std::nullopt, true); }),
              u"The command holds a character that can't be saved (U+0007).");
    // The check for unsavable text runs ahead of creating folders, so neither of the two exists
    // after the failure.
    EXPECT_FALSE(QFileInfo::exists(agents()));
    EXPECT_FALSE(QFileInfo::exists(paths.support));
    EXPECT_TRUE(launchctl.calls().isEmpty());
}

TEST_F(TaskServiceTest, saveFailingToPrepareLeavesLaunchdAndAgentsAlone)
{
    // A plain file where the LaunchAgents folder belongs.
    TestFiles::write(home.path() + QStringLiteral("/Library/LaunchAgents"), "x");
    const QString text = errorOf([&] { service.save(task(QStringLiteral("local.a")), std::nullopt, true); });
    EXPECT_EQ(text, QStringLiteral("Couldn't prepare the task: Not a directory"));
    // Both folder and wrapper are prepared before launchd hears anything, so a failure at this
    // stage never leaves a running job unloaded.
    EXPECT_TRUE(launchctl.calls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(paths.eventsFile()));

    // A plain file where the wrapper's folder belongs: the LaunchAgents folder is made, nothing else.
    QFile::remove(home.path() + QStringLiteral("/Library/LaunchAgents"));
    TestFiles::write(paths.binFolder(), "x");
    // The platform's description alone follows, no second sentence.
    const QString wrapperText = errorOf([&] { service.save(task(QStringLiteral("local.a")), std::nullopt, true); });
    EXPECT_EQ(wrapperText, QStringLiteral("Couldn't prepare the task: Not a directory"));
    EXPECT_TRUE(QFileInfo(agents()).isDir());
    // An empty folder shows that the wrapper is installed before the plist is written. In the
    // other order a plist could be left pointing at a wrapper that isn't there.
    EXPECT_TRUE(QDir(agents()).isEmpty());
    EXPECT_TRUE(launchctl.calls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(paths.eventsFile()));
}

TEST_F(TaskServiceTest, saveFailingToWriteThePlistLeavesTheReplacedJobBootedOut)
{
    // The replaced entry's plist location holds a folder, so the new plist cannot be written there.
    const QString label = QStringLiteral("local.pellimore.a");
    ASSERT_TRUE(QDir().mkpath(paths.plistURL(label)));
    // The seeded wake rule acts as a marker. The task being saved is a daily one and would drop
    // it, so finding the file unchanged shows that rules are updated only after the plist has been
    // written.
    TestFiles::write(paths.eventsFile(), "{\"rules\":[{\"event\":\"wake\",\"label\":\"local.pellimore.a\"}],\"version\":1}");
    const QByteArray rulesBefore = readFile(paths.eventsFile());
    JobEntry existing = entry(paths.plistURL(label));
    // Set by hand because the path holds a folder with no plist to read. The expected bootout
    // target depends on this label.
    existing.label = label;

    const QString text = errorOf([&] { service.save(task(label), existing, true); });
    EXPECT_TRUE(text.startsWith(QStringLiteral("Couldn't write ") + paths.plistURL(label) + QStringLiteral(": ")))
        << text.toStdString();
    // The bootout comes before the write, so this failure leaves the job unloaded. No enable or
    // bootstrap may follow, as there is no new plist to load.
    EXPECT_EQ(launchctl.calls(), (Calls{{QStringLiteral("bootout"), QStringLiteral("gui/501/local.pellimore.a")}}));
    EXPECT_EQ(readFile(paths.eventsFile()), rulesBefore);
}

TEST_F(TaskServiceTest, saveUnderANewLabelKeepsTheOldPlistWhenNothingCouldBeWritten)
{
    // The save goes to another label, so the new plist has its own path and the old one would be
    // removed as a separate step. That removal must wait until the new plist is written, or the
    // user would be left with neither.
    const JobEntry first = saved(task(QStringLiteral("local.pellimore.old")));
    const QByteArray before = readFile(first.path);
    // Neither the backup copy nor the new plist can be written: no Backups folder can be made,
    // and the disk takes no file longer than 16 bytes.
    TestFiles::write(paths.backupsFolder(), "x");
    QString text;
    {
        // The block confines the limit to the save, so the checks after it and the test's own
        // output aren't held to 16 bytes. The text is declared outside for the same reason.
        const FileSizeLimit limit(16);
        ASSERT_TRUE(limit.isSet());
        text = errorOf([&] { service.save(task(QStringLiteral("local.pellimore.new")), first, true); });
    }

    EXPECT_TRUE(text.startsWith(QStringLiteral("Couldn't write "))) << text.toStdString();
    EXPECT_EQ(readFile(first.path), before);
}

TEST_F(TaskServiceTest, saveFailingToWriteRulesLeavesThePlistUnloaded)
{
    // Makes the rule file's path a folder with something in it, so it can neither be opened for
    // writing nor be replaced by another file.
    ASSERT_TRUE(QDir().mkpath(paths.eventsFile() + QStringLiteral("/blocker")));
    const QString text = errorOf([&] { service.save(task(QStringLiteral("local.a")), std::nullopt, true); });
    EXPECT_TRUE(text.startsWith(QStringLiteral("Couldn't save the agent's rules: "))) << text.toStdString();
    // Together with the empty call list this fixes the order: plist, then rules, then launchd.
    // Loading last means launchd doesn't start a job whose rule was never saved.
    EXPECT_TRUE(QFileInfo::exists(paths.plistURL(QStringLiteral("local.a"))));
    EXPECT_TRUE(launchctl.calls().isEmpty());
}

TEST_F(TaskServiceTest, saveFailingToLoadKeepsPlistAndRule)
{
    // The line breaks around the output test that it is trimmed before it goes into the message.
    launchctl.answer(QStringLiteral("bootstrap"), CommandResult{5, QStringLiteral("\nBootstrap failed: 5: Input/output error\n")});
    const QString label = QStringLiteral("local.a");
    EXPECT_EQ(errorOf([&] { service.save(task(label, Trigger::onWake()), std::nullopt, true); }),
              u"Saved, but launchd wouldn't load it: Bootstrap failed: 5: Input/output error");
    // By the time launchd refuses, the files are already complete and are kept, which is why the
    // message begins with Saved. Nothing is rolled back.
    EXPECT_TRUE(QFileInfo::exists(paths.plistURL(label)));
    EXPECT_TRUE(rules().rule(label));

    // Unlike turning on, "already" is no excuse here.
    launchctl.answer(QStringLiteral("bootstrap"), CommandResult{37, QStringLiteral("service already loaded")});
    EXPECT_EQ(errorOf([&] { service.save(task(QStringLiteral("local.b")), std::nullopt, true); }),
              u"Saved, but launchd wouldn't load it: service already loaded");
}

TEST_F(TaskServiceTest, ownershipIsCheckedFirst)
{
    TestFiles::write(agents() + QStringLiteral("/x.plist"), plistWithLabel(QStringLiteral("x")));
    // A second plist with the same label outside the agents folder, so those cases are refused
    // because of where the file lies and not because it is missing.
    TestFiles::write(home.path() + QStringLiteral("/elsewhere/x.plist"), plistWithLabel(QStringLiteral("x")));
    struct Case {
        const char *what;
        JobEntry entry;
        const char *text;
    };
    // The first two cases are refused by ownership. The other three claim to be the user's own and
    // are refused by place: a shared source, a different folder, and a path that starts in the
    // agents folder but resolves to the other one.
    const Case cases[] = {
        {"apple", entry(agents() + QStringLiteral("/x.plist"), Ownership::Apple),
         "x belongs to macOS; Pellimore only looks at it."},
        {"other app", entry(agents() + QStringLiteral("/x.plist"), Ownership::OtherApp),
         "x belongs to another app; Pellimore only looks at it."},
        {"shared folder", entry(agents() + QStringLiteral("/x.plist"), Ownership::Mine, JobSource::Place::Shared),
         "x belongs to another app; Pellimore only looks at it."},
        {"other folder", entry(home.path() + QStringLiteral("/elsewhere/x.plist"), Ownership::Mine),
         "x belongs to another app; Pellimore only looks at it."},
        {"dot-dot out of the folder", entry(agents() + QStringLiteral("/../../elsewhere/x.plist"), Ownership::Mine),
         "x belongs to another app; Pellimore only looks at it."},
    };
    // Each entry goes through every operation that changes or starts something, and each must give
    // the same text. That holds only if ownership is looked at before anything else, even for
    // turning a job off.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(errorOf([&] { service.setEnabled(c.entry, true); }), text);
        EXPECT_EQ(errorOf([&] { service.setEnabled(c.entry, false); }), text);
        EXPECT_EQ(errorOf([&] { service.runNow(c.entry); }), text);
        // It is the entry that is checked here and not the script, though the script's path is
        // what would be changed.
        EXPECT_EQ(errorOf([&] { service.makeExecutable(c.entry.path, c.entry); }), text);
        EXPECT_EQ(errorOf([&] { service.deleteJob(c.entry); }), text);
        EXPECT_TRUE(launchctl.calls().isEmpty());
    }
    // Deleting copies the plist first, so a missing Backups folder shows that the refusal came
    // before even that step.
    EXPECT_FALSE(QFileInfo::exists(paths.backupsFolder()));

    // Dot components that stay inside the folder pass.
    EXPECT_NO_THROW(service.requireOwned(entry(agents() + QStringLiteral("/./sub/../x.plist"), Ownership::Mine)));

    // A label read from someone else's plist shows its control characters as codes.
    JobEntry forged = entry(agents() + QStringLiteral("/x.plist"), Ownership::OtherApp);
    // The label carries a line break and a terminal colour code. Both must come out as codes, so a
    // foreign plist can't split the message into lines or restyle a terminal: the line break shows
    // as U+000A and the escape as U+001B.
    forged.label = QStringLiteral("x\nforged\x1b[31m");
    EXPECT_EQ(errorOf([&] { service.runNow(forged); }),
              u"xU+000AforgedU+001B[31m belongs to another app; Pellimore only looks at it.");
}

TEST_F(TaskServiceTest, turningOnAndOff)
{
    const JobEntry job = saved(task(QStringLiteral("local.a")));
    // Turning off marks the label disabled before unloading it. Bootout alone would last only
    // until launchd next loads the folder, for example at login.
    service.setEnabled(job, false);
    EXPECT_EQ(launchctl.calls(), (Calls{{QStringLiteral("disable"), QStringLiteral("gui/501/local.a")},
                                        {QStringLiteral("bootout"), QStringLiteral("gui/501/local.a")}}));
    launchctl.reset();

    // Launchd saying the job is already loaded counts as success when turning on, since the wanted
    // state is reached. The capitals show that the word is matched without regard to case,
    // although the exit status is an error.
    launchctl.answer(QStringLiteral("bootstrap"), CommandResult{5, QStringLiteral("Bootstrap failed: 5: ALREADY loaded")});
    EXPECT_NO_THROW(service.setEnabled(job, true));
    EXPECT_EQ(launchctl.calls(), (Calls{{QStringLiteral("enable"), QStringLiteral("gui/501/local.a")},
                                        {QStringLiteral("bootstrap"), QStringLiteral("gui/501"), job.path}}));

    // The same status 5 as before but without that word, so the text and not the number decides.
    // The blanks and the line break around it are trimmed from the message.
    launchctl.answer(QStringLiteral("bootstrap"), CommandResult{5, QStringLiteral("  Bootstrap failed: 5: Input/output error\n")});
    EXPECT_EQ(errorOf([&] { service.setEnabled(job, true); }),
              u"launchd wouldn't load it: Bootstrap failed: 5: Input/output error");

    // Its lines stay; a control character within one, such as a terminal escape, shows as its code.
    launchctl.answer(QStringLiteral("bootstrap"),
                     CommandResult{5, QStringLiteral("Bootstrap failed: 5\nservice \"a\x1b]0;b\x07\" is not valid\n")});
    // Line breaks are kept here, unlike in a label, because launchctl's output may run over
    // several lines. Other control characters are still turned into codes: the escape gives U+001B
    // and the bell U+0007.
    EXPECT_EQ(errorOf([&] { service.setEnabled(job, true); }),
              u"launchd wouldn't load it: Bootstrap failed: 5\nservice \"aU+001B]0;bU+0007\" is not valid");
}

TEST_F(TaskServiceTest, runNowTexts)
{
    const JobEntry job = saved(task(QStringLiteral("local.a")));
    struct Case {
        int status;
        const char *output;
        const char *text; // nullptr: no error
    };
    // Status 113 means not loaded even with no output, while status 3 does so only with
    // launchctl's phrase about the missing service. The lower-case text without a service name
    // isn't recognised and is passed on, as is another failure, trimmed of surrounding white
    // space.
    const Case cases[] = {
        {0, "", nullptr},
        {113, "", "It isn't loaded. Turn it on first."},
        {3, "Could not find service \"local.a\" in domain for user gui: 501\n", "It isn't loaded. Turn it on first."},
        {3, "could not find service", "launchd wouldn't start it: could not find service"},
        {1, "\n Operation not permitted \n", "launchd wouldn't start it: Operation not permitted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        // Clears the previous case's call, so each pass must end with exactly one kickstart
        // whatever the answer was.
        launchctl.reset();
        launchctl.answer(QStringLiteral("kickstart"), CommandResult{c.status, QString::fromUtf8(c.output)});
        if (c.text)
            EXPECT_EQ(errorOf([&] { service.runNow(job); }), QString::fromUtf8(c.text));
        else
            EXPECT_NO_THROW(service.runNow(job));
        EXPECT_EQ(launchctl.calls(), (Calls{{QStringLiteral("kickstart"), QStringLiteral("gui/501/local.a")}}));
    }
}

TEST_F(TaskServiceTest, makeExecutableAddsExecuteBits)
{
    const JobEntry job = saved(task(QStringLiteral("local.a")));
    const QString script = home.path() + QStringLiteral("/script.sh");
    TestFiles::write(script, "#!/bin/sh\n");
    struct Case {
        mode_t before;
        mode_t after;
    };
    // Execute is added for owner, group and others whatever they could do before: 0600 with 0111
    // added gives 0711, so no read right comes along with it. A file that is already 0755 stays as
    // it is.
    const Case cases[] = {{0644, 0755}, {0600, 0711}, {0755, 0755}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        // Sets the mode directly, since the mode of a freshly written file depends on the umask.
        ASSERT_EQ(::chmod(QFile::encodeName(script).constData(), c.before), 0);
        service.makeExecutable(script, job);
        struct stat attributes {};
        ASSERT_EQ(::stat(QFile::encodeName(script).constData(), &attributes), 0);
        // The mask drops the file type bits that stat returns in the same field and leaves the
        // permissions with the set-id and sticky bits.
        EXPECT_EQ(attributes.st_mode & 07777, c.after);
    }
    const QString missing = home.path() + QStringLiteral("/missing.sh");
    EXPECT_EQ(errorOf([&] { service.makeExecutable(missing, job); }),
              QStringLiteral("Couldn't make ") + missing + QStringLiteral(" executable: No such file or directory"));
}

TEST_F(TaskServiceTest, deleteCopiesFirstThenRemovesPlistAndOnlyItsRule)
{
    const JobEntry idle = saved(task(QStringLiteral("local.pellimore.idle"), Trigger::whenIdle(5)));
    saved(task(QStringLiteral("local.pellimore.wake"), Trigger::onWake()));
    // Read before the delete, as the original is gone afterwards and the backup must match it byte
    // for byte.
    const QByteArray bytes = readFile(idle.path);

    const QString copy = service.deleteJob(idle);

    // The name is the label, a space and the clock's date and time: 15:04:05 on 2 January 2024
    // becomes 2024-01-02 150405.
    EXPECT_EQ(copy, paths.backupsFolder() + QStringLiteral("/local.pellimore.idle 2024-01-02 150405.plist"));
    EXPECT_EQ(readFile(copy), bytes);
    EXPECT_FALSE(QFileInfo::exists(idle.path));
    EXPECT_EQ(launchctl.calls(), (Calls{{QStringLiteral("bootout"), QStringLiteral("gui/501/local.pellimore.idle")}}));
    EXPECT_FALSE(rules().rule(QStringLiteral("local.pellimore.idle")));
    // The file is shared between tasks, so removing one rule must write the others back.
    EXPECT_TRUE(rules().rule(QStringLiteral("local.pellimore.wake")));
}

TEST_F(TaskServiceTest, restoringATaskTheAgentStartsPutsItsRuleBack)
{
    // Goes through the three kinds of trigger that the agent handles. The label is the same each
    // time, so every pass has to clean up after itself.
    for (const Trigger &trigger : {Trigger::whenIdle(25), Trigger::onWake(), Trigger::onNetworkChange()}) {
        SCOPED_TRACE(trigger.summary().toStdString());
        const JobEntry job = saved(task(QStringLiteral("local.pellimore.agent"), trigger));
        // A copy taken before the delete, against which both the kept rule and the restored one
        // are compared. For the idle trigger it also carries the 25 minutes.
        const std::optional<EventRule> rule = rules().rule(job.label);
        ASSERT_TRUE(rule);

        const QString copy = service.deleteJob(job);
        EXPECT_FALSE(rules().rule(job.label));
        const QString kept = Backup::rulePath(copy);
        // The plist suffix is six characters long, so cutting those and adding .json puts the rule
        // next to its backup under the same base name. Restoring finds it by that name.
        EXPECT_EQ(kept, copy.chopped(6) + QStringLiteral(".json"));
        EXPECT_EQ(EventRules::load(kept).rules, QList<EventRule>{*rule});
        // The rule file is no backup of its own.
        const QList<Backup> list = service.backups();
        ASSERT_EQ(list.size(), 1);

        service.restore(list.first());
        EXPECT_EQ(rules().rule(job.label), rule);
        EXPECT_EQ(readFile(job.path), readFile(copy));
        // Clear the way for the next trigger.
        ASSERT_TRUE(QFile::remove(job.path) && QFile::remove(copy) && QFile::remove(kept));
        // One second later the next backup gets a new name of its own, without relying on the
        // counter for names that collide.
        now = now.addSecs(1);
    }
}

TEST_F(TaskServiceTest, backupNameLeavesAKeptRuleAlone)
{
    const QString source = home.path() + QStringLiteral("/x.plist");
    TestFiles::write(source, plistWithLabel(QStringLiteral("local.x")));
    const QString base = paths.backupsFolder() + QStringLiteral("/local.x 2024-01-02 150405");
    // A rule file with no plist beside it. If the plain name were used again, the new backup would
    // be paired with a rule that isn't its own, so the name counts as taken and the counter goes
    // to 2.
    TestFiles::write(base + QStringLiteral(".json"), "{}");
    EXPECT_EQ(service.backup(source, QStringLiteral("local.x")), base + QStringLiteral("-2.plist"));
}

TEST_F(TaskServiceTest, deleteWhoseCopyIsCutShortLeavesNoPartialBackup)
{
    const JobEntry job = saved(task(QStringLiteral("local.pellimore.wake"), Trigger::onWake()));
    // With the folder already there the failure can only come from the copy itself, and the
    // emptiness check further down has a folder to look at.
    ASSERT_TRUE(QDir().mkpath(paths.backupsFolder()));
    {
        // A full disk: the copy's first bytes are written, the rest refused.
        const FileSizeLimit limit(16);
        // Without this check a system that refused the limit would let the delete succeed, and the
        // test would fail for a misleading reason.
        ASSERT_TRUE(limit.isSet());
        EXPECT_EQ(errorOf([&] { service.deleteJob(job); }),
                  u"Couldn't back up local.pellimore.wake.plist, so it wasn't deleted.");
    }
    EXPECT_TRUE(QFileInfo::exists(job.path));
    EXPECT_TRUE(rules().rule(job.label));
    // The few bytes already written must be removed again. Otherwise the cut-off file would be
    // listed as a backup that can't bring the job back.
    EXPECT_TRUE(QDir(paths.backupsFolder()).isEmpty());
    EXPECT_TRUE(service.backups().isEmpty());
    // The copy comes before the bootout, so a failed backup leaves the job loaded as well as on
    // disk.
    EXPECT_TRUE(launchctl.calls().isEmpty());
}

TEST_F(TaskServiceTest, deleteWithoutARuleLeavesTheRuleFileUntouched)
{
    const JobEntry job = saved(task(QStringLiteral("local.a")));
    // The text isn't JSON, so writing the rules back would lose it. Since the deleted daily task
    // has no rule, there is nothing to remove and the file must not be rewritten.
    TestFiles::write(paths.eventsFile(), "hand-edited, not json");
    service.deleteJob(job);
    EXPECT_EQ(readFile(paths.eventsFile()), "hand-edited, not json");
}

TEST_F(TaskServiceTest, deleteRemovesNothingWhenTheCopyFails)
{
    const JobEntry job = saved(task(QStringLiteral("local.a"), Trigger::onWake()));
    const QByteArray rulesBefore = readFile(paths.eventsFile());
    // A plain file where the Backups folder belongs.
    TestFiles::write(paths.backupsFolder(), "x");

    EXPECT_EQ(errorOf([&] { service.deleteJob(job); }), u"Couldn't back up local.a.plist, so it wasn't deleted.");
    EXPECT_TRUE(QFileInfo::exists(job.path));
    EXPECT_TRUE(launchctl.calls().isEmpty());
    EXPECT_EQ(readFile(paths.eventsFile()), rulesBefore);

    // The plist vanished under us: the copy fails the same way and nothing is unloaded.
    QFile::remove(paths.backupsFolder());
    // The refused delete above left the plist in place, so it can now be taken away to make the
    // copy fail at its source instead of its destination.
    QFile::remove(job.path);
    EXPECT_EQ(errorOf([&] { service.deleteJob(job); }), u"Couldn't back up local.a.plist, so it wasn't deleted.");
    EXPECT_TRUE(launchctl.calls().isEmpty());
}

TEST_F(TaskServiceTest, deleteThatCannotRemoveThePlistKeepsTheBackupAndTheRule)
{
    const JobEntry job = saved(task(QStringLiteral("local.a"), Trigger::onWake()));
    const QByteArray bytes = readFile(job.path);

    // Something takes the plist's place while launchd unloads it: a folder, which no unlink removes.
    class Swapping final : public Launchctl {
    public:
        explicit Swapping(QString path) : m_path(std::move(path)) {}
        CommandResult run(const QStringList &arguments) override
        {
            calls.append(arguments);
            // The swap happens during the bootout, which lies between the copy and the removal, so
            // the backup succeeds and only the removal fails. The file inside keeps the folder
            // from being removed as an empty one. On an empty list value(0) gives an empty string
            // instead of reading out of bounds.
            if (arguments.value(0) == u"bootout" && QFile::remove(m_path) && QDir().mkpath(m_path))
                TestFiles::write(m_path + QStringLiteral("/inside"), "x");
            return {};
        }
        QList<QStringList> calls;

    private:
        QString m_path;
    } swapping(job.path);
    // A second service over the same paths, so the fixture's own service can list the backup it
    // makes. The fake launchctl is declared before it and outlives it.
    TaskService swapped{paths, swapping, kUid};
    swapped.setNow([this] { return now; });

    EXPECT_EQ(errorOf([&] { swapped.deleteJob(job); }),
              QStringLiteral("Couldn't delete ") + job.path + QStringLiteral(": Is a directory"));
    EXPECT_EQ(swapping.calls, (Calls{{QStringLiteral("bootout"), QStringLiteral("gui/501/local.a")}}));
    const QList<Backup> backups = service.backups();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(readFile(backups[0].path), bytes);
    // The rule goes only after the plist has been removed. After this failure the task keeps its
    // rule, and the backup remains as a copy of the plist.
    EXPECT_TRUE(rules().rule(QStringLiteral("local.a")));
}

TEST_F(TaskServiceTest, backupNamesCountUpWithinOneSecond)
{
    const QString source = home.path() + QStringLiteral("/x.plist");
    TestFiles::write(source, plistWithLabel(QStringLiteral("local.x")));
    const QString base = paths.backupsFolder() + QStringLiteral("/local.x 2024-01-02 150405");
    // The clock stands still, so the three calls want the same name. The first gets it bare and
    // the counter then starts at 2, not 1, so no earlier backup is overwritten.
    EXPECT_EQ(service.backup(source, QStringLiteral("local.x")), base + QStringLiteral(".plist"));
    EXPECT_EQ(service.backup(source, QStringLiteral("local.x")), base + QStringLiteral("-2.plist"));
    EXPECT_EQ(service.backup(source, QStringLiteral("local.x")), base + QStringLiteral("-3.plist"));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_EQ(readFile(base + QStringLiteral("-3.plist")), readFile(source));
    // A source that can't be copied gives an empty optional and no exception. Deleting a job turns
    // that into its own message.
    EXPECT_FALSE(service.backup(home.path() + QStringLiteral("/missing.plist"), QStringLiteral("local.x")));
}

TEST_F(TaskServiceTest, backupNamesStayInsideBackups)
{
    const QString source = home.path() + QStringLiteral("/x.plist");
    TestFiles::write(source, plistWithLabel(QStringLiteral("x")));
    // Used as it is, this label would lead the path out of the Backups folder, and its NUL
    // character would end the name early in system calls.
    const QString label = QStringLiteral("../../evil/x") + QChar(u'\0') + QStringLiteral("y");
    const std::optional<QString> copy = service.backup(source, label);
    ASSERT_TRUE(copy);
    // Each slash and the NUL become an underscore while the dots stay. Without slashes the dots
    // are ordinary characters in one file name and no longer climb folders.
    EXPECT_EQ(*copy, paths.backupsFolder() + QStringLiteral("/.._.._evil_x_y 2024-01-02 150405.plist"));
    EXPECT_EQ(QFileInfo(*copy).dir().absolutePath(), QDir(paths.backupsFolder()).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/evil")));
}

TEST_F(TaskServiceTest, backupsListNewestFirst)
{
    // A Backups folder that doesn't exist yet gives an empty list, not an error.
    EXPECT_TRUE(service.backups().isEmpty());

    const QString folder = paths.backupsFolder();
    TestFiles::write(folder + QStringLiteral("/old.plist"), plistWithLabel(QStringLiteral("local.old")));
    TestFiles::write(folder + QStringLiteral("/new.plist"), plistWithLabel(QStringLiteral("local.new")));
    // This one can't be parsed, so its label comes from the file name up to the first space:
    // local.broken. The next has no space either, so its whole file name is used.
    TestFiles::write(folder + QStringLiteral("/local.broken 2024-01-01 000000.plist"), "not a plist");
    TestFiles::write(folder + QStringLiteral("/nospace.plist"), "not a plist");
    // This file and the two after it must stay out of the list: one is hidden, one has another
    // suffix, and one has the suffix in capitals, so the suffix is matched by case.
    TestFiles::write(folder + QStringLiteral("/.hidden.plist"), plistWithLabel(QStringLiteral("hidden")));
    TestFiles::write(folder + QStringLiteral("/notes.txt"), "x");
    TestFiles::write(folder + QStringLiteral("/upper.PLIST"), plistWithLabel(QStringLiteral("upper")));
    const auto setDate = [&](const QString &name, int day) {
        QFile file(folder + QLatin1Char('/') + name);
        // Qt needs the file open to set its times. Opening it for reading and writing keeps the
        // content, which opening it for writing alone would cut to nothing.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 3, day), QTime(12, 0), QTimeZone::utc()),
                                     QFileDevice::FileModificationTime));
    };
    setDate(QStringLiteral("old.plist"), 1);
    setDate(QStringLiteral("new.plist"), 4);
    setDate(QStringLiteral("local.broken 2024-01-01 000000.plist"), 3);
    setDate(QStringLiteral("nospace.plist"), 2);

    const QList<Backup> list = service.backups();
    QStringList labels;
    for (const Backup &backup : list)
        labels.append(backup.label);
    // The order follows the modification times: days 4, 3, 2 and 1 of March. The broken file has a
    // January date in its name but sorts by its time on disk.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("local.new"), QStringLiteral("local.broken"),
                                   QStringLiteral("nospace.plist"), QStringLiteral("local.old")}));
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].path, folder + QStringLiteral("/new.plist"));
    EXPECT_EQ(list[0].saved, QDateTime(QDate(2024, 3, 4), QTime(12, 0), QTimeZone::utc()));
}

TEST_F(TaskServiceTest, restoreCopiesBackAndLoadsWithoutReportingBootstrap)
{
    const JobEntry job = saved(task(QStringLiteral("local.pellimore.a")));
    const QByteArray bytes = readFile(job.path);
    service.deleteJob(job);
    // Taken after the delete. The daily task had no rule to keep, so the restore must leave the
    // file exactly as it is now.
    const QByteArray rulesBefore = readFile(paths.eventsFile());
    launchctl.reset();
    // Makes loading fail on purpose. The file is back by then, so restoring doesn't report the
    // failure, unlike saving and turning on.
    launchctl.answer(QStringLiteral("bootstrap"), CommandResult{5, QStringLiteral("Bootstrap failed")});

    const QList<Backup> list = service.backups();
    ASSERT_EQ(list.size(), 1);
    service.restore(list[0]);

    EXPECT_EQ(readFile(job.path), bytes);
    EXPECT_TRUE(QFileInfo::exists(list[0].path));
    EXPECT_EQ(readFile(paths.eventsFile()), rulesBefore);
    EXPECT_EQ(launchctl.calls(), (Calls{{QStringLiteral("enable"), QStringLiteral("gui/501/local.pellimore.a")},
                                        {QStringLiteral("bootstrap"), QStringLiteral("gui/501"), job.path}}));

    // The plist put back by the first restore is now in the way, and a restore never overwrites an
    // existing job.
    EXPECT_EQ(errorOf([&] { service.restore(list[0]); }), u"local.pellimore.a exists again; delete or rename it first.");
}

TEST_F(TaskServiceTest, restoreRefusals)
{
    const QString folder = paths.backupsFolder();
    // The label inside the plist decides and not the file name: one has the reserved prefix, one
    // has a slash, and one is the parent folder's name. The last two would turn into paths if they
    // were used as file names.
    TestFiles::write(folder + QStringLiteral("/apple.plist"), plistWithLabel(QStringLiteral("com.apple.x")));
    TestFiles::write(folder + QStringLiteral("/slash.plist"), plistWithLabel(QStringLiteral("local/x")));
    TestFiles::write(folder + QStringLiteral("/dots.plist"), plistWithLabel(QStringLiteral("..")));
    for (const char *name : {"apple.plist", "slash.plist", "dots.plist"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorOf([&] { service.restore(Backup::fromFile(folder, QString::fromUtf8(name))); }),
                  u"That backup has a label Pellimore won't restore.");
    }

    const Backup gone{folder + QStringLiteral("/gone.plist"), QStringLiteral("local.gone"), {}};
    const QString text = errorOf([&] { service.restore(gone); });
    EXPECT_TRUE(text.startsWith(QStringLiteral("Couldn't restore it: "))) << text.toStdString();
    // Makes sure a reason follows the prefix. The wording comes from the system, so it isn't
    // compared.
    EXPECT_GT(text.size(), QStringLiteral("Couldn't restore it: ").size());

    // A pipe or a device put among the backups is not copied, and leaves nothing behind.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/local.pipe 1.plist")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/local.zero 1.plist")));
    for (const char *name : {"local.pipe 1.plist", "local.zero 1.plist"}) {
        SCOPED_TRACE(name);
        const Backup hostile = Backup::fromFile(folder, QString::fromUtf8(name));
        EXPECT_TRUE(errorOf([&] { service.restore(hostile); }).startsWith(QStringLiteral("Couldn't restore it: ")));
        EXPECT_FALSE(QFileInfo::exists(paths.plistURL(hostile.label)));
    }

    // The folder has to go before a plain file can take its place. This makes the destination
    // fail, while the backup itself is a good one.
    ASSERT_TRUE(QDir(agents()).removeRecursively());
    TestFiles::write(home.path() + QStringLiteral("/Library/LaunchAgents"), "x");
    TestFiles::write(folder + QStringLiteral("/ok.plist"), plistWithLabel(QStringLiteral("local.ok")));
    const QString folderText = errorOf([&] { service.restore(Backup::fromFile(folder, QStringLiteral("ok.plist"))); });
    EXPECT_TRUE(folderText.startsWith(QStringLiteral("Couldn't restore it: "))) << folderText.toStdString();
    // Checked once at the end for all the refusals above: launchd is involved only after the copy
    // has succeeded.
    EXPECT_TRUE(launchctl.calls().isEmpty());
}

TEST_F(TaskServiceTest, stateAsksForDaemonsInTheSystemDomain)
{
    launchctl.answer(QStringLiteral("print"), CommandResult{0, QStringLiteral("x = {\n\tstate = running\n\tpid = 42\n}\n")});
    TestFiles::write(agents() + QStringLiteral("/x.plist"), plistWithLabel(QStringLiteral("com.apple.x")));
    // Both entries come from the same plist, owner and place and differ only in the daemon flag,
    // so that flag alone picks the system domain over the user's. An Apple job is no obstacle
    // here, as asking for its state changes nothing.
    const JobEntry daemon = entry(agents() + QStringLiteral("/x.plist"), Ownership::Apple, JobSource::Place::Apple, true);
    const PrintInfo info = service.state(daemon);
    EXPECT_EQ(info.state, u"running");
    EXPECT_EQ(info.pid, 42);
    const JobEntry agent = entry(agents() + QStringLiteral("/x.plist"), Ownership::Apple, JobSource::Place::Apple);
    service.state(agent);
    EXPECT_EQ(launchctl.calls(), (Calls{{QStringLiteral("print"), QStringLiteral("system/com.apple.x")},
                                        {QStringLiteral("print"), QStringLiteral("gui/501/com.apple.x")}}));
}
