/*
 * Checks the conversions between the editor's plain values and a task, with no window or widget
 * involved. The argument tests go through text alone: split a line into words, or join words and
 * split them again. The others start from the defaults at a fixed moment and zone, then set or
 * load values and compare the fields, the built task or both. Loading comes on top of the defaults
 * because a task fills just the fields of its own trigger and action, so what it leaves alone must
 * still hold the default.
 */
#include "Zentrova/editor/TaskEditorFields.h"

#include "launchd/PlistBuilder.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/TestClock.h"

#include <gmock/gmock.h>

#include <functional>

using namespace Qt::StringLiterals;
using Kind = Trigger::Kind;

using namespace TestClock;

namespace {


// A daily command task that tests alter one part at a time, so a failed comparison points at the
// part that was changed.
TaskDefinition sample()
{
    TaskDefinition task;
    task.label = u"local.pellimore.sample"_s;
    task.name = u"Sample"_s;
    task.trigger = Trigger::daily(7, 5);
    task.action = TaskAction::command(u"say hi"_s);
    // A delay of exactly 60 seconds is one whole minute, so loading it and building it again gives
    // 60 back. A value such as 90 would return as 120 and spoil the comparisons of unchanged
    // tasks.
    task.retry = {0, 60};
    return task;
}

} // namespace

// Pins the splitting rules row by row: the space alone separates words, either kind of quote
// groups, and a backslash is an ordinary character.
TEST(TaskEditorFields, splitArgumentsReadsWordsAndQuotes)
{
    struct Case {
        const char *text;
        QStringList words;
    };
    // In the last row the typed text is `\"no escape\"`. The first backslash starts the word, the
    // quote after it opens, the second backslash lies inside the quotes and the final quote closes
    // them, which leaves `\no escape\` as one word. In `'' "" x` both quoted pairs count as words
    // although they hold nothing.
    const Case cases[] = {
        {"", {}},
        {"    ", {}},
        {"one \"two three\"", {u"one"_s, u"two three"_s}},
        {"a   b ", {u"a"_s, u"b"_s}},
        {"'say \"hi\"'", {u"say \"hi\""_s}},
        {"\"it's\"", {u"it's"_s}},
        {"\"\"", {QString()}},
        {"'' \"\" x", {QString(), QString(), u"x"_s}},
        {"pre\"fix suf\"fix", {u"prefix suffix"_s}},
        {"\"left open  ", {u"left open  "_s}},
        {"tab\there\nline", {u"tab\there\nline"_s}},
        {"\\\"no escape\\\"", {u"\\no escape\\"_s}},
    };
    for (const Case &c : cases) {
        // Shows the input text with a failure, since the loop would otherwise not tell which row
        // went wrong.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TaskEditorFields::splitArguments(QString::fromUtf8(c.text)), c.words);
    }
}

// Joining is tested through splitting, so the quoting style may vary as long as the list comes
// back equal. The one exact text is checked after the loop.
TEST(TaskEditorFields, joinedArgumentsSplitBackUnchanged)
{
    // The hard entries are the ones that a plain join would lose: empty words, words made of a
    // single quote mark, a lone space, and a word holding both kinds of quote, which no single
    // pair of quotes can enclose. Tab and newline do not separate words, so they must come through
    // inside theirs.
    const QList<QStringList> lists = {
        {},
        {u"a"_s, u"b c"_s},
        {QString()},
        {QString(), QString()},
        {u"he said \"hi\""_s},
        {u"it's mine"_s},
        {u"both \" and '"_s, u"x"_s},
        {u"\"\"''"_s},
        {u"\""_s, u"'"_s},
        {u" "_s, u"tab\tand\nline"_s},
        {u"--name=Ünïcödé 😀"_s},
    };
    for (const QStringList &arguments : lists) {
        const QString text = TaskEditorFields::joinArguments(arguments);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(TaskEditorFields::splitArguments(text), arguments);
    }
    // Plain words stay as they are; a word with spaces goes between double quotes.
    EXPECT_EQ(TaskEditorFields::joinArguments({u"a"_s, u"b c"_s}), u"a \"b c\""_s);
}

// Fixes what a new editor shows before anything is loaded. The once date is an hour after `kNow`
// and comes out as 10:00, so `kNow` is 9:00 on 6 May 2024; tests below rely on that day for times
// of today.
TEST(TaskEditorFields, defaultsAreANewDailyScriptTask)
{
    const TaskEditorFields fields = TaskEditorFields::defaults(kNow, kUtc);
    EXPECT_EQ(fields.trigger, Kind::Daily);
    EXPECT_EQ(fields.time, at(2024, 5, 6, 9, 0));
    EXPECT_EQ(fields.weekdays, (std::set<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(fields.onceDate, at(2024, 5, 6, 10, 0));
    EXPECT_EQ(fields.hoursFrom, at(2024, 5, 6, 9, 0));
    EXPECT_EQ(fields.hoursUntil, at(2024, 5, 6, 17, 0));
    EXPECT_FALSE(fields.needHours);
    EXPECT_EQ(fields.action, TaskAction::Kind::Script);
    EXPECT_EQ(fields.minutes, 30);
    EXPECT_EQ(fields.idleMinutes, 10);
    EXPECT_EQ(fields.conditionIdle, 10);
    EXPECT_EQ(fields.retryMinutes, 5);
}

// Fills in fields of several kinds at once and checks that the task takes those of the chosen
// trigger and action and no others.
TEST(TaskEditorFields, makeTaskTakesTheChosenKindsFields)
{
    TaskEditorFields fields = TaskEditorFields::defaults(kNow, kUtc);
    fields.name = u" \tBack up \t"_s;
    fields.label = u" local.pellimore.typed "_s;
    fields.trigger = Kind::Weekly;
    fields.weekdays = {5, 1, 3};
    // The date lies in another year on purpose: a weekly trigger takes just 22:45 from it.
    fields.time = at(2023, 1, 2, 22, 45);
    fields.action = TaskAction::Kind::Script;
    fields.path = u" /bin/echo"_s;
    fields.arguments = u"one \"two three\""_s;
    fields.command = u"left alone"_s;
    // Nothing but spaces and a tab, so trimming empties it and the task has no working folder,
    // rather than one with a blank path.
    fields.workingDirectory = u" \t "_s;
    fields.needHours = true;
    fields.hoursFrom = at(2024, 5, 6, 22, 0);
    fields.hoursUntil = at(2024, 5, 6, 6, 0);
    fields.needIdle = false;
    // Has a value while its toggle is off, so the built conditions must carry no idle minutes.
    fields.conditionIdle = 33;
    fields.retries = 2;
    fields.retryMinutes = 3;

    const TaskDefinition task = fields.makeTask(kUtc);
    EXPECT_EQ(task.name, u"Back up"_s);
    EXPECT_EQ(task.label, u" local.pellimore.typed "_s);
    // The days were given as 5, 1, 3; the set keeps them sorted, so the order of picking does not
    // matter.
    EXPECT_EQ(task.trigger, Trigger::weekly({1, 3, 5}, 22, 45));
    // The path keeps its leading space, as the label does above. Of the texts set here, the name
    // and the working folder are the ones that get trimmed.
    EXPECT_EQ(task.action, TaskAction::script(u" /bin/echo"_s, {u"one"_s, u"two three"_s}));
    EXPECT_EQ(task.workingDirectory, std::nullopt);
    // The window is held in minutes since midnight: 22 × 60 = 1320 and 6 × 60 = 360. A start later
    // than the end is kept as it is and means a window that runs past midnight.
    EXPECT_EQ(task.conditions.window, HourWindow(1320, 360));
    EXPECT_EQ(task.conditions.idleMinutes, std::nullopt);
    // Three minutes in the field become 3 × 60 = 180 seconds in the task.
    EXPECT_EQ(task.retry, (RetryPolicy{2, 180}));

    // The time of day is read in the user's zone, whatever zone the date was made in.
    const QTimeZone berlin("Europe/Berlin");
    fields.trigger = Kind::Daily;
    // Berlin is two hours ahead of UTC in May, so 7:30 UTC must be built as 9:30.
    fields.time = at(2024, 5, 6, 7, 30, kUtc);
    EXPECT_EQ(fields.makeTask(berlin).trigger, Trigger::daily(9, 30));
    fields.trigger = Kind::Once;
    // Berlin is one hour ahead in winter, so 23:30 UTC on 31 December is already 0:30 on 1 January
    // there. Converting to the zone can therefore change the day and the month as well as the
    // hour.
    fields.onceDate = at(2025, 12, 31, 23, 30, kUtc);
    EXPECT_EQ(fields.makeTask(berlin).trigger, Trigger::once(1, 1, 0, 30));
}

TEST(TaskEditorFields, nameAndWorkingFolderAreTrimmedAsTheTasksCheckTrimsThem)
{
    // Every Unicode space counts, as in the task's own check: a working folder of no-break and
    // ideographic spaces is no folder, not a relative path that blocks the save.
    TaskEditorFields fields = TaskEditorFields::defaults(kNow, kUtc);
    fields.name = u"\u00A0Back up\u3000"_s;
    fields.label = u"local.pellimore.back-up"_s;
    fields.action = TaskAction::Kind::Command;
    fields.command = u"true"_s;
    fields.workingDirectory = u"\u00A0\t\u3000"_s;

    const TaskDefinition task = fields.makeTask(kUtc);
    EXPECT_EQ(task.name, u"Back up"_s);
    EXPECT_EQ(task.workingDirectory, std::nullopt);
    // The label, command and trigger are all valid here, so a working folder left as blanks would
    // be the cause of a problem reported by this check.
    EXPECT_THAT(task.problems(), testing::IsEmpty());
}

// Loads a task that uses a monthly trigger, a script and each condition, then checks both what was
// filled and what kept its default. A second load covers a new task without conditions.
TEST(TaskEditorFields, loadFillsTheFieldsOfTheTasksKinds)
{
    TaskDefinition task = sample();
    task.trigger = Trigger::monthly(31, 18, 15);
    task.action = TaskAction::script(u"/bin/echo"_s, {u"a"_s, u"b c"_s});
    task.workingDirectory = u"/tmp"_s;
    task.conditions = {true, true, 15, HourWindow(1320, 360)};
    // 90 seconds is one and a half minutes, which the field shows as 2 because the delay is
    // rounded up.
    task.retry = {3, 90};

    TaskEditorFields fields = TaskEditorFields::defaults(kNow, kUtc);
    fields.load(task, /*isEdit=*/true, kNow, kUtc);
    EXPECT_TRUE(fields.labelEdited);
    EXPECT_EQ(fields.trigger, Kind::Monthly);
    EXPECT_EQ(fields.monthDay, 31);
    // The task holds just 18:15; the date part comes from the day of `kNow`.
    EXPECT_EQ(fields.time, at(2024, 5, 6, 18, 15));
    EXPECT_EQ(fields.arguments, u"a \"b c\""_s);
    EXPECT_EQ(fields.workingDirectory, u"/tmp"_s);
    EXPECT_TRUE(fields.needAC && fields.needNetwork && fields.needIdle && fields.needHours);
    EXPECT_EQ(fields.conditionIdle, 15);
    EXPECT_EQ(fields.hoursFrom, at(2024, 5, 6, 22, 0));
    EXPECT_EQ(fields.hoursUntil, at(2024, 5, 6, 6, 0));
    EXPECT_EQ(fields.retries, 3);
    EXPECT_EQ(fields.retryMinutes, 2);
    // What the task's kinds leave alone keeps its default.
    EXPECT_EQ(fields.weekdays, (std::set<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(fields.minutes, 30);
    EXPECT_TRUE(fields.command.isEmpty());

    TaskEditorFields fresh = TaskEditorFields::defaults(kNow, kUtc);
    fresh.load(sample(), /*isEdit=*/false, kNow, kUtc);
    EXPECT_FALSE(fresh.labelEdited);
    EXPECT_FALSE(fresh.needHours);
    EXPECT_EQ(fresh.conditionIdle, 10);
}

// The delay is divided by 60 and rounded up, with 1 as the least value: 61 gives 2, 120 stays 2,
// 121 gives 3, and zero or a negative delay gives 1.
TEST(TaskEditorFields, retryDelayOpensInWholeMinutesRoundedUp)
{
    struct Case {
        qint64 seconds;
        qint64 minutes;
    };
    const Case cases[] = {{0, 1}, {-5, 1}, {1, 1}, {60, 1}, {61, 2}, {90, 2}, {120, 2}, {121, 3}, {86400, 1440}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        TaskDefinition task = sample();
        task.retry = {1, c.seconds};
        TaskEditorFields fields = TaskEditorFields::defaults(kNow, kUtc);
        fields.load(task, true, kNow, kUtc);
        EXPECT_EQ(fields.retryMinutes, c.minutes);
        // Building goes back from minutes, so the seconds are a multiple of 60: a loaded 90 is
        // built as 120.
        EXPECT_EQ(fields.makeTask(kUtc).retry.delaySeconds, c.minutes * 60);
    }
}

TEST(TaskEditorFields, onceDatesOpenInTheCurrentYear)
{
    struct Case {
        const char *name;
        Trigger trigger;
        QDateTime shown;
    };
    const QDateTime unchanged = at(2024, 5, 6, 10, 0);  // the default: an hour from now
    // A date that is already past stays in the year of `kNow` and does not move to the next one.
    // 29 February can be made because 2024 is a leap year. The last three rows name moments that
    // do not exist, so the field keeps its default.
    const Case cases[] = {
        {"later this year", Trigger::once(12, 24, 18, 30), at(2024, 12, 24, 18, 30)},
        {"already past", Trigger::once(1, 2, 8, 0), at(2024, 1, 2, 8, 0)},
        {"leap day of a leap year", Trigger::once(2, 29, 0, 0), at(2024, 2, 29, 0, 0)},
        {"no such date", Trigger::once(4, 31, 9, 0), unchanged},
        {"no such month", Trigger::once(13, 1, 9, 0), unchanged},
        {"no such hour", Trigger::once(7, 1, 24, 0), unchanged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TaskDefinition task = sample();
        task.trigger = c.trigger;
        TaskEditorFields fields = TaskEditorFields::defaults(kNow, kUtc);
        fields.load(task, true, kNow, kUtc);
        // The kind is taken over even when the date cannot be made; just the date field stays
        // behind.
        EXPECT_EQ(fields.trigger, Kind::Once);
        EXPECT_EQ(fields.onceDate, c.shown);
    }
}

TEST(TaskEditorFields, timesThatTheClockSkipsOpenAsTheNextExistingTime)
{
    // Europe/Berlin skipped 2:00 to 3:00 on 31 March 2024.
    const QTimeZone berlin("Europe/Berlin");
    // Now must lie on the day of the clock change, because a loaded time is placed on the day of
    // now. On another day 2:30 would exist and load as it is.
    const QDateTime gapDay = at(2024, 3, 31, 12, 0, berlin);
    TaskDefinition task = sample();
    task.trigger = Trigger::daily(2, 30);
    TaskEditorFields fields = TaskEditorFields::defaults(gapDay, berlin);
    fields.load(task, true, gapDay, berlin);
    EXPECT_EQ(fields.time.toTimeZone(berlin).time(), QTime(3, 0));
}

// The round trip that opening and saving an untouched task depends on. The retry delays in the
// list are whole minutes, since others would be rounded.
TEST(TaskEditorFields, aLoadedTaskIsBuiltAgainUnchanged)
{
    // Returns a fresh copy of the sample with one change, so the rows do not affect each other.
    const auto with = [](std::function<void(TaskDefinition &)> change) {
        TaskDefinition task = sample();
        change(task);
        return task;
    };
    const QList<TaskDefinition> tasks = {
        with([](TaskDefinition &) {}),
        with([](TaskDefinition &t) { t.trigger = Trigger::weekly({0, 6}, 23, 59); }),
        with([](TaskDefinition &t) { t.trigger = Trigger::monthly(29, 0, 0); }),
        with([](TaskDefinition &t) { t.trigger = Trigger::once(12, 31, 23, 30); }),
        with([](TaskDefinition &t) { t.trigger = Trigger::everyMinutes(1440); }),
        with([](TaskDefinition &t) { t.trigger = Trigger::atLogin(); }),
        with([](TaskDefinition &t) { t.trigger = Trigger::folderChanges(u"/Users/me/Drop Box"_s); }),
        with([](TaskDefinition &t) { t.trigger = Trigger::onWake(); }),
        with([](TaskDefinition &t) { t.trigger = Trigger::onNetworkChange(); }),
        with([](TaskDefinition &t) { t.trigger = Trigger::whenIdle(240); }),
        with([](TaskDefinition &t) { t.trigger = Trigger::manual(); }),
        with([](TaskDefinition &t) { t.action = TaskAction::openApp(u"/Applications/Safari.app"_s); }),
        with([](TaskDefinition &t) { t.action = TaskAction::openFile(u"/Users/me/Notes.txt"_s); }),
        with([](TaskDefinition &t) {
            t.action = TaskAction::script(u"/Users/me/bin/sync"_s,
                                          {u"--to"_s, u"My Disk"_s, QString(), u"say \"hi\""_s, u"it's"_s, u"\"'"_s});
        }),
        with([](TaskDefinition &t) { t.action = TaskAction::command(u"echo \"a\" |\n tr a b"_s); }),
        with([](TaskDefinition &t) { t.action = TaskAction::shortcut(u"Water & Plants"_s); }),
        with([](TaskDefinition &t) {
            t.workingDirectory = u"/Users/me/Work"_s;
            t.conditions = {true, true, 1440, HourWindow(570, 1035)};
            t.retry = {10, 14400};
        }),
        with([](TaskDefinition &t) {
            t.conditions.window = HourWindow(1320, 360);
            t.retry = {0, 300};
        }),
        // Out of the steppers' ranges: kept as they are.
        with([](TaskDefinition &t) {
            t.trigger = Trigger::everyMinutes(5000);
            t.conditions.idleMinutes = 0;
            t.retry = {12, 600};
        }),
    };
    for (const TaskDefinition &task : tasks) {
        TaskEditorFields fields = TaskEditorFields::defaults(kNow, kUtc);
        fields.load(task, true, kNow, kUtc);
        const TaskDefinition again = fields.makeTask(kUtc);
        // Compares what would be written to the plist as well as the definition itself; neither
        // check stops the test, so a failure shows both.
        EXPECT_EQ(JobFixtures::taskPlist(again), JobFixtures::taskPlist(task));
        EXPECT_EQ(again, task);
    }
}

// `when()` returns a copy, so edits to it reach the fields through `setWhen` alone. Changing a
// trigger, a number, a toggle and a time covers the different sorts of value, and reading again
// must give an equal copy.
TEST(TaskEditorFields, whenValuesGoBothWays)
{
    TaskEditorFields fields = TaskEditorFields::defaults(kNow, kUtc);
    WhenFields when = fields.when();
    when.trigger = Kind::Monthly;
    when.monthDay = 12;
    when.needHours = true;
    when.hoursUntil = at(2024, 5, 6, 18, 0);
    fields.setWhen(when);
    EXPECT_EQ(fields.trigger, Kind::Monthly);
    EXPECT_EQ(fields.monthDay, 12);
    EXPECT_TRUE(fields.needHours);
    EXPECT_EQ(fields.hoursUntil, at(2024, 5, 6, 18, 0));
    EXPECT_EQ(fields.when(), when);
}
