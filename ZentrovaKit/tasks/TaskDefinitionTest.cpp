/*
 * Pins down the task rules from outside: which values problems() reports, in which wording and
 * order, and which labels are valid or proposed. Most tests start from validTask(), change a copy
 * and compare the whole list of sentences, so an unexpected extra problem fails as surely as a
 * missing one. One test goes further and sends a task through a property list and back, to show
 * that accepted texts survive. The last tests cover equality of tasks and the sentence carried by
 * TaskError.
 */
#include "tasks/TaskDefinition.h"

#include "launchd/LaunchJob.h"
#include "launchd/PlistBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

// The extremes show that the range checks hold at the limits of qint64, where arithmetic such as
// value - low could overflow.
static constexpr qint64 kMax = std::numeric_limits<qint64>::max();
static constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// A task that passes every check; each case changes one thing.
static TaskDefinition validTask()
{
    // Fields not set here keep their defaults: no working folder, no conditions and the default
    // retry policy. The cases rely on those defaults raising no problem.
    TaskDefinition task;
    task.label = QStringLiteral("local.pellimore.backup");
    task.name = QStringLiteral("Backup");
    task.trigger = Trigger::daily(9, 30);
    task.action = TaskAction::command(QStringLiteral("echo hi"));
    return task;
}

// These repeat the sentences of problems() word for word, so a change of wording there has to be
// made here too.
static const QString kName = QStringLiteral("Give the task a name.");
static const QString kLabel = QStringLiteral(
    "The label can use letters, digits, dots, dashes and underscores only, and can't start with com.apple.");
static const QString kChoose = QStringLiteral("Choose what it opens or runs.");
static const QString kFullPath = QStringLiteral("Use a full path (starting with /); launchd doesn't expand ~.");
static const QString kCommand = QStringLiteral("Type the command to run.");
static const QString kShortcut = QStringLiteral("Choose a Shortcut.");
static const QString kTime = QStringLiteral("Pick a time of day.");
static const QString kWeekdays = QStringLiteral("Pick at least one day of the week.");
static const QString kMonthDay = QStringLiteral("Pick a day of the month from 1 to 31.");
static const QString kDate = QStringLiteral("Pick a date.");
static const QString kEveryMinute = QStringLiteral("Run it at least every minute (1 or more).");
static const QString kFolder = QStringLiteral("Choose the folder to watch.");
static const QString kIdleTrigger = QStringLiteral("Idle time is at least 1 minute.");
static const QString kWorkingFolder = QStringLiteral("The working folder needs a full path.");
static const QString kIdleCondition = QStringLiteral("The idle condition is 1 to 1,440 minutes.");
static const QString kHours = QStringLiteral("Pick the hours it may run between.");
static const QString kSameHours =
    QStringLiteral("The start and end of the hours it may run are the same; pick two different times.");
// The 10 is written out here, while problems() builds it from RetryPolicy::maxCount; changing that
// constant makes this expectation fail.
static const QString kRetries = QStringLiteral("Try again up to 10 times.");
static const QString kDelay = QStringLiteral("Wait between 1 second and 24 hours between tries.");

// Each case makes one change to a valid task and expects exactly the sentences that this change
// causes, mostly at the edges of a range.
TEST(TaskDefinition, problemsOfOneChange)
{
    struct Case {
        const char *what;
        // Each lambda has a type of its own; std::function gives them a common one so that they
        // fit in one array.
        std::function<void(TaskDefinition &)> change;
        // An empty list means that the task may be saved.
        QStringList problems;
    };
    // Many cases come in pairs around a limit: an idle condition of 1440 passes and 1441 fails,
    // and a delay of 86400 seconds (24 * 60 * 60) passes and 86401 fails. Others fix what is
    // accepted on purpose: February 31 and weekday 9 give no problem, because the day is only held
    // to 1 to 31 and the weekdays are only tested for being empty. A retry count of -1 with delay
    // 0 gives one sentence, since the delay is checked only for counts above 0.
    const Case cases[] = {
        {"valid", [](TaskDefinition &) {}, {}},
        {"name of spaces", [](TaskDefinition &t) { t.name = QStringLiteral("   "); }, {kName}},
        {"name of no-break spaces and a tab", [](TaskDefinition &t) { t.name = QStringLiteral("\u00A0\t\u3000"); }, {kName}},
        {"name of a line break", [](TaskDefinition &t) { t.name = QStringLiteral("\n"); }, {}},
        {"empty label", [](TaskDefinition &t) { t.label.clear(); }, {kLabel}},
        {"script with ~ path", [](TaskDefinition &t) { t.action = TaskAction::script(QStringLiteral("~/bin/x.sh")); }, {kFullPath}},
        {"script with empty path", [](TaskDefinition &t) { t.action = TaskAction::script(QString()); }, {kChoose}},
        {"app with path of a space", [](TaskDefinition &t) { t.action = TaskAction::openApp(QStringLiteral(" ")); }, {kFullPath}},
        {"file with relative path", [](TaskDefinition &t) { t.action = TaskAction::openFile(QStringLiteral("a/b")); }, {kFullPath}},
        {"command of spaces", [](TaskDefinition &t) { t.action = TaskAction::command(QStringLiteral("  ")); }, {kCommand}},
        {"shortcut named by a tab", [](TaskDefinition &t) { t.action = TaskAction::shortcut(QStringLiteral("\t")); }, {kShortcut}},
        {"daily at 24", [](TaskDefinition &t) { t.trigger = Trigger::daily(24, 0); }, {kTime}},
        {"daily at minute -1", [](TaskDefinition &t) { t.trigger = Trigger::daily(0, -1); }, {kTime}},
        {"daily at extremes", [](TaskDefinition &t) { t.trigger = Trigger::daily(kMin, kMax); }, {kTime}},
        {"once at hour 25 in month 13", [](TaskDefinition &t) { t.trigger = Trigger::once(13, 1, 25, 0); }, {kTime, kDate}},
        {"once on February 31", [](TaskDefinition &t) { t.trigger = Trigger::once(2, 31, 8, 0); }, {}},
        {"once on day 0", [](TaskDefinition &t) { t.trigger = Trigger::once(2, 0, 8, 0); }, {kDate}},
        {"weekly without days", [](TaskDefinition &t) { t.trigger = Trigger::weekly({}, 9, 0); }, {kWeekdays}},
        {"weekly on day 9", [](TaskDefinition &t) { t.trigger = Trigger::weekly({9}, 9, 0); }, {}},
        {"weekly at 24:60 without days", [](TaskDefinition &t) { t.trigger = Trigger::weekly({}, 24, 60); }, {kTime, kWeekdays}},
        {"monthly on day 32", [](TaskDefinition &t) { t.trigger = Trigger::monthly(32, 8, 0); }, {kMonthDay}},
        {"monthly on day 0", [](TaskDefinition &t) { t.trigger = Trigger::monthly(0, 8, 0); }, {kMonthDay}},
        {"every 0 minutes", [](TaskDefinition &t) { t.trigger = Trigger::everyMinutes(0); }, {kEveryMinute}},
        {"every min minutes", [](TaskDefinition &t) { t.trigger = Trigger::everyMinutes(kMin); }, {kEveryMinute}},
        {"folder with empty path", [](TaskDefinition &t) { t.trigger = Trigger::folderChanges(QString()); }, {kFolder}},
        {"folder with ~ path", [](TaskDefinition &t) { t.trigger = Trigger::folderChanges(QStringLiteral("~/x")); }, {kFolder}},
        {"idle 0", [](TaskDefinition &t) { t.trigger = Trigger::whenIdle(0); }, {kIdleTrigger}},
        {"idle 100000", [](TaskDefinition &t) { t.trigger = Trigger::whenIdle(100000); }, {}},
        {"at login", [](TaskDefinition &t) { t.trigger = Trigger::atLogin(); }, {}},
        {"empty working folder", [](TaskDefinition &t) { t.workingDirectory = QString(); }, {}},
        {"working folder tmp", [](TaskDefinition &t) { t.workingDirectory = QStringLiteral("tmp"); }, {kWorkingFolder}},
        {"idle condition 1441", [](TaskDefinition &t) { t.conditions.idleMinutes = 1441; }, {kIdleCondition}},
        {"idle condition 0", [](TaskDefinition &t) { t.conditions.idleMinutes = 0; }, {kIdleCondition}},
        {"idle condition 1440", [](TaskDefinition &t) { t.conditions.idleMinutes = 1440; }, {}},
        {"window 540-540", [](TaskDefinition &t) { t.conditions.window = HourWindow(540, 540); }, {kSameHours}},
        {"window 1440-60", [](TaskDefinition &t) { t.conditions.window = HourWindow(1440, 60); }, {kHours}},
        {"window 1440-1440", [](TaskDefinition &t) { t.conditions.window = HourWindow(1440, 1440); }, {kHours}},
        {"window -1-60", [](TaskDefinition &t) { t.conditions.window = HourWindow(-1, 60); }, {kHours}},
        {"overnight window", [](TaskDefinition &t) { t.conditions.window = HourWindow(1320, 360); }, {}},
        {"window from extreme hours", [](TaskDefinition &t) { t.conditions.window = HourWindow(kMax, kMax, kMin, kMin); }, {kHours}},
        {"retry 11", [](TaskDefinition &t) { t.retry = {11, 60}; }, {kRetries, }},
        {"retry -1 with delay 0", [](TaskDefinition &t) { t.retry = {-1, 0}; }, {kRetries}},
        {"retry 3 with delay 0", [](TaskDefinition &t) { t.retry = {3, 0}; }, {kDelay}},
        {"retry 3 with delay 86401", [](TaskDefinition &t) { t.retry = {3, 86401}; }, {kDelay}},
        {"retry 10 with delay 86400", [](TaskDefinition &t) { t.retry = {10, 86400}; }, {}},
        {"retry 0 with delay 0", [](TaskDefinition &t) { t.retry = {0, 0}; }, {}},
        {"retry 11 with delay 0", [](TaskDefinition &t) { t.retry = {11, 0}; }, {kRetries, kDelay}},
    };
    for (const Case &c : cases) {
        // A failed EXPECT doesn't end the loop, so the trace is what tells which case a failure
        // belongs to.
        SCOPED_TRACE(c.what);
        // A fresh task for each case keeps one change from leaking into the next.
        TaskDefinition task = validTask();
        c.change(task);
        EXPECT_EQ(task.problems(), c.problems);
    }
}

// Sentences must come in the order name, label, action, trigger, working folder, conditions,
// retry, whatever the order in which the fields were set.
TEST(TaskDefinition, problemsComeInTableOrder)
{
    TaskDefinition task = validTask();
    task.name.clear();
    // The space makes the label invalid.
    task.label = QStringLiteral("my label");
    // Only the count changes. The default delay has to be within its range, or kDelay would follow
    // kRetries below.
    task.retry.count = 11;
    EXPECT_EQ(task.problems(), (QStringList{kName, kLabel, kRetries}));

    // One of each group at once.
    task.action = TaskAction::openApp(QStringLiteral("Safari.app"));
    // Month 0 and day 0 are both wrong but share one sentence, kDate. Hour -1 adds kTime before
    // it.
    task.trigger = Trigger::once(0, 0, -1, 0);
    task.workingDirectory = QStringLiteral("x");
    // Idle 0 is below the minimum of 1. The window 3 to 3 is within the day, so it reaches the
    // equality check and gives kSameHours, not kHours.
    task.conditions = {true, true, 0, HourWindow(3, 3)};
    // Count 3 is allowed, so kRetries disappears from the list and the delay of 0 takes its place
    // with kDelay.
    task.retry = {3, 0};
    EXPECT_EQ(task.problems(), (QStringList{kName, kLabel, kFullPath, kTime, kDate, kWorkingFolder, kIdleCondition,
                                            kSameHours, kDelay}));
}

// Every field whose text is checked gets a bad character in turn, and the sentence must name that
// field and the code of the character.
TEST(TaskDefinition, textsAPlistCannotStoreAreProblemsNamingTheField)
{
    // Builds the expected sentence, with the code as four hexadecimal digits. The two-argument
    // arg() fills both places in one pass, so a field text is never searched for place markers.
    const auto unstorable = [](const char *field, const char *code) {
        return QStringLiteral("The %1 holds a character that can't be saved (U+%2).")
            .arg(QString::fromUtf8(field), QString::fromUtf8(code));
    };
    struct Case {
        const char *what;
        std::function<void(TaskDefinition &)> change;
        QStringList problems;
    };
    // The other texts are valid, so each case gives the character sentence alone; the paths keep
    // their leading slash for that reason. In the first name the literal is split because "\x01b"
    // would be read as the single escape 0x1B. The script case with two arguments shows that the
    // search goes on past a good one. The lone surrogate and the noncharacters test the two upper
    // gaps in the storable ranges, the rest the control characters.
    const Case cases[] = {
        {"name", [](TaskDefinition &t) { t.name = QStringLiteral("a\x01" "b"); }, {unstorable("name", "0001")}},
        {"app", [](TaskDefinition &t) { t.action = TaskAction::openApp(QStringLiteral("/Applications/\x1b.app")); },
         {unstorable("app", "001B")}},
        {"file", [](TaskDefinition &t) { t.action = TaskAction::openFile(QStringLiteral("/tmp/\x1f")); },
         {unstorable("file", "001F")}},
        {"script", [](TaskDefinition &t) { t.action = TaskAction::script(QStringLiteral("/bin/\x08x")); },
         {unstorable("script", "0008")}},
        {"script's second argument",
         [](TaskDefinition &t) { t.action = TaskAction::script(QStringLiteral("/bin/x"), {QStringLiteral("ok"), QStringLiteral("\x0b")}); },
         {unstorable("script's arguments", "000B")}},
        {"command with a zero character",
         [](TaskDefinition &t) { t.action = TaskAction::command(QStringLiteral("echo ") + QChar(u'\0')); },
         {unstorable("command", "0000")}},
        {"Shortcut", [](TaskDefinition &t) { t.action = TaskAction::shortcut(QStringLiteral("Go\x0c")); },
         {unstorable("Shortcut name", "000C")}},
        {"working folder", [](TaskDefinition &t) { t.workingDirectory = QStringLiteral("/tmp/\x02"); },
         {unstorable("working folder", "0002")}},
        {"folder to watch", [](TaskDefinition &t) { t.trigger = Trigger::folderChanges(QStringLiteral("/tmp/\x03")); },
         {unstorable("folder to watch", "0003")}},
        {"a lone surrogate", [](TaskDefinition &t) { t.name = QStringLiteral("a") + QChar(0xD800); }, {unstorable("name", "D800")}},
        {"a noncharacter", [](TaskDefinition &t) { t.action = TaskAction::command(QStringLiteral("\uFFFE")); },
         {unstorable("command", "FFFE")}},
        {"two fields, each named once",
         [](TaskDefinition &t) {
             // Both characters are bad, but only the first, U+0001, is reported for the name.
             t.name = QStringLiteral("\x01\x02");
             // The action is examined after the name, so its sentence comes second.
             t.action = TaskAction::command(QStringLiteral("\uFFFF"));
         },
         {unstorable("name", "0001"), unstorable("command", "FFFF")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starting again from the valid task means that only the field under test can add a
        // sentence.
        TaskDefinition task = validTask();
        c.change(task);
        EXPECT_EQ(task.problems(), c.problems);
    }
}

// The counterpart of the test above: what problems() lets through must come back unchanged after
// being written to a property list and parsed.
TEST(TaskDefinition, everyTextItAcceptsReadsBackFromItsPlist)
{
    // Tab, line feed, carriage return, DEL, C1 controls and characters beyond U+FFFF are all XML text.
    const QString edgy = QStringLiteral("a\tb\r\nc\x7f\u0085\u009f\uFFFD") + QString::fromUcs4(U"\U0001F600");
    TaskDefinition task = validTask();
    task.name = edgy;
    // The prefix "/bin/" makes this a full path; without it the "a" that begins the text would be
    // reported. The argument needs no prefix, since arguments are checked only for storable
    // characters.
    task.action = TaskAction::script(QStringLiteral("/bin/") + edgy, {edgy});
    task.workingDirectory = QStringLiteral("/tmp/") + edgy;
    // A folder trigger is used because it is the one kind of trigger whose text problems()
    // examines, so this field makes the trip too.
    task.trigger = Trigger::folderChanges(QStringLiteral("/tmp/") + edgy);
    // Stops the test here if the task is refused, since the round trip is only promised for
    // accepted tasks.
    ASSERT_EQ(task.problems(), QStringList());
    const auto parsed = LaunchJob::parse(PlistBuilder::data(task, QStringLiteral("/support/bin/pellimore-run")));
    // The message is evaluated only on failure, when the variant holds the ParseError, so this
    // std::get doesn't throw on success.
    ASSERT_TRUE(std::holds_alternative<LaunchJob>(parsed)) << std::get<LaunchJob::ParseError>(parsed).text().toStdString();
    // Compares the whole task, not only the texts. XML readers turn a raw carriage return and line
    // feed into a line feed alone, so the "\r\n" in the text also tests how the carriage return is
    // written.
    EXPECT_EQ(PlistBuilder::task(std::get<LaunchJob>(parsed), std::nullopt), task);
}

// Covers both length limits, the forbidden starts and the character set.
TEST(TaskDefinition, isValidLabel)
{
    // Exactly the longest length allowed; the last case adds one character and must fail.
    const QString twoHundred(200, u'a');
    struct Case {
        QString label;
        bool valid;
    };
    // The accepted cases mark how narrow the rules are: "com.applex" lacks the final dot of the
    // reserved start, "Com.Apple.x" differs in case, and dots may be doubled. A dash or underscore
    // may come first, but a dot may not. Letters outside ASCII are refused even when they look
    // like ASCII ones.
    const Case cases[] = {
        {QStringLiteral("local.pellimore.backup"), true},
        {QStringLiteral("com.applex"), true},
        {QStringLiteral("Com.Apple.x"), true},
        {QStringLiteral("a..b"), true},
        {QStringLiteral("-x"), true},
        {QStringLiteral("_x"), true},
        {twoHundred, true},
        {QString(), false},
        {QStringLiteral(".hidden"), false},
        {QStringLiteral("com.apple.x"), false},
        {QStringLiteral("my label"), false},
        {QStringLiteral("na\u00EFve"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("\U0001F600"), false},
        {QStringLiteral("\uFF41"), false}, // a full-width letter is no ASCII letter
        {twoHundred + u'a', false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.label));
        EXPECT_EQ(TaskDefinition::isValidLabel(c.label), c.valid);
    }
}

// Checks the proposals for names with punctuation, accents, other scripts and nothing usable at
// all.
TEST(TaskDefinition, suggestedLabel)
{
    struct Case {
        QString name;
        const char *label;
    };
    const Case cases[] = {
        {QStringLiteral("Back Up Photos!"), "local.pellimore.back-up-photos"},
        {QString(), "local.pellimore.task"},
        {QStringLiteral("!!!"), "local.pellimore.task"},
        {QStringLiteral("Caf\u00E9 2"), "local.pellimore.caf-2"},
        {QStringLiteral("Cafe\u0301 2"), "local.pellimore.cafe-2"}, // the accent alone becomes a dash
        {QStringLiteral("A_B.c"), "local.pellimore.a-b-c"},
        {QStringLiteral("  --Hello--  "), "local.pellimore.hello"},
        {QStringLiteral("\U0001F600 x \U0001F600"), "local.pellimore.x"},
        {QStringLiteral("\u0130stanbul"), "local.pellimore.i-stanbul"}, // İ lowers to i + combining dot
        {QStringLiteral("\u4E2D\u6587"), "local.pellimore.task"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.name));
        const QString label = TaskDefinition::suggestedLabel(c.name);
        EXPECT_EQ(label, QString::fromUtf8(c.label));
        // Each of these short proposals must also pass the validation, so that the two sets of
        // rules can't drift apart unnoticed.
        EXPECT_TRUE(TaskDefinition::isValidLabel(label));
    }
    EXPECT_EQ(TaskDefinition::labelPrefix(), u"local.pellimore.");

    // No length limit here: the validation reports an overlong proposal.
    TaskDefinition task = validTask();
    task.name = QString(300, u'x');
    task.label = TaskDefinition::suggestedLabel(task.name);
    // The prefix has 16 characters, and 16 + 300 is 316, which is over the limit of 200.
    EXPECT_EQ(task.label.size(), 316);
    // The long name itself is fine; only the label is reported.
    EXPECT_EQ(task.problems(), QStringList{kLabel});
}

// Equality is the defaulted comparison, which takes in new fields by itself, but this list needs a
// new entry for each one to stay complete.
TEST(TaskDefinition, equalityCoversEveryField)
{
    const TaskDefinition base = validTask();
    EXPECT_EQ(base, validTask());
    // One change for each of the seven fields. The script keeps the text "echo hi", so only the
    // kind of action differs. The empty working folder must differ from an absent one, although
    // problems() accepts both.
    const std::function<void(TaskDefinition &)> changes[] = {
        [](TaskDefinition &t) { t.label += u'x'; },
        [](TaskDefinition &t) { t.name += u'x'; },
        [](TaskDefinition &t) { t.trigger = Trigger::daily(9, 31); },
        [](TaskDefinition &t) { t.action = TaskAction::script(QStringLiteral("echo hi")); },
        [](TaskDefinition &t) { t.workingDirectory = QString(); },
        [](TaskDefinition &t) { t.conditions.network = true; },
        [](TaskDefinition &t) { t.retry.delaySeconds += 1; },
    };
    for (const auto &change : changes) {
        // Copies the base each time, so that a difference can come only from the change being
        // tried.
        TaskDefinition other = base;
        change(other);
        EXPECT_NE(other, base);
    }
}

// The sentence must be readable both as Qt text and through the standard exception interface.
TEST(TaskError, carriesTheSentence)
{
    const TaskError error(QStringLiteral("It isn\u2019t loaded. Turn it on first."));
    EXPECT_EQ(error.description(), u"It isn\u2019t loaded. Turn it on first.");
    // what() gives UTF-8: the apostrophe U+2019 becomes the three bytes E2 80 99.
    EXPECT_STREQ(error.what(), "It isn\xE2\x80\x99t loaded. Turn it on first.");
    // Two errors are equal when their sentences are, even as separate objects.
    EXPECT_EQ(error, TaskError(QStringLiteral("It isn\u2019t loaded. Turn it on first.")));
    EXPECT_NE(error, TaskError(QString()));
    try {
        throw TaskError(QStringLiteral("x"));
    } catch (const std::exception &caught) {
        // Catching by reference to std::exception shows that general handlers receive the error
        // and still get its own sentence, with no copy that would cut it down to the base type.
        EXPECT_STREQ(caught.what(), "x");
    }
}
