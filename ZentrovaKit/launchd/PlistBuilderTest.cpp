/*
 * Checks both directions of the mapping between a task and its launchd plist, without touching
 * launchd itself. The first tests build a task, write it with `plist`, `data` or `wrapperOptions`
 * and compare keys, arguments and values exactly. The round-trip tests send the XML through
 * `LaunchJob::parse` and `PlistBuilder::task` and expect the same task, or its normalised form.
 * The remaining tests hand-build jobs with unusual arguments or start keys and pin down what the
 * reader makes of them. Most of them are tables of named cases, where `SCOPED_TRACE` puts the
 * case's name into a failure message.
 */
#include "launchd/PlistBuilder.h"

#include "launchd/Plist.h"

#include <gtest/gtest.h>

namespace {

// The last path component must be a name that `isWrapped` knows, or no job built from this path
// would read back as a task. The space in the folder name shows that the path travels as one
// argument and is never split by a shell.
const QString wrapperPath = QStringLiteral("/Users/me/Library/Application Support/Pellimore/bin/pellimore-run");

// Conditions, retries and working folder stay at their defaults, so a test sees only the options
// it sets itself. The curly quotes and the dash in the name make each XML round trip carry
// characters outside ASCII.
TaskDefinition makeTask(Trigger trigger)
{
    TaskDefinition task;
    task.label = QStringLiteral("local.pellimore.back-up");
    task.name = QStringLiteral("Back “Up” — Photos");
    task.trigger = std::move(trigger);
    task.action = TaskAction::command(QStringLiteral("rsync -a ~/Pictures /Volumes/Backup"));
    return task;
}

// Stands in for the agent's side of a task: wake, network and idle triggers leave no key in the
// plist, so the reader can learn of them only through such a rule. The label matches the one from
// `makeTask`.
EventRule rule(AgentEvent event, std::optional<qint64> idleMinutes = std::nullopt)
{
    EventRule made;
    made.label = QStringLiteral("local.pellimore.back-up");
    made.event = event;
    made.idleMinutes = idleMinutes;
    return made;
}

// Parses written XML back into a job. A parse error is recorded with `ADD_FAILURE`, because
// gtest's fatal assertions need a function returning void. The caller then goes on with an empty
// job, which has no arguments and so does not count as wrapped.
LaunchJob readBack(const QByteArray &xml)
{
    auto parsed = LaunchJob::parse(xml);
    if (const auto *error = std::get_if<LaunchJob::ParseError>(&parsed)) {
        ADD_FAILURE() << error->text().toStdString();
        return LaunchJob(QString(), std::nullopt, {});
    }
    return std::get<LaunchJob>(parsed);
}

// Puts `options` directly after the shell and the wrapper, where the reader starts looking for
// them. No start key is set, so the trigger of such a job reads as manual.
LaunchJob wrappedJob(const QStringList &options)
{
    return LaunchJob(QStringLiteral("local.job"), std::nullopt, QStringList{QStringLiteral("/bin/zsh"), wrapperPath} + options);
}

// Takes the minute before the hour, the reverse of `Trigger::daily`: `Trigger::daily(7, 5)`
// corresponds to `calendar(5, 7)`. Day, weekday and month follow, so `calendar(0, 12, 25, {}, 12)`
// is noon on 25 December. A field left out stays unset, which the reader treats differently from
// 0.
CalendarEntry calendar(std::optional<qint64> minute, std::optional<qint64> hour, std::optional<qint64> day = {},
                       std::optional<qint64> weekday = {}, std::optional<qint64> month = {})
{
    CalendarEntry entry;
    entry.minute = minute;
    entry.hour = hour;
    entry.day = day;
    entry.weekday = weekday;
    entry.month = month;
    return entry;
}

// Builds the expected value of a calendar key. The result is already a `PlistValue`, so it can be
// compared directly or nested in a `PlistArray` for weekly triggers.
PlistValue integers(std::initializer_list<std::pair<const char *, qint64>> fields)
{
    PlistDictionary dictionary;
    for (const auto &[key, value] : fields)
        dictionary.insert(QString::fromLatin1(key), PlistValue::integer(value));
    return PlistValue(dictionary);
}

} // namespace

// Pins the smallest complete plist: with no options set, "--" follows the task's name at once.
TEST(PlistBuilder, aDailyTaskWithoutOptions)
{
    const TaskDefinition task = makeTask(Trigger::daily(7, 5));
    const PlistDictionary plist = PlistBuilder::plist(task, wrapperPath);
    // Compares the ordered list of keys, so it covers their sequence as well as the absence of
    // "WorkingDirectory" and of a second start key.
    EXPECT_EQ(plist.keys(), (QStringList{QStringLiteral("Label"), QStringLiteral("ProgramArguments"),
                                         QStringLiteral("EnvironmentVariables"), QStringLiteral("StartCalendarInterval")}));
    EXPECT_EQ(*plist.value(QStringLiteral("Label")), PlistValue(task.label));
    PlistArray arguments;
    // The first shell runs the wrapper and the one after "--" runs the task's command. The whole
    // command text is a single argument after "-lc", so the inner shell does the expanding of "~"
    // and the splitting into words.
    for (const QString &argument : QStringList{QStringLiteral("/bin/zsh"), wrapperPath, QStringLiteral("--label"), task.label,
                                               QStringLiteral("--name"), task.name, QStringLiteral("--"),
                                               QStringLiteral("/bin/zsh"), QStringLiteral("-lc"),
                                               QStringLiteral("rsync -a ~/Pictures /Volumes/Backup")})
        arguments.append(PlistValue(argument));
    EXPECT_EQ(*plist.value(QStringLiteral("ProgramArguments")), PlistValue(arguments));
    PlistDictionary environment;
    environment.insert(QStringLiteral("PATH"), PlistValue(QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin")));
    environment.insert(QStringLiteral("LANG"), PlistValue(QStringLiteral("en_US.UTF-8")));
    EXPECT_EQ(*plist.value(QStringLiteral("EnvironmentVariables")), PlistValue(environment));
    // A daily trigger is written as a lone dictionary, whereas a weekly one is an array with a
    // dictionary for each weekday.
    EXPECT_EQ(*plist.value(QStringLiteral("StartCalendarInterval")), integers({{"Minute", 5}, {"Hour", 7}}));

    // The XML reads back as the same job.
    const QByteArray xml = PlistBuilder::data(task, wrapperPath);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(xml.contains("<plist version=\"1.0\">"));
    const LaunchJob job = readBack(xml);
    EXPECT_EQ(job.label, task.label);
    // Only the count is compared here, since the values were checked on the plist above. A count
    // of 10 shows that no argument was lost or split in the XML.
    EXPECT_EQ(job.arguments.size(), arguments.size());
    EXPECT_EQ(job.environment, PlistBuilder::defaultEnvironment());
    // The lone dictionary reads back as a list with one entry, the same form in which an array of
    // entries arrives.
    EXPECT_EQ(job.calendar, QList<CalendarEntry>{calendar(5, 7)});
}

TEST(PlistBuilder, optionsInTheirOrder)
{
    TaskDefinition task = makeTask(Trigger::manual());
    EXPECT_TRUE(PlistBuilder::wrapperOptions(task).isEmpty());
    // A count of 0 suppresses the delay as well. The 300 seconds are therefore not stored in the
    // plist, and a reader would come back with its default of 60.
    task.retry = {0, 300};
    EXPECT_TRUE(PlistBuilder::wrapperOptions(task).isEmpty());
    task.retry = {-3, 300};
    EXPECT_TRUE(PlistBuilder::wrapperOptions(task).isEmpty());
    task.retry = {2, 300};
    task.conditions.acPower = true;
    task.conditions.network = true;
    task.conditions.idleMinutes = 15;
    // A window across midnight keeps its start and end as given, without swapping them. Both times
    // are padded to four digits, which is how 6:30 becomes "0630".
    task.conditions.window = HourWindow(22, 0, 6, 30);
    EXPECT_EQ(PlistBuilder::wrapperOptions(task),
              (QStringList{QStringLiteral("--require-ac"), QStringLiteral("--require-network"), QStringLiteral("--require-idle"),
                           QStringLiteral("15"), QStringLiteral("--between"), QStringLiteral("2200-0630"), QStringLiteral("--retries"),
                           QStringLiteral("2"), QStringLiteral("--retry-delay"), QStringLiteral("300")}));
    task.conditions = {};
    // An idle limit is written whenever it is set, even when negative, unlike a retry count, which
    // must be above 0. Resetting the conditions did not touch `retry`, so its options still appear
    // in the expected list.
    task.conditions.idleMinutes = -5;
    EXPECT_EQ(PlistBuilder::wrapperOptions(task), (QStringList{QStringLiteral("--require-idle"), QStringLiteral("-5"),
                                                               QStringLiteral("--retries"), QStringLiteral("2"),
                                                               QStringLiteral("--retry-delay"), QStringLiteral("300")}));

    // "--once" comes before the options, which come before "--".
    task = makeTask(Trigger::once(12, 24, 18, 0));
    task.conditions.acPower = true;
    const PlistDictionary plist = PlistBuilder::plist(task, wrapperPath);
    const PlistArray &arguments = *plist.value(QStringLiteral("ProgramArguments"))->asArray();
    // The indices count from the shell: 0 shell, 1 wrapper, 2 and 3 the label option with its
    // value, 4 and 5 the name option with its value. A new fixed argument before "--once" would
    // shift all three checks.
    EXPECT_EQ(arguments[6], PlistValue(QStringLiteral("--once")));
    EXPECT_EQ(arguments[7], PlistValue(QStringLiteral("--require-ac")));
    EXPECT_EQ(arguments[8], PlistValue(QStringLiteral("--")));
}

// Covers each kind of trigger and the limits of the interval. The largest 64-bit number divided by
// 60 and multiplied again gives 9223372036854775800, the last whole minute that fits, 7 below the
// maximum.
TEST(PlistBuilder, theStartKeyOfEachTrigger)
{
    const struct {
        const char *name;
        Trigger trigger;
        // Null for the agent's and manual triggers, which must add no key at all.
        const char *key;
        std::optional<PlistValue> value;
    } cases[] = {
        {"weekly, duplicates once, ascending", Trigger::weekly({3, 1, 3}, 9, 0), "StartCalendarInterval",
         PlistValue(PlistArray{integers({{"Minute", 0}, {"Hour", 9}, {"Weekday", 1}}),
                               integers({{"Minute", 0}, {"Hour", 9}, {"Weekday", 3}})})},
        {"weekly without days", Trigger::weekly({}, 9, 0), "StartCalendarInterval", PlistValue(PlistArray{})},
        {"monthly", Trigger::monthly(15, 8, 30), "StartCalendarInterval", integers({{"Minute", 30}, {"Hour", 8}, {"Day", 15}})},
        {"once", Trigger::once(12, 24, 18, 0), "StartCalendarInterval",
         integers({{"Minute", 0}, {"Hour", 18}, {"Day", 24}, {"Month", 12}})},
        {"every 15 minutes", Trigger::everyMinutes(15), "StartInterval", PlistValue::integer(900)},
        {"every minute", Trigger::everyMinutes(1), "StartInterval", PlistValue::integer(60)},
        {"every 0 minutes", Trigger::everyMinutes(0), "StartInterval", PlistValue::integer(60)},
        {"every -5 minutes", Trigger::everyMinutes(-5), "StartInterval", PlistValue::integer(60)},
        {"minutes beyond 64 bits of seconds", Trigger::everyMinutes(std::numeric_limits<qint64>::max()), "StartInterval",
         PlistValue::integer(std::numeric_limits<qint64>::max() / 60 * 60)},
        {"folder", Trigger::folderChanges(QStringLiteral("/Users/me/Downloads")), "WatchPaths",
         PlistValue(PlistArray{PlistValue(QStringLiteral("/Users/me/Downloads"))})},
        {"at login", Trigger::atLogin(), "RunAtLoad", PlistValue::boolean(true)},
        {"when idle", Trigger::whenIdle(20), nullptr, std::nullopt},
        {"on wake", Trigger::onWake(), nullptr, std::nullopt},
        {"on network change", Trigger::onNetworkChange(), nullptr, std::nullopt},
        {"manual", Trigger::manual(), nullptr, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PlistDictionary plist = PlistBuilder::plist(makeTask(c.trigger), wrapperPath);
        QStringList keys{QStringLiteral("Label"), QStringLiteral("ProgramArguments"), QStringLiteral("EnvironmentVariables")};
        // The start key is expected last. Because the whole list is compared below, a trigger that
        // wrote a second start key would fail too.
        if (c.key)
            keys.append(QString::fromLatin1(c.key));
        EXPECT_EQ(plist.keys(), keys);
        if (c.key && c.value) {
            EXPECT_EQ(*plist.value(QString::fromLatin1(c.key)), *c.value);
        }
    }
}

TEST(PlistBuilder, workingDirectoryOnlyWhenNotEmpty)
{
    TaskDefinition task = makeTask(Trigger::manual());
    // Set but empty is a different state from unset, and both must leave the key out.
    task.workingDirectory = QString();
    EXPECT_FALSE(PlistBuilder::plist(task, wrapperPath).contains(QStringLiteral("WorkingDirectory")));
    task.workingDirectory = QStringLiteral("/Users/me/Projects");
    EXPECT_EQ(*PlistBuilder::plist(task, wrapperPath).value(QStringLiteral("WorkingDirectory")),
              PlistValue(QStringLiteral("/Users/me/Projects")));
}

// Writes and reads each trigger with each kind of action and expects an equal task. Values at the
// edges are included, such as midnight, day 31 and 29 February, so an hour or minute of 0 must
// count as present and days must not be checked against a month.
TEST(PlistBuilder, everyTriggerRoundTrips)
{
    const struct {
        const char *name;
        Trigger trigger;
        // Needed for the wake, network and idle triggers, which the plist cannot express. For the
        // idle trigger even the 25 minutes come from here.
        std::optional<EventRule> rule;
    } cases[] = {
        {"daily", Trigger::daily(7, 5), std::nullopt},
        {"weekly", Trigger::weekly({0, 2, 6}, 21, 45), std::nullopt},
        {"monthly", Trigger::monthly(31, 0, 0), std::nullopt},
        {"once", Trigger::once(2, 29, 23, 59), std::nullopt},
        {"every minutes", Trigger::everyMinutes(90), std::nullopt},
        {"at login", Trigger::atLogin(), std::nullopt},
        {"folder changes", Trigger::folderChanges(QStringLiteral("/Users/me/Drop Box")), std::nullopt},
        {"on wake", Trigger::onWake(), rule(AgentEvent::Wake)},
        {"on network change", Trigger::onNetworkChange(), rule(AgentEvent::Network)},
        {"when idle", Trigger::whenIdle(25), rule(AgentEvent::Idle, 25)},
        {"manual", Trigger::manual(), std::nullopt},
    };
    // The script's own arguments contain "--", an option-like "-v" and an empty string. The reader
    // must stop at the first "--" and hand over everything after it unchanged, empty elements
    // included.
    const TaskAction actions[] = {
        TaskAction::openApp(QStringLiteral("/Applications/Safari.app")),
        TaskAction::openFile(QStringLiteral("/Users/me/report.pdf")),
        TaskAction::script(QStringLiteral("/Users/me/bin/tidy"), {QStringLiteral("--"), QStringLiteral("-v"), QString()}),
        TaskAction::command(QStringLiteral("echo \"$HOME\" | wc -c")),
        TaskAction::shortcut(QStringLiteral("Morning")),
    };
    // Runs on across both loops, from 0 to 54 for 11 triggers with 5 actions. Each trigger thus
    // gets five consecutive numbers, enough to meet every remainder used below at least once.
    // Variant 7, for example, is the weekly trigger with the script action and gets a window,
    // retries and a working folder.
    int variant = 0;
    for (const auto &c : cases) {
        for (const TaskAction &action : actions) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(variant);
            TaskDefinition task = makeTask(c.trigger);
            task.action = action;
            // Vary the conditions and retries along the way, so each shape meets every trigger.
            task.conditions.acPower = variant % 2 == 0;
            task.conditions.network = variant % 3 == 0;
            if (variant % 4 == 1)
                task.conditions.idleMinutes = 1440;
            // With five actions, `variant % 5` is also the action's index, so the window comes
            // with the script action each time. Adding or removing an action changes this pairing.
            if (variant % 5 == 2)
                task.conditions.window = HourWindow(9, 0, 17, 15);
            if (variant % 3 == 1)
                task.retry = {10, 86400};
            if (variant % 2 == 1)
                task.workingDirectory = QStringLiteral("/Users/me/Work Folder");
            // The trace above has already turned the old number into text, so a failure message
            // still names the variant that was used.
            ++variant;

            const LaunchJob job = readBack(PlistBuilder::data(task, wrapperPath));
            EXPECT_TRUE(PlistBuilder::isWrapped(job));
            // Compares the optional with the task directly: an empty result counts as unequal and
            // is reported without being dereferenced.
            EXPECT_EQ(PlistBuilder::task(job, c.rule), task);
        }
    }
}

// Covers the tasks that do not come back as they were written. For example, -4 minutes is stored
// as the minimum of 60 seconds and returns as 1 minute, and an agent trigger read without its rule
// becomes manual.
TEST(PlistBuilder, readBackNormalisesWhatTheWriterNormalised)
{
    const struct {
        const char *name;
        Trigger written;
        Trigger read;
    } cases[] = {
        {"weekdays deduplicated and ascending", Trigger::weekly({5, 1, 5, 3}, 8, 0), Trigger::weekly({1, 3, 5}, 8, 0)},
        {"weekday 7 is Sunday", Trigger::weekly({7, 1}, 8, 0), Trigger::weekly({0, 1}, 8, 0)},
        {"every 0 minutes", Trigger::everyMinutes(0), Trigger::everyMinutes(1)},
        {"every -4 minutes", Trigger::everyMinutes(-4), Trigger::everyMinutes(1)},
        {"idle without a rule", Trigger::whenIdle(5), Trigger::manual()},
        {"wake without a rule", Trigger::onWake(), Trigger::manual()},
        {"network without a rule", Trigger::onNetworkChange(), Trigger::manual()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const LaunchJob job = readBack(PlistBuilder::data(makeTask(c.written), wrapperPath));
        const std::optional<TaskDefinition> task = PlistBuilder::task(job, std::nullopt);
        // Must be fatal, because the next line dereferences the optional. It ends the whole test,
        // so the cases after a failing one do not run.
        ASSERT_TRUE(task);
        EXPECT_EQ(task->trigger, c.read);
    }
}

// The slash directly before the name decides the close cases: "/pellimore-run" counts, while
// "/x/my-pellimore-run" and the bare name do not. The comparison is case-sensitive, and the shell
// in front may be any.
TEST(PlistBuilder, isWrappedLooksAtTheSecondArgumentOnly)
{
    const auto job = [](QStringList arguments, std::optional<QString> program = std::nullopt) {
        return LaunchJob(QStringLiteral("local.job"), std::move(program), std::move(arguments));
    };
    const struct {
        const char *name;
        LaunchJob job;
        bool wrapped;
    } cases[] = {
        {"current name", job({QStringLiteral("/bin/zsh"), QStringLiteral("/x/pellimore-run")}), true},
        {"former name", job({QStringLiteral("/bin/zsh"), QStringLiteral("/Users/me/bin/zentrova-run"), QStringLiteral("--")}), true},
        {"any shell", job({QStringLiteral("/bin/sh"), QStringLiteral("/x/pellimore-run")}), true},
        {"bare name", job({QStringLiteral("/bin/zsh"), QStringLiteral("pellimore-run")}), false},
        {"root-level name", job({QStringLiteral("/bin/zsh"), QStringLiteral("/pellimore-run")}), true},
        {"one argument", job({QStringLiteral("/x/pellimore-run")}), false},
        {"wrapper first", job({QStringLiteral("/x/pellimore-run"), QStringLiteral("--label")}), false},
        {"a longer name", job({QStringLiteral("/bin/zsh"), QStringLiteral("/x/my-pellimore-run")}), false},
        {"a suffix after the name", job({QStringLiteral("/bin/zsh"), QStringLiteral("/x/pellimore-run.old")}), false},
        {"upper case", job({QStringLiteral("/bin/zsh"), QStringLiteral("/x/Pellimore-run")}), false},
        {"program only", job({}, QStringLiteral("/x/pellimore-run")), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlistBuilder::isWrapped(c.job), c.wrapped);
        // `task` must give a result exactly when `isWrapped` is true, so callers may use either
        // one as the test for a wrapped job.
        EXPECT_EQ(PlistBuilder::task(c.job, std::nullopt).has_value(), c.wrapped);
    }
}

// Feeds the reader incomplete, repeated and malformed options. Whatever they contain, a wrapped
// job must yield a task.
TEST(PlistBuilder, readingOptionsNeverFails)
{
    const QString dashes = QStringLiteral("--");
    const struct {
        const char *name;
        // Appended after the shell and the wrapper. The first element that is no known option
        // starts the command and stays part of it: with "-v" in that place, even the "--" behind
        // it is kept as an argument.
        QStringList options;
        // The job's label when no usable name option is given.
        QString taskName;
        // The initialisers run in the order AC power, network, idle minutes, window.
        // `HourWindow(570, 1035)` counts minutes since midnight: 9 × 60 + 30 = 570 and 17 × 60 +
        // 15 = 1035. An idle value one above the 64-bit maximum gives no limit instead of being
        // cut down to the maximum.
        TaskConditions conditions;
        // Count, then delay in seconds. A later unreadable value replaces an earlier good one with
        // the default: "--retries 3 --retries x" ends at 0, not 3. Signs are accepted, so "+4" is
        // 4 and "-30" stays negative.
        RetryPolicy retry;
        QStringList command;
    } cases[] = {
        {"nothing after the wrapper", {}, QStringLiteral("local.job"), {}, {0, 60}, {}},
        {"a label option is skipped with its value",
         {QStringLiteral("--label"), QStringLiteral("other"), dashes, QStringLiteral("/bin/ls")}, QStringLiteral("local.job"), {},
         {0, 60}, {QStringLiteral("/bin/ls")}},
        {"--name last keeps the label", {QStringLiteral("--name")}, QStringLiteral("local.job"), {}, {0, 60}, {}},
        {"later options win",
         {QStringLiteral("--name"), QStringLiteral("A"), QStringLiteral("--name"), QStringLiteral("B"), QStringLiteral("--retries"),
          QStringLiteral("3"), QStringLiteral("--retries"), QStringLiteral("x")},
         QStringLiteral("B"), {}, {0, 60}, {}},
        {"--retry-delay not a number", {QStringLiteral("--retries"), QStringLiteral("2"), QStringLiteral("--retry-delay"), QStringLiteral("soon")},
         QStringLiteral("local.job"), {}, {2, 60}, {}},
        {"--retries last", {QStringLiteral("--retries")}, QStringLiteral("local.job"), {}, {0, 60}, {}},
        {"signed numbers", {QStringLiteral("--retries"), QStringLiteral("+4"), QStringLiteral("--retry-delay"), QStringLiteral("-30")},
         QStringLiteral("local.job"), {}, {4, -30}, {}},
        {"numbers are not range-checked", {QStringLiteral("--require-idle"), QStringLiteral("99999")}, QStringLiteral("local.job"),
         {false, false, 99999, std::nullopt}, {0, 60}, {}},
        {"idle beyond 64 bits", {QStringLiteral("--require-idle"), QStringLiteral("9223372036854775808")}, QStringLiteral("local.job"),
         {}, {0, 60}, {}},
        {"idle with blanks", {QStringLiteral("--require-idle"), QStringLiteral(" 5")}, QStringLiteral("local.job"), {}, {0, 60}, {}},
        {"idle as the last argument", {QStringLiteral("--require-idle")}, QStringLiteral("local.job"), {}, {0, 60}, {}},
        {"a bad window", {QStringLiteral("--between"), QStringLiteral("2500-0100")}, QStringLiteral("local.job"), {}, {0, 60}, {}},
        {"a good window", {QStringLiteral("--between"), QStringLiteral("0930-1715")}, QStringLiteral("local.job"),
         {false, false, std::nullopt, HourWindow(570, 1035)}, {0, 60}, {}},
        {"an unknown element starts the command",
         {QStringLiteral("--require-ac"), QStringLiteral("-v"), dashes, QStringLiteral("/bin/ls")}, QStringLiteral("local.job"),
         {true, false, std::nullopt, std::nullopt}, {0, 60}, {QStringLiteral("-v"), dashes, QStringLiteral("/bin/ls")}},
        {"nothing after --", {QStringLiteral("--require-network"), dashes}, QStringLiteral("local.job"),
         {false, true, std::nullopt, std::nullopt}, {0, 60}, {}},
        {"options after -- belong to the command", {dashes, QStringLiteral("/bin/echo"), QStringLiteral("--once")},
         QStringLiteral("local.job"), {}, {0, 60}, {QStringLiteral("/bin/echo"), QStringLiteral("--once")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TaskDefinition> task = PlistBuilder::task(wrappedJob(c.options), std::nullopt);
        ASSERT_TRUE(task);
        EXPECT_EQ(task->label, u"local.job");
        EXPECT_EQ(task->name, c.taskName);
        EXPECT_EQ(task->conditions, c.conditions);
        EXPECT_EQ(task->retry, c.retry);
        // Goes through `fromArguments` on both sides, so this checks which elements belong to the
        // command and not how they are turned into an action.
        EXPECT_EQ(task->action, TaskAction::fromArguments(c.command));
        EXPECT_EQ(task->trigger, Trigger::manual());
        EXPECT_EQ(task->workingDirectory, std::nullopt);
    }
    // "--once" outside a calendar changes nothing else.
    EXPECT_EQ(PlistBuilder::task(wrappedJob({QStringLiteral("--once")}), std::nullopt)->trigger, Trigger::manual());
}

// Checks the order of preference among start keys and how calendar entries are classified.
TEST(PlistBuilder, triggerFromLaunchdKeys)
{
    // Leaves the arguments empty, since `trigger` looks at the start keys, `once` and the rule and
    // does not ask whether the job is wrapped.
    const auto job = [](QList<CalendarEntry> entries) {
        LaunchJob made(QStringLiteral("local.job"), std::nullopt, {});
        made.calendar = std::move(entries);
        return made;
    };
    // An entry without an hour is passed over, and the interval behind it decides: 90 seconds are
    // 1 whole minute.
    LaunchJob minuteOnly = job({calendar(5, std::nullopt)});
    minuteOnly.startInterval = 90;
    LaunchJob loginAndInterval = job({});
    loginAndInterval.runAtLoad = true;
    loginAndInterval.startInterval = 3600;
    LaunchJob loginAndCalendar = job({calendar(0, 6)});
    loginAndCalendar.runAtLoad = true;
    LaunchJob shortInterval = job({});
    // 59 / 60 is 0 in whole minutes and is raised to the minimum of 1. The -120 seconds below end
    // at 1 in the same way.
    shortInterval.startInterval = 59;
    LaunchJob negativeInterval = job({});
    negativeInterval.startInterval = -120;
    LaunchJob longInterval = job({});
    // Rounded down: 179 / 60 gives 2 minutes, although 3 would be closer.
    longInterval.startInterval = 179;
    LaunchJob login = job({});
    login.runAtLoad = true;
    LaunchJob watching = job({});
    watching.watchPaths = {QStringLiteral("/a"), QStringLiteral("/b")};
    // Present to show that queue directories do not affect the result. Of the two watched paths,
    // the first one wins.
    watching.queueDirectories = {QStringLiteral("/q")};

    // Weekdays behave like a remainder of 7: 7 becomes 0 and 8 becomes 1, which then merges with
    // an existing 1, while -1 keeps its sign. Entries at 9:00 and 9:30 on different weekdays do
    // not fit one weekly trigger, so the first entry's time is read as daily.
    const struct {
        const char *name;
        LaunchJob job;
        bool once;
        std::optional<EventRule> rule;
        Trigger expected;
    } cases[] = {
        {"weekdays 1 and 8 are Monday once", job({calendar(0, 9, {}, 1), calendar(0, 9, {}, 8)}), false, std::nullopt,
         Trigger::weekly({1}, 9, 0)},
        {"weekday 7 reads as 0", job({calendar(0, 9, {}, 7)}), false, std::nullopt, Trigger::weekly({0}, 9, 0)},
        {"a negative weekday keeps its sign", job({calendar(0, 9, {}, -1), calendar(0, 9, {}, 3)}), false, std::nullopt,
         Trigger::weekly({-1, 3}, 9, 0)},
        {"weekly ignores months", job({calendar(0, 9, {}, 2, 5)}), false, std::nullopt, Trigger::weekly({2}, 9, 0)},
        {"two hours read as daily", job({calendar(0, 9), calendar(0, 17)}), false, std::nullopt, Trigger::daily(9, 0)},
        {"weekdays at two times read as daily", job({calendar(0, 9, {}, 1), calendar(30, 9, {}, 2)}), false, std::nullopt,
         Trigger::daily(9, 0)},
        {"a day and a weekday read as monthly", job({calendar(15, 10, 3, 2)}), false, std::nullopt, Trigger::monthly(3, 10, 15)},
        {"month and day without --once", job({calendar(0, 12, 25, {}, 12)}), false, std::nullopt, Trigger::monthly(25, 12, 0)},
        {"month and day with --once", job({calendar(0, 12, 25, {}, 12)}), true, std::nullopt, Trigger::once(12, 25, 12, 0)},
        {"--once without a month", job({calendar(0, 12, 25)}), true, std::nullopt, Trigger::monthly(25, 12, 0)},
        {"a minute alone is no calendar trigger", minuteOnly, false, std::nullopt, Trigger::everyMinutes(1)},
        {"interval before RunAtLoad", loginAndInterval, false, std::nullopt, Trigger::everyMinutes(60)},
        {"calendar before RunAtLoad", loginAndCalendar, false, std::nullopt, Trigger::daily(6, 0)},
        {"59 seconds", shortInterval, false, std::nullopt, Trigger::everyMinutes(1)},
        {"a negative interval", negativeInterval, false, std::nullopt, Trigger::everyMinutes(1)},
        {"179 seconds", longInterval, false, std::nullopt, Trigger::everyMinutes(2)},
        {"RunAtLoad before a rule", login, false, rule(AgentEvent::Wake), Trigger::atLogin()},
        {"the first watched path", watching, false, std::nullopt, Trigger::folderChanges(QStringLiteral("/a"))},
        {"an idle rule without minutes", job({}), false, rule(AgentEvent::Idle), Trigger::whenIdle(10)},
        {"an idle rule with minutes", job({}), false, rule(AgentEvent::Idle, 3), Trigger::whenIdle(3)},
        {"a rule for another label still counts", job({}), false,
         [] {
             // The label is changed to show that `trigger` does not compare it with the job's.
             // Picking the rule that belongs to the job is up to the caller.
             EventRule other = rule(AgentEvent::Network);
             other.label = QStringLiteral("someone.else");
             return std::optional<EventRule>(other);
         }(),
         Trigger::onNetworkChange()},
        {"nothing", job({}), false, std::nullopt, Trigger::manual()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlistBuilder::trigger(c.job, c.once, c.rule), c.expected);
    }
}

// The shortest job that still counts as wrapped: shell and wrapper, with nothing after them.
TEST(PlistBuilder, aWrappedJobWithTwoArgumentsReadsAsAnEmptyTask)
{
    LaunchJob job = wrappedJob({});
    // The reader keeps a set but empty folder, while the writer leaves one out. Reading such a job
    // and writing it again therefore drops the key.
    job.workingDirectory = QString();
    const std::optional<TaskDefinition> task = PlistBuilder::task(job, std::nullopt);
    ASSERT_TRUE(task);
    // Conditions and retries are left untouched here, so the comparison also requires that the
    // reader's fallbacks equal the defaults of a new `TaskDefinition`.
    TaskDefinition expected;
    expected.label = QStringLiteral("local.job");
    expected.name = QStringLiteral("local.job");
    expected.trigger = Trigger::manual();
    expected.action = TaskAction::fromArguments({});
    expected.workingDirectory = QString(); // kept as read
    EXPECT_EQ(*task, expected);
}
