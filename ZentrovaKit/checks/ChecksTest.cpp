/*
 * Exercises the checks with GoogleTest against a file system held in memory. The helper functions
 * build a job and an input that give no complaint, each test then changes a few fields or paths,
 * and the result is compared by ids where order matters or as whole findings where wording
 * matters. The fixture's run() fixes locale and time zone; the one test about dates calls
 * Checks::run directly to vary them. Because a job with no problem or warning yields an "ok"
 * finding, a list holding just "ok" proves that no other check spoke up.
 */
#include "checks/Checks.h"

#include "launchd/Words.h"
#include "tasks/TaskConditions.h"
#include "tasks/Trigger.h"

#include <QSet>
#include <QTimeZone>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A file system made of three sets of paths; everything else does not exist.
class FakeFiles final : public FileQueries {
public:
    // The three sets are matched by exact text and know nothing of parents: listing
    // "/Users/me/notes.txt" doesn't make "/Users/me" exist. A test has to add every folder it
    // wants found.
    QSet<QString> files;       // plain files, not executable
    QSet<QString> executables; // executable files
    QSet<QString> folders;

    // A path counts as present when it is in at least one set. Keep each path in a single set, or
    // it would be a folder and a program at once.
    bool exists(const QString &path) const override
    {
        return files.contains(path) || executables.contains(path) || folders.contains(path);
    }
    bool isFolder(const QString &path) const override { return folders.contains(path); }
    // A folder answers false here, so the folder test in pathFindings() must come earlier for
    // "/tmp" to get its own message.
    bool isExecutableFile(const QString &path) const override { return executables.contains(path); }
    // Both constants below start with this folder, which is why the expected wrapper message can
    // begin with "~/Library".
    QString homePath() const override { return QStringLiteral("/Users/me"); }
};

const QString kAgents = QStringLiteral("/Users/me/Library/LaunchAgents");
// The space in this path is deliberate input for the messages and the argument list: it stays one
// argument and is shown unquoted."
const QString kWrapper = QStringLiteral("/Users/me/Library/Application Support/Pellimore/bin/pellimore-run");

// runAtLoad is set so that the job starts by itself; without it each result would carry the
// "trigger" note as well.
LaunchJob job(const QString &label, const QString &program)
{
    LaunchJob j(label, program, {});
    j.runAtLoad = true;
    return j;
}

// Builds an input that passes the checks when the job's own paths do. With no job the label and
// file name fall back to "x", and the entry is left without a parsed job, which is the unreadable
// case.
CheckInput input(std::optional<LaunchJob> job, Ownership ownership = Ownership::Mine,
                 JobSource::Place place = JobSource::Place::User)
{
    CheckInput in;
    // The file name is derived from the label, so "local.a" lies in "local.a.plist" and the name
    // note stays away until a test changes the path.
    in.entry.path = kAgents + QLatin1Char('/') + (job ? job->label : QStringLiteral("x")) + QStringLiteral(".plist");
    in.entry.source = JobSource{QUrl::fromLocalFile(kAgents), place, false};
    in.entry.label = job ? job->label : QStringLiteral("x");
    in.entry.ownership = ownership;
    // The job is moved away here, so the lines that read its label have to stay above this one.
    in.entry.job = std::move(job);
    // Listed by launchd, no process id, last exit 0: neither the "loaded" nor the "exit" finding
    // applies. The agent is set as running for the same reason.
    in.loaded = LoadedJob{std::nullopt, 0};
    in.agentRunning = true;
    return in;
}

// A job the program made: the run wrapper runs the action.
LaunchJob wrapped(const QString &label, const QStringList &action)
{
    // Program stays empty, so "/bin/zsh" at index 0 becomes the program and the wrapper sits at
    // index 1, where the checks look for it. The "--" lands at index 6 and the action follows it.
    // runAtLoad is not set, so callers that don't want the "trigger" note set it or supply a rule.
    LaunchJob j(label, std::nullopt,
                QStringList{QStringLiteral("/bin/zsh"), kWrapper, QStringLiteral("--label"), label,
                            QStringLiteral("--name"), QStringLiteral("Task"), QStringLiteral("--")}
                    + action);
    return j;
}

// Keeps order and duplicates, so comparing the result checks the sorting and that nothing extra
// was found.
QStringList ids(const QList<Finding> &findings)
{
    QStringList result;
    for (const Finding &f : findings)
        result.append(f.id);
    return result;
}

// Gives the first match, or null when there is none. The pointer looks into the list passed in, so
// keep that list in a variable before reading through it; with a temporary, only a null test
// within the same expression is valid.
const Finding *find(const QList<Finding> &findings, const QString &id)
{
    for (const Finding &f : findings)
        if (f.id == id)
            return &f;
    return nullptr;
}

class ChecksTest : public ::testing::Test {
protected:
    // Assigns whole sets and doesn't insert into them, so a second call throws away what a test
    // added. findingsWordForWord depends on this between its rows.
    void SetUp() override
    {
        // "/usr/sbin/tool" is there for the bare name "tool", which is found in the third search
        // folder.
        files.executables = {QStringLiteral("/bin/true"), QStringLiteral("/bin/zsh"), kWrapper,
                             QStringLiteral("/usr/sbin/tool")};
        files.folders = {QStringLiteral("/tmp"), QStringLiteral("/Users/me/logs")};
        files.files = {QStringLiteral("/Users/me/notes.txt")};
    }
    QList<Finding> run(const CheckInput &in) const
    {
        // US English and UTC are given outright, so expected dates don't depend on the machine
        // that runs the tests.
        return Checks::run(in, files, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc());
    }
    FakeFiles files;
};

} // namespace

TEST_F(ChecksTest, unreadablePlistGivesOneFinding)
{
    // Each row pairs a linter message and a parser message with the sentence that must win: the
    // linter's, then the parser's, then the fixed text.
    struct Case {
        std::optional<QString> lint;
        std::optional<QString> parseError;
        const char *detail;
    };
    const Case cases[] = {
        {QStringLiteral("Unexpected tag"), QStringLiteral("It has no Label, so launchd can't load it."),
         "Unexpected tag launchd skips a plist it can't read."},
        {std::nullopt, QStringLiteral("It has no Label, so launchd can't load it."),
         "It has no Label, so launchd can't load it. launchd skips a plist it can't read."},
        {std::nullopt, std::nullopt, "It can't be read. launchd skips a plist it can't read."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.detail);
        CheckInput in = input(std::nullopt);
        in.entry.parseError = c.parseError;
        in.lintError = c.lint;
        // The job is also not loaded, which would normally be a problem of its own. The single
        // finding below shows that the early return leaves it out.
        in.loaded.reset();
        const QList<Finding> findings = run(in);
        // An assertion and not an expectation, because the next line reads the first element.
        ASSERT_EQ(findings.size(), 1);
        EXPECT_EQ(findings[0], (Finding{QStringLiteral("plist"), Finding::Severity::Problem,
                                        QStringLiteral("The plist has an error"), QString::fromUtf8(c.detail), {}}));
    }
}

TEST_F(ChecksTest, healthyJobIsOk)
{
    CheckInput in = input(job(QStringLiteral("local.a"), QStringLiteral("/bin/true")));
    EXPECT_EQ(run(in), (QList<Finding>{{QStringLiteral("ok"), Finding::Severity::Ok, QStringLiteral("No problems found"),
                                        QStringLiteral("It's loaded and its files are in place."), {}}}));
    // A process id of 42 and no last exit stand for a running job; the finding stays "ok" and its
    // detail changes.
    in.loaded = LoadedJob{42, std::nullopt};
    EXPECT_EQ(run(in)[0].detail, u"It's running now.");
}

TEST_F(ChecksTest, lintMessageIsAProblemEvenWhenEmpty)
{
    CheckInput in = input(job(QStringLiteral("local.a"), QStringLiteral("/bin/true")));
    // An optional holding an empty text is still present, and that presence is what the check
    // tests. The exact list also shows that "ok" is withheld.
    in.lintError = QString();
    EXPECT_EQ(run(in), (QList<Finding>{{QStringLiteral("plist"), Finding::Severity::Problem,
                                        QStringLiteral("plutil reports an error"), QString(), {}}}));
}

TEST_F(ChecksTest, turnedOffOrNotLoaded)
{
    // The override has three states, and absent differs from false: absent leaves the word to the
    // plist, false overrules its Disabled key.
    struct Case {
        const char *what;
        bool plistDisabled;
        std::optional<bool> override;
        bool loaded;
        const char *id; // nullptr: neither finding
        const char *detail;
    };
    // The second row is loaded and still reported as disabled, since an override of true is
    // reported without asking whether launchd lists the job. In the third, the plist's Disabled
    // key is overruled and the missing load state shows through.
    const Case cases[] = {
        {"plist disabled", true, std::nullopt, false, "disabled",
         "Its plist says Disabled = true, so launchd won't load it."},
        {"override disabled", false, true, true, "disabled",
         "launchd has it marked disabled (launchctl disable), so it isn't loaded at login."},
        {"enabled override wins, not loaded", true, false, false, "loaded",
         "launchd doesn't know about it right now, so nothing will start it. A plist added or edited by hand is "
         "loaded at the next login, or now with Load."},
        {"enabled override wins, loaded", true, false, true, nullptr, ""},
        {"not loaded", false, std::nullopt, false, "loaded",
         "launchd doesn't know about it right now, so nothing will start it. A plist added or edited by hand is "
         "loaded at the next login, or now with Load."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LaunchJob j = job(QStringLiteral("local.a"), QStringLiteral("/bin/true"));
        j.disabled = c.plistDisabled;
        CheckInput in = input(j);
        in.disabledOverride = c.override;
        if (!c.loaded)
            in.loaded.reset();
        const QList<Finding> findings = run(in);
        const Finding *off = find(findings, QStringLiteral("disabled"));
        const Finding *notLoaded = find(findings, QStringLiteral("loaded"));
        // For the row without an id both findings must be absent, so a mix-up between the two
        // can't pass.
        if (!c.id) {
            EXPECT_FALSE(off);
            EXPECT_FALSE(notLoaded);
            continue;
        }
        const Finding *made = QString::fromUtf8(c.id) == u"disabled" ? off : notLoaded;
        ASSERT_TRUE(made);
        EXPECT_EQ(made->detail, QString::fromUtf8(c.detail));
        // Exactly one also rules out an "ok" next to the problem.
        EXPECT_EQ(findings.size(), 1); // never both
    }
}

TEST_F(ChecksTest, turnOnAndLoadOnlyForOwnJobsInTheUsersFolder)
{
    // The two own kinds in the user's folder get the fix. The other rows fail on ownership, on the
    // place of the plist, or on both.
    struct Case {
        Ownership ownership;
        JobSource::Place place;
        bool fixable;
    };
    const Case cases[] = {
        {Ownership::Zentrova, JobSource::Place::User, true}, {Ownership::Mine, JobSource::Place::User, true},
        {Ownership::OtherApp, JobSource::Place::User, false}, {Ownership::Mine, JobSource::Place::Shared, false},
        {Ownership::Apple, JobSource::Place::Apple, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ownership.rawValue().toStdString());
        LaunchJob j = job(QStringLiteral("local.a"), QStringLiteral("/bin/true"));
        CheckInput in = input(j, c.ownership, c.place);
        // Without launchd's record the job is not loaded, so the load fix is the one asked about.
        // Reading element 0 works because this finding is a problem and problems sort first.
        in.loaded.reset();
        EXPECT_EQ(run(in)[0].fix, c.fixable ? std::optional(Finding::Fix::load()) : std::nullopt);
        j.disabled = true;
        in = input(j, c.ownership, c.place);
        // input() has put launchd's record back, so the finding read here comes from the Disabled
        // key alone and carries the turn-on fix.
        EXPECT_EQ(run(in)[0].fix, c.fixable ? std::optional(Finding::Fix::turnOn()) : std::nullopt);
    }
}

TEST_F(ChecksTest, programPaths)
{
    // A plain file, present but not executable, so the two "/opt/tool.sh" rows get past the
    // existence and folder tests and reach the permission test.
    files.files.insert(QStringLiteral("/opt/tool.sh"));
    struct Case {
        const char *program;
        Ownership ownership;
        std::optional<Finding> finding; // nullopt: no program finding
    };
    // The rows follow the branches of pathFindings(). The same file appears for two owners,
    // because ownership changes just the fix and not the text. "tool" is found through the search
    // folders, while "bin/nothing" is also searched there despite its slash, and its miss is a
    // warning.
    const Case cases[] = {
        {"/opt/gone", Ownership::Mine,
         Finding{QStringLiteral("missing:/opt/gone"), Finding::Severity::Problem, QStringLiteral("Its program doesn't exist"),
                 QStringLiteral("/opt/gone isn't there (moved, renamed or on a drive that isn't plugged in)."), {}}},
        {"/tmp", Ownership::Mine,
         Finding{QStringLiteral("dir:/tmp"), Finding::Severity::Problem, QStringLiteral("Its program is a folder"),
                 QStringLiteral("/tmp is a folder, not something launchd can run."), {}}},
        {"/opt/tool.sh", Ownership::Mine,
         Finding{QStringLiteral("exec:/opt/tool.sh"), Finding::Severity::Problem,
                 QStringLiteral("Its program isn't marked executable"),
                 QStringLiteral("/opt/tool.sh exists but lacks the execute permission, so it fails with exit 126 (or "
                                "78). Make it executable (chmod +x)."),
                 Finding::Fix::makeExecutable(QStringLiteral("/opt/tool.sh"))}},
        {"/opt/tool.sh", Ownership::OtherApp,
         Finding{QStringLiteral("exec:/opt/tool.sh"), Finding::Severity::Problem,
                 QStringLiteral("Its program isn't marked executable"),
                 QStringLiteral("/opt/tool.sh exists but lacks the execute permission, so it fails with exit 126 (or "
                                "78). Make it executable (chmod +x)."),
                 {}}},
        {"~/bin/tool", Ownership::Mine,
         Finding{QStringLiteral("tilde:~/bin/tool"), Finding::Severity::Problem, QStringLiteral("It uses ~ in a path"),
                 QStringLiteral("launchd doesn't expand ~ (~/bin/tool); write the full path, starting with /Users/."), {}}},
        {"tool", Ownership::Mine, std::nullopt},
        {"bin/nothing", Ownership::Mine,
         Finding{QStringLiteral("relative"), Finding::Severity::Warning, QStringLiteral("Its program isn't a full path"),
                 QStringLiteral("launchd looks for “bin/nothing” only in /usr/bin, /bin, /usr/sbin and /sbin; it isn't "
                                "there. Use the full path."),
                 {}}},
        {"/bin/true", Ownership::Mine, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        const QList<Finding> findings = run(input(job(QStringLiteral("local.a"), QString::fromUtf8(c.program)), c.ownership));
        if (c.finding) {
            // The whole list is compared, so a second finding about the same path would fail the
            // row.
            EXPECT_EQ(findings, QList<Finding>{*c.finding});
        } else {
            EXPECT_EQ(ids(findings), QStringList{QStringLiteral("ok")});
        }
    }
}

TEST_F(ChecksTest, programFromArgumentsOrBundleProgram)
{
    // No program, no arguments and no bundle program: the one combination that reports a missing
    // program.
    LaunchJob none(QStringLiteral("local.a"), std::nullopt, {});
    none.runAtLoad = true;
    EXPECT_EQ(run(input(none)),
              (QList<Finding>{{QStringLiteral("program"), Finding::Severity::Problem, QStringLiteral("It has no program"),
                               QStringLiteral("Neither Program nor ProgramArguments is set, so launchd has nothing to run."),
                               {}}}));
    // The copy differs in the bundle program alone. No such file exists in the fake file system,
    // and the job still passes because that path isn't looked up.
    LaunchJob bundle = none;
    bundle.bundleProgram = QStringLiteral("Contents/MacOS/x");
    EXPECT_EQ(ids(run(input(bundle))), QStringList{QStringLiteral("ok")});
    // The first argument takes the place of the missing Program. "-v" isn't judged as a script,
    // since "/opt/gone" is not an interpreter.
    LaunchJob arguments(QStringLiteral("local.a"), std::nullopt, {QStringLiteral("/opt/gone"), QStringLiteral("-v")});
    arguments.runAtLoad = true;
    EXPECT_EQ(ids(run(input(arguments))), QStringList{QStringLiteral("missing:/opt/gone")});
}

TEST_F(ChecksTest, interpreterScripts)
{
    struct Case {
        QStringList arguments;
        QStringList ids;
    };
    // A relative "x.sh" passes unjudged, and "/Users/me/notes.txt" passes without the execute
    // permission because an interpreter just reads its script. "/bin/true" isn't in the
    // interpreter table, so its missing argument goes unnoticed. The last row expects "wrapper"
    // and no "missing:" finding beside it.
    const Case cases[] = {
        {{QStringLiteral("/bin/zsh"), QStringLiteral("~/x.sh")}, {QStringLiteral("tilde:~/x.sh")}},
        {{QStringLiteral("/bin/zsh"), QStringLiteral("/opt/x.sh")}, {QStringLiteral("missing:/opt/x.sh")}},
        {{QStringLiteral("/bin/zsh"), QStringLiteral("x.sh")}, {QStringLiteral("ok")}},
        {{QStringLiteral("/bin/zsh"), QStringLiteral("/Users/me/notes.txt")}, {QStringLiteral("ok")}},
        {{QStringLiteral("/bin/true"), QStringLiteral("/opt/x.sh")}, {QStringLiteral("ok")}},
        // The run wrapper is never judged as an interpreter's script.
        {{QStringLiteral("/bin/zsh"), QStringLiteral("/opt/gone/pellimore-run"), QStringLiteral("--")},
         {QStringLiteral("wrapper")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        LaunchJob j(QStringLiteral("local.a"), std::nullopt, c.arguments);
        j.runAtLoad = true;
        EXPECT_EQ(ids(run(input(j))), c.ids);
    }
    // Pins the size of the table, so adding or dropping an interpreter has to be reflected here.
    EXPECT_EQ(Checks::interpreters().size(), 10);
}

TEST_F(ChecksTest, taskWrapperActionAndAgent)
{
    // "/usr/bin/open -a" with an app path is read back as an action that opens an app, which leads
    // to the existence check on that app.
    CheckInput in = input(wrapped(QStringLiteral("local.pellimore.a"), {QStringLiteral("/usr/bin/open"),
                                                                         QStringLiteral("-a"),
                                                                         QStringLiteral("/Applications/Gone.app")}),
                          Ownership::Zentrova);
    files.executables.remove(kWrapper);
    files.executables.insert(QStringLiteral("/usr/bin/open"));
    // The wake rule does two jobs: it gives the task a trigger that needs the agent, and it keeps
    // the "trigger" note away although runAtLoad isn't set.
    in.rule = EventRule{QStringLiteral("local.pellimore.a"), AgentEvent::Wake, std::nullopt};
    in.agentRunning = false;

    const QList<Finding> findings = run(in);
    // All three are problems, so the sort leaves them in the order in which run() found them.
    EXPECT_EQ(ids(findings), (QStringList{QStringLiteral("wrapper"), QStringLiteral("missing:/Applications/Gone.app"),
                                          QStringLiteral("agent")}));
    EXPECT_EQ(findings[0].detail,
              u"~/Library/Application Support/Pellimore/bin/pellimore-run isn't there. Edit the task in Pellimore and "
              u"click Save to put it back.");
    EXPECT_EQ(findings[1].title, u"Its app is missing");
    EXPECT_EQ(findings[1].detail,
              u"/Applications/Gone.app doesn't exist (moved, renamed or on a drive that isn't plugged in).");
    // The trigger's wording is taken from Trigger itself, so this test fixes the sentence around
    // it and not the summary.
    EXPECT_EQ(findings[2], (Finding{QStringLiteral("agent"), Finding::Severity::Problem,
                                    QStringLiteral("Pellimore Agent isn't running"),
                                    QStringLiteral("“") + Trigger::onWake().summary(files.homePath())
                                        + QStringLiteral("” needs Pellimore Agent, which watches for that and starts the "
                                                         "task. Turn it on in Pellimore › Agent & Settings (it shows in "
                                                         "System Settings › Login Items)."),
                                    Finding::Fix::startAgent()}));

    // Nothing but the agent's state changes, which ties the finding to that flag.
    in.agentRunning = true;
    EXPECT_FALSE(find(run(in), QStringLiteral("agent")));
}

TEST_F(ChecksTest, taskScriptIsCheckedAsAProgram)
{
    // The script exists without the execute permission. An existence check would let it pass; the
    // program check reports it.
    files.files.insert(QStringLiteral("/Users/me/run.sh"));
    CheckInput in = input(wrapped(QStringLiteral("local.pellimore.a"), {QStringLiteral("/Users/me/run.sh"),
                                                                         QStringLiteral("--fast")}),
                          Ownership::Zentrova);
    const QList<Finding> findings = run(in);
    // The "trigger" note appears because wrapped() leaves runAtLoad unset and no rule is given. It
    // follows the problem as a note.
    ASSERT_EQ(ids(findings), (QStringList{QStringLiteral("exec:/Users/me/run.sh"), QStringLiteral("trigger")}));
    EXPECT_EQ(findings[0].title, u"Its script isn't marked executable");
    // The fix is offered because the job is one of our own, and it names the script and not the
    // interpreter that is the job's program.
    EXPECT_EQ(findings[0].fix, Finding::Fix::makeExecutable(QStringLiteral("/Users/me/run.sh")));
}

TEST_F(ChecksTest, workingFolderWatchedPathsAndLogs)
{
    LaunchJob j = job(QStringLiteral("local.a"), QStringLiteral("/bin/true"));
    // A file where a folder is needed: it exists, so the check gets as far as its folder test.
    j.workingDirectory = QStringLiteral("/Users/me/notes.txt");
    j.watchPaths = {QStringLiteral("~/in"), QStringLiteral("/Users/me/gone"), QStringLiteral("/tmp")};
    j.queueDirectories = {QStringLiteral("/Users/me/queue")};
    // Both logs name the same file in a missing folder, and each key is reported, so one id
    // appears twice in the list below.
    j.standardOutPath = QStringLiteral("/Users/me/nolog/out.log");
    j.standardErrorPath = QStringLiteral("/Users/me/nolog/out.log");
    const QList<Finding> findings = run(input(j));
    // run() looks at watched paths before logs, yet the logs are listed first here: they are
    // problems and the missing watched paths are warnings. Within each group the order of
    // discovery holds. "/tmp" exists and adds nothing.
    EXPECT_EQ(ids(findings), (QStringList{QStringLiteral("notfolder:/Users/me/notes.txt"), QStringLiteral("tilde:~/in"),
                                          QStringLiteral("log:/Users/me/nolog/out.log"),
                                          QStringLiteral("log:/Users/me/nolog/out.log"),
                                          QStringLiteral("watch:/Users/me/gone"),
                                          QStringLiteral("watch:/Users/me/queue")}));
    EXPECT_EQ(findings[0].title, u"Its working folder isn't a folder");
    EXPECT_EQ(findings[0].detail, u"/Users/me/notes.txt is a file.");
    EXPECT_EQ(*find(findings, QStringLiteral("watch:/Users/me/gone")),
              (Finding{QStringLiteral("watch:/Users/me/gone"), Finding::Severity::Warning,
                       QStringLiteral("The watched path doesn't exist"),
                       QStringLiteral("/Users/me/gone is missing, so changes there can't start it."), {}}));
    EXPECT_EQ(findings[2].title, u"Its log folder doesn't exist");
    EXPECT_EQ(findings[2].detail, u"launchd can't open /Users/me/nolog/out.log because /Users/me/nolog is missing, and "
                                  u"then the job fails to start (exit 78).");

    // A bare "out.log" has no folder part to check, and a ~ in a log path gives the tilde finding
    // without a second one about the folder. The working folder "/tmp" exists, so nothing else is
    // left.
    LaunchJob logs = job(QStringLiteral("local.a"), QStringLiteral("/bin/true"));
    logs.standardOutPath = QStringLiteral("out.log");
    logs.standardErrorPath = QStringLiteral("~/err.log");
    logs.workingDirectory = QStringLiteral("/tmp");
    EXPECT_EQ(ids(run(input(logs))), QStringList{QStringLiteral("tilde:~/err.log")});
}

TEST_F(ChecksTest, externalDriveReportsTheFirstCandidate)
{
    // The program "/Volumes" lacks the slash after it and doesn't count as an external drive. "x"
    // is skipped as the first argument, "/Volumes/B/one" is the first match, and "/Volumes/B/two"
    // is never reached.
    LaunchJob j(QStringLiteral("local.a"), QStringLiteral("/Volumes"),
                {QStringLiteral("x"), QStringLiteral("/Volumes/B/one"), QStringLiteral("/Volumes/B/two")});
    j.runAtLoad = true;
    // Without this entry the program itself would be reported as missing and the list would hold
    // more than the drive warning.
    files.executables.insert(QStringLiteral("/Volumes"));
    const QList<Finding> findings = run(input(j));
    ASSERT_EQ(ids(findings), QStringList{QStringLiteral("volume")});
    EXPECT_EQ(findings[0].title, u"It uses a file on an external drive");
    EXPECT_TRUE(findings[0].detail.startsWith(QStringLiteral("/Volumes/B/one is on an external drive.")));
}

TEST_F(ChecksTest, fileNameNoteOnlyInTheUsersFolder)
{
    CheckInput in = input(job(QStringLiteral("local.a"), QStringLiteral("/bin/true")));
    // The note takes element 0 because notes sort before "ok", which is in the list too since a
    // note is no warning.
    in.entry.path = kAgents + QStringLiteral("/other.plist");
    EXPECT_EQ(run(in)[0], (Finding{QStringLiteral("name"), Finding::Severity::Note,
                                   QStringLiteral("The file name doesn't match the label"),
                                   QStringLiteral("The file is other.plist but the label is local.a. launchd uses the "
                                                  "label; matching names avoid two jobs with one label."),
                                   {}}));
    // The mismatch stays in place; moving the job out of the user's folder is enough to silence
    // the note.
    in.entry.source.place = JobSource::Place::Shared;
    EXPECT_EQ(ids(run(in)), QStringList{QStringLiteral("ok")});
}

TEST_F(ChecksTest, fileNameMatchesTheLabelAsUnicodeText)
{
    struct Case {
        const char *what;
        QString label;
        QString fileName;
        bool note;
    };
    // The second row writes the same accented letter as "e" plus a combining accent, which a plain
    // comparison of the texts would call different. Upper and lower case still differ, and the
    // extension has to be there, since the label is compared with ".plist" added.
    const Case cases[] = {
        {"same text", QStringLiteral("local.caf\u00e9"), QStringLiteral("local.caf\u00e9.plist"), false},
        {"decomposed file name", QStringLiteral("local.caf\u00e9"), QStringLiteral("local.cafe\u0301.plist"), false},
        {"other case", QStringLiteral("local.a"), QStringLiteral("Local.a.plist"), true},
        {"no extension", QStringLiteral("local.a"), QStringLiteral("local.a"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CheckInput in = input(job(c.label, QStringLiteral("/bin/true")));
        in.entry.path = kAgents + QLatin1Char('/') + c.fileName;
        // The list is a temporary that is gone after this statement, so the pointer is compared
        // with null and not kept.
        EXPECT_EQ(find(run(in), QStringLiteral("name")) != nullptr, c.note);
    }
}

TEST_F(ChecksTest, nothingStartsItUnlessARuleDoes)
{
    // Built without job(), because that helper sets runAtLoad and the note would not appear.
    CheckInput in = input(LaunchJob(QStringLiteral("local.a"), QStringLiteral("/bin/true"), {}));
    EXPECT_EQ(ids(run(in)), (QStringList{QStringLiteral("trigger"), QStringLiteral("ok")}));
    // The presence of a rule is enough to drop the note; the kind of event plays no part in that
    // test.
    in.rule = EventRule{QStringLiteral("local.a"), AgentEvent::Network, std::nullopt};
    EXPECT_EQ(ids(run(in)), QStringList{QStringLiteral("ok")});
}

TEST_F(ChecksTest, lastRun)
{
    RunRecord record;
    record.id = QStringLiteral("1704207845-7.run");
    record.label = QStringLiteral("local.pellimore.a");
    // The time is in UTC like the fixture's zone, so 15:04 appears as 3:04 PM in the expected
    // texts. The end is filled in, which makes the run finished until a row clears it.
    record.start = QDateTime(QDate(2024, 1, 2), QTime(15, 4, 5), QTimeZone::utc());
    record.end = record.start;

    LaunchJob task = wrapped(QStringLiteral("local.pellimore.a"), {QStringLiteral("/bin/true")});
    task.runAtLoad = true;
    LaunchJob conditioned = task;
    // Index 6 is where wrapped() puts the "--", so the option lands among the wrapper's own and
    // not in the action.
    conditioned.arguments.insert(6, QStringLiteral("--require-ac"));

    // A row without an expected finding means that none of the three last-run findings may appear.
    struct Case {
        const char *what;
        LaunchJob job;
        std::optional<QString> skipped;
        std::optional<qint64> exitCode;
        bool ended;
        QString output;
        LoadedJob loaded;
        std::optional<Finding> finding;
    };
    const Case cases[] = {
        {"skipped, no conditions", task, QStringLiteral("no network"), std::nullopt, true, {}, {},
         Finding{QStringLiteral("skipped"), Finding::Severity::Note, QStringLiteral("Its last run was skipped"),
                 QStringLiteral("On Jan 2, 2024, 3:04\u202FPM its conditions weren't met (no network), so the run wrapper "
                                "skipped it."),
                 {}}},
        {"skipped, with conditions", conditioned, QStringLiteral("on battery"), std::nullopt, true, {}, {},
         Finding{QStringLiteral("skipped"), Finding::Severity::Note, QStringLiteral("Its last run was skipped"),
                 QStringLiteral("On Jan 2, 2024, 3:04\u202FPM its conditions weren't met (on battery), so the run "
                                "wrapper skipped it. Its conditions: ")
                     + TaskConditions{true, false, std::nullopt, std::nullopt}.summary().join(QStringLiteral("; "))
                     + QStringLiteral(". Edit the task to change them."),
                 {}}},
        {"failed, tail", task, std::nullopt, 1, true, QStringLiteral("a\n\nb\nc\n\nd\n"), {},
         Finding{QStringLiteral("exit"), Finding::Severity::Warning, QStringLiteral("It failed the last time it ran"),
                 Words::exitStatus(1) + QStringLiteral(". Last output: b\nc\nd"), {}}},
        {"failed, no output", task, std::nullopt, 3, true, QStringLiteral("\n\n"), {},
         Finding{QStringLiteral("exit"), Finding::Severity::Warning, QStringLiteral("It failed the last time it ran"),
                 Words::exitStatus(3) + QStringLiteral("."), {}}},
        {"exit 0 wins over launchd", task, std::nullopt, 0, true, {}, LoadedJob{std::nullopt, 9}, std::nullopt},
        {"launchd's exit when the record has none", task, std::nullopt, std::nullopt, true, {},
         LoadedJob{std::nullopt, -9},
         Finding{QStringLiteral("exit"), Finding::Severity::Warning, QStringLiteral("It failed the last time it ran"),
                 Words::exitStatus(-9) + QStringLiteral("."), {}}},
        {"interrupted", task, std::nullopt, std::nullopt, false, {}, {},
         Finding{QStringLiteral("interrupted"), Finding::Severity::Warning, QStringLiteral("Its last run never finished"),
                 QStringLiteral("The run that started Jan 2, 2024, 3:04\u202FPM has no end: it was stopped (logout, "
                                "shutdown or a turn-off) before it could finish."),
                 {}}},
        {"still running", task, std::nullopt, std::nullopt, false, {}, LoadedJob{77, std::nullopt}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CheckInput in = input(c.job, Ownership::Zentrova);
        // Replaces the record that input() made with its exit 0, because several rows need launchd
        // to hold no exit code or another one.
        in.loaded = c.loaded;
        // This local hides the fixture's method of the same name, which is why the call below goes
        // through this.
        RunRecord run = record;
        run.skipped = c.skipped;
        run.exitCode = c.exitCode;
        run.output = c.output;
        if (!c.ended)
            run.end.reset();
        in.lastRun = run;
        const QList<Finding> findings = this->run(in);
        // Other findings are filtered out, as they aren't the subject here. Comparing the
        // remaining list, and not one searched finding, also proves that at most one of the three
        // is made.
        QList<Finding> lastRun;
        for (const Finding &f : findings)
            if (f.id == u"skipped" || f.id == u"exit" || f.id == u"interrupted")
                lastRun.append(f);
        EXPECT_EQ(lastRun, c.finding ? QList<Finding>{*c.finding} : QList<Finding>{});
    }
}

TEST_F(ChecksTest, runStartIsWrittenInTheUsersLocaleAndZone)
{
    // Neither an exit code nor an output is set, so first the skip reason and later the missing
    // end decide the finding.
    RunRecord record;
    record.id = QStringLiteral("1704207845-7.run");
    record.start = QDateTime(QDate(2024, 1, 2), QTime(15, 4, 5), QTimeZone::utc());
    record.skipped = QStringLiteral("on battery");
    CheckInput in = input(wrapped(QStringLiteral("local.pellimore.a"), {QStringLiteral("/bin/true")}), Ownership::Zentrova);
    in.lastRun = record;
    // Captures the input by reference, so a later call sees the record assigned in between. When
    // the id isn't found it returns an empty text, which makes the startsWith expectations fail.
    const auto detail = [&](const QLocale &locale, const QTimeZone &zone, const char *id) {
        for (const Finding &f : Checks::run(in, files, locale, zone)) {
            if (f.id == QLatin1String(id))
                return f.detail;
        }
        return QString();
    };
    const QLocale german(QLocale::German, QLocale::Germany);
    // Berlin is one hour ahead of UTC in January, so 15:04 becomes 16:04, in the German order of
    // day, month and year.
    EXPECT_TRUE(detail(german, QTimeZone("Europe/Berlin"), "skipped").startsWith(u"On 02.01.2024, 16:04 its conditions"));
    // With the skip reason gone and no end, the same run counts as interrupted. input() gave
    // launchd an exit of 0 and no process id, so neither the failure nor the still-running case
    // gets in the way.
    record.skipped.reset();
    record.end.reset();
    // The input holds its own copy of the record, so changes to the local one have to be assigned
    // again.
    in.lastRun = record;
    EXPECT_TRUE(detail(german, QTimeZone::utc(), "interrupted").startsWith(u"The run that started 02.01.2024, 15:04 has"));
    // Los Angeles is eight hours behind UTC in January: 15:04 becomes 7:04 AM.
    EXPECT_TRUE(detail(QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("America/Los_Angeles"), "interrupted")
                    .startsWith(u"The run that started Jan 2, 2024, 7:04\u202FAM has"));
}

TEST_F(ChecksTest, calendarNoteAndOrder)
{
    LaunchJob j = job(QStringLiteral("local.a"), QStringLiteral("/bin/true"));
    // One default entry is enough, because the check asks just whether the calendar list is empty.
    j.calendar = {CalendarEntry{}};
    CheckInput in = input(j);
    in.entry.path = kAgents + QStringLiteral("/other.plist");
    // Only notes: the sleep note comes, and "ok" ends the list after the notes.
    EXPECT_EQ(ids(run(in)), (QStringList{QStringLiteral("name"), QStringLiteral("sleep"), QStringLiteral("ok")}));
    EXPECT_EQ(run(in)[1].detail, u"If the Mac is asleep at a scheduled time, launchd runs it once when the Mac wakes "
                                 u"(missed runs are combined). If the Mac is off, the run is skipped.");

    // A warning stops the sleep note; problems come before warnings and notes.
    j.watchPaths = {QStringLiteral("/gone")};
    // The new program path is missing and gives a problem, while the watched path gives a warning.
    // Either would be enough to hold back both the sleep note and "ok".
    j.program = QStringLiteral("/opt/gone");
    in = input(j);
    // input() derived a matching file name again, so the mismatch has to be set a second time.
    in.entry.path = kAgents + QStringLiteral("/other.plist");
    EXPECT_EQ(ids(run(in)), (QStringList{QStringLiteral("missing:/opt/gone"), QStringLiteral("watch:/gone"),
                                         QStringLiteral("name")}));
}

// Each finding whole: id, severity, title, detail and fix, as the user reads them.
TEST_F(ChecksTest, findingsWordForWord)
{
    using Severity = Finding::Severity;
    // A healthy job that each row copies into a fresh input and then spoils in one respect.
    const LaunchJob plain = job(QStringLiteral("local.a"), QStringLiteral("/bin/true"));
    // The change receives the finished input, and since the lambdas capture by reference they can
    // alter the fixture's files too.
    struct Case {
        const char *what;
        std::function<void(CheckInput &)> change;
        Finding finding;
    };
    const Case cases[] = {
        {"turned off",
         [&](CheckInput &in) { in.entry.job->disabled = true; },
         {QStringLiteral("disabled"), Severity::Problem, QStringLiteral("It's turned off"),
          QStringLiteral("Its plist says Disabled = true, so launchd won't load it."), Finding::Fix::turnOn()}},
        {"not loaded", [&](CheckInput &in) { in.loaded.reset(); },
         {QStringLiteral("loaded"), Severity::Problem, QStringLiteral("It isn't loaded"),
          QStringLiteral("launchd doesn't know about it right now, so nothing will start it. A plist added or edited "
                         "by hand is loaded at the next login, or now with Load."),
          Finding::Fix::load()}},
        {"wrapper missing",
         [&](CheckInput &in) {
             in.entry.job = wrapped(QStringLiteral("local.a"), {QStringLiteral("/bin/true")});
             // wrapped() leaves this unset; setting it keeps the job starting by itself, so the
             // row differs from a healthy task just by the absent wrapper.
             in.entry.job->runAtLoad = true;
             in.entry.ownership = Ownership::Zentrova;
             // Changes the shared fixture, not the input. The next row gets the wrapper back from
             // SetUp().
             files.executables.remove(kWrapper);
         },
         {QStringLiteral("wrapper"), Severity::Problem, QStringLiteral("Pellimore's run wrapper is missing"),
          QStringLiteral("~/Library/Application Support/Pellimore/bin/pellimore-run isn't there. Edit the task in "
                         "Pellimore and click Save to put it back."),
          {}}},
        {"interpreter's script missing",
         [&](CheckInput &in) {
             // Program has to go, or "/bin/true" would stay the program and the interpreter check
             // would not apply.
             in.entry.job->program.reset();
             in.entry.job->arguments = {QStringLiteral("/bin/zsh"), QStringLiteral("/opt/x.sh")};
         },
         {QStringLiteral("missing:/opt/x.sh"), Severity::Problem, QStringLiteral("Its script is missing"),
          QStringLiteral("/opt/x.sh doesn't exist (moved, renamed or on a drive that isn't plugged in)."), {}}},
        {"working folder missing",
         [&](CheckInput &in) { in.entry.job->workingDirectory = QStringLiteral("/Users/me/gone"); },
         {QStringLiteral("missing:/Users/me/gone"), Severity::Problem, QStringLiteral("Its working folder is missing"),
          QStringLiteral("/Users/me/gone doesn't exist (moved, renamed or on a drive that isn't plugged in)."), {}}},
        {"working folder is a file",
         [&](CheckInput &in) { in.entry.job->workingDirectory = QStringLiteral("/Users/me/notes.txt"); },
         {QStringLiteral("notfolder:/Users/me/notes.txt"), Severity::Problem,
          QStringLiteral("Its working folder isn't a folder"), QStringLiteral("/Users/me/notes.txt is a file."), {}}},
        {"watched path with ~", [&](CheckInput &in) { in.entry.job->queueDirectories = {QStringLiteral("~/q")}; },
         {QStringLiteral("tilde:~/q"), Severity::Problem, QStringLiteral("It uses ~ in a path"),
          QStringLiteral("launchd doesn't expand ~ (~/q); write the full path, starting with /Users/."), {}}},
        {"log folder missing", [&](CheckInput &in) { in.entry.job->standardErrorPath = QStringLiteral("/var/x/err"); },
         {QStringLiteral("log:/var/x/err"), Severity::Problem, QStringLiteral("Its log folder doesn't exist"),
          QStringLiteral("launchd can't open /var/x/err because /var/x is missing, and then the job fails to start "
                         "(exit 78)."),
          {}}},
        {"external drive", [&](CheckInput &in) { in.entry.job->workingDirectory = QStringLiteral("/Volumes/B"); },
         {QStringLiteral("volume"), Severity::Warning, QStringLiteral("It uses a file on an external drive"),
          QStringLiteral("/Volumes/B is on an external drive. macOS can block launchd jobs from it until you allow the "
                         "program in System Settings \u203A Privacy & Security \u203A Files and Folders (Removable "
                         "Volumes); a blocked job hangs or fails without a message. It also can't run while the drive "
                         "is unplugged."),
          {}}},
        {"nothing starts it", [&](CheckInput &in) { in.entry.job->runAtLoad = false; },
         {QStringLiteral("trigger"), Severity::Note, QStringLiteral("Nothing starts it on its own"),
          QStringLiteral("It has no schedule, path, login or keep-alive key, so it runs only when started by hand (Run "
                         "Now) or by its app."),
          {}}},
        {"calendar", [&](CheckInput &in) { in.entry.job->calendar = {CalendarEntry{}}; },
         {QStringLiteral("sleep"), Severity::Note, QStringLiteral("Missed times run at wake"),
          QStringLiteral("If the Mac is asleep at a scheduled time, launchd runs it once when the Mac wakes (missed "
                         "runs are combined). If the Mac is off, the run is skipped."),
          {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the file sets, so that a row which removed or added a path can't affect the
        // ones after it.
        SetUp();
        // Added after the reset, which would wipe it. With the folder present, the external-drive
        // row isn't also reported for a missing working folder.
        files.folders.insert(QStringLiteral("/Volumes/B"));
        CheckInput in = input(plain);
        c.change(in);
        const QList<Finding> findings = run(in);
        // Searched by id, because a row whose finding is a note also gets "ok", and the order is
        // tested elsewhere.
        const Finding *made = find(findings, c.finding.id);
        // On failure the ids that were made are printed, which shows what the row produced
        // instead.
        ASSERT_TRUE(made) << ids(findings).join(u' ').toStdString();
        EXPECT_EQ(*made, c.finding);
    }
}
