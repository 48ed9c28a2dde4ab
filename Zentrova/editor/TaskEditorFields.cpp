/*
 * Converts between a task definition and the flat set of values an editor form can hold. Starting
 * values come from defaults, load lays a task over them, and makeTask builds a task back from
 * whichever trigger and action are selected. Clock times are kept as full date-times and read in
 * the caller's zone, so loading and making need the same zone to agree. Script arguments travel as
 * one line of text, and joining and splitting must mirror each other for a task to survive a round
 * trip. Nothing here judges whether the values make a valid task.
 */
#include "Zentrova/editor/TaskEditorFields.h"

#include "text/Text.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <optional>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

// `hour`:`minute` today, in the user's zone.
std::optional<QDateTime> today(const QDateTime &now, qint64 hour, qint64 minute, const QTimeZone &zone)
{
    return WhenFields::onDayOf(now, hour, minute, zone);
}

// Hour × 60 + minute of a field's date in the user's zone; 0 for a date that is not set.
qint64 minutesOfDay(const QDateTime &date, const QTimeZone &zone)
{
    return date.isValid() ? WhenFields::minutesOfDay(date.toTimeZone(zone)) : 0;
}

// Leaves the field as it was when no date-time comes back for that hour and minute, so a value set
// earlier, such as a default, stays in place.
void setTime(QDateTime &field, const QDateTime &now, qint64 hour, qint64 minute, const QTimeZone &zone)
{
    if (const auto date = today(now, hour, minute, zone))
        field = *date;
}

// One quoted piece of an argument: double quotes unless the piece holds one.
QString quoted(const QString &piece)
{
    return piece.contains(u'"') ? u"'"_s + piece + u"'"_s : u"\""_s + piece + u"\""_s;
}

// Writes one argument so that splitArguments reads back exactly the same word. Any change to the
// quoting here needs the matching change there.
QString argumentText(const QString &argument)
{
    // An empty argument needs a visible pair of quotes; without it the splitter would see only
    // spaces and drop the argument.
    if (argument.isEmpty())
        return u"\"\""_s;
    const bool doubleQuote = argument.contains(u'"');
    const bool singleQuote = argument.contains(u'\'');
    // With no quotes inside, only a space forces quoting, because a space is the only character
    // that ends a word in splitArguments.
    if (!doubleQuote && !singleQuote)
        return argument.contains(u' ') ? quoted(argument) : argument;
    // With one kind of quote inside, the other kind can enclose the whole argument, as the
    // splitter takes it literally there.
    if (!doubleQuote || !singleQuote)
        return quoted(argument);
    // Both kinds: each double quote goes between single quotes, every run without one between
    // double quotes; the pieces stay one word because no space lies between them.
    QString text;
    QString run;
    // For example, a"b'c becomes "a" then '"' then "b'c", written without gaps: "a"'"'"b'c". The
    // splitter strips each pair of quotes and joins the pieces into a"b'c again.
    for (const QChar c : argument) {
        if (c == u'"') {
            if (!run.isEmpty())
                text += quoted(run);
            run.clear();
            text += u"'\"'"_s;
        } else {
            run += c;
        }
    }
    if (!run.isEmpty())
        text += quoted(run);
    return text;
}

} // namespace

// The start of the hours window shares the 9:00 of the run time and its end is 17:00; the one-time
// date is an hour from now. If 9:00 or 17:00 cannot be formed today, the current moment stands in,
// so these fields still hold a date-time.
TaskEditorFields TaskEditorFields::defaults(const QDateTime &now, const QTimeZone &zone)
{
    TaskEditorFields fields;
    fields.time = today(now, 9, 0, zone).value_or(now);
    fields.onceDate = now.addSecs(3600).toTimeZone(zone);
    fields.hoursFrom = fields.time;
    fields.hoursUntil = today(now, 17, 0, zone).value_or(now);
    return fields;
}

// Reads just the fields that belong to the selected trigger and action; values typed for other
// kinds stay in the fields but do not reach the task.
TaskDefinition TaskEditorFields::makeTask(const QTimeZone &zone) const
{
    TaskDefinition task;
    // Only the clock part counts, taken after conversion to the zone; the date it carries is
    // ignored. An unset time means 9:00.
    const QTime clock = time.isValid() ? time.toTimeZone(zone).time() : QTime(9, 0);
    const qint64 hour = clock.hour();
    const qint64 minute = clock.minute();

    switch (trigger) {
    case Trigger::Kind::Daily:
        task.trigger = Trigger::daily(hour, minute);
        break;
    case Trigger::Kind::Weekly:
        // The set hands the weekdays over in ascending order and without duplicates, whatever
        // order they were chosen in.
        task.trigger = Trigger::weekly(QList<qint64>(weekdays.cbegin(), weekdays.cend()), hour, minute);
        break;
    case Trigger::Kind::Monthly:
        task.trigger = Trigger::monthly(monthDay, hour, minute);
        break;
    case Trigger::Kind::Once: {
        // Only month, day, hour and minute are kept, so the year and seconds of the field are
        // lost. An unset date becomes 1 January, 00:00.
        if (onceDate.isValid()) {
            const QDateTime once = onceDate.toTimeZone(zone);
            task.trigger = Trigger::once(once.date().month(), once.date().day(), once.time().hour(),
                                         once.time().minute());
        } else {
            task.trigger = Trigger::once(1, 1, 0, 0);
        }
        break;
    }
    case Trigger::Kind::EveryMinutes:
        task.trigger = Trigger::everyMinutes(minutes);
        break;
    case Trigger::Kind::AtLogin:
        task.trigger = Trigger::atLogin();
        break;
    case Trigger::Kind::FolderChanges:
        task.trigger = Trigger::folderChanges(folder);
        break;
    case Trigger::Kind::OnWake:
        task.trigger = Trigger::onWake();
        break;
    case Trigger::Kind::OnNetworkChange:
        task.trigger = Trigger::onNetworkChange();
        break;
    case Trigger::Kind::WhenIdle:
        task.trigger = Trigger::whenIdle(idleMinutes);
        break;
    case Trigger::Kind::Manual:
        task.trigger = Trigger::manual();
        break;
    }

    switch (action) {
    case TaskAction::Kind::OpenApp:
        task.action = TaskAction::openApp(path);
        break;
    case TaskAction::Kind::OpenFile:
        task.action = TaskAction::openFile(path);
        break;
    case TaskAction::Kind::Script:
        task.action = TaskAction::script(path, splitArguments(arguments));
        break;
    case TaskAction::Kind::Command:
        task.action = TaskAction::command(command);
        break;
    case TaskAction::Kind::Shortcut:
        task.action = TaskAction::shortcut(shortcut);
        break;
    }

    // A folder of nothing but spaces and tabs counts as none, and the task's working directory
    // stays unset.
    const QString folderText = Text::trimSpacesAndTabs(workingDirectory);
    if (!folderText.isEmpty())
        task.workingDirectory = folderText;

    task.conditions.acPower = needAC;
    task.conditions.network = needNetwork;
    if (needIdle)
        task.conditions.idleMinutes = conditionIdle;
    // An end before the start is a window past midnight and is kept as it is.
    if (needHours)
        task.conditions.window = HourWindow(minutesOfDay(hoursFrom, zone), minutesOfDay(hoursUntil, zone));

    task.retry.count = retries;
    task.retry.delaySeconds = retryMinutes * 60;
    task.label = label;
    task.name = Text::trimSpacesAndTabs(name);
    return task;
}

// Overwrites only the fields that the task's trigger and action use. Those of other kinds keep
// what they held, which is what the user sees on switching kind, so fill the fields with defaults
// first.
void TaskEditorFields::load(const TaskDefinition &task, bool isEdit, const QDateTime &now, const QTimeZone &zone)
{
    name = task.name;
    label = task.label;
    labelEdited = isEdit;

    trigger = task.trigger.kind();
    if (const auto *daily = std::get_if<Trigger::Daily>(&task.trigger.value)) {
        setTime(time, now, daily->hour, daily->minute, zone);
    } else if (const auto *weekly = std::get_if<Trigger::Weekly>(&task.trigger.value)) {
        weekdays = std::set<qint64>(weekly->weekdays.cbegin(), weekly->weekdays.cend());
        setTime(time, now, weekly->hour, weekly->minute, zone);
    } else if (const auto *monthly = std::get_if<Trigger::Monthly>(&task.trigger.value)) {
        monthDay = monthly->day;
        setTime(time, now, monthly->hour, monthly->minute, zone);
    } else if (const auto *once = std::get_if<Trigger::Once>(&task.trigger.value)) {
        // No year is stored: the date shows in the current year, even when it has passed.
        const int year = now.toTimeZone(zone).date().year();
        // The range is checked on the 64-bit values before they are narrowed to int, where a huge
        // number could wrap round to a plausible month or day.
        const bool fits = once->month >= 1 && once->month <= 12 && once->day >= 1 && once->day <= 31;
        const QDate day = fits ? QDate(year, int(once->month), int(once->day)) : QDate();
        // A day the month lacks, such as 31 April, gives an invalid date and onceDate keeps its
        // earlier value.
        if (day.isValid()) {
            // Noon merely marks the day; midnight would be a poor choice, since some zones skip it
            // when their clocks go forward.
            if (const auto date = WhenFields::onDayOf(QDateTime(day, QTime(12, 0), zone), once->hour, once->minute, zone))
                onceDate = *date;
        }
    } else if (const auto *every = std::get_if<Trigger::EveryMinutes>(&task.trigger.value)) {
        minutes = every->minutes;
    } else if (const auto *watched = std::get_if<Trigger::FolderChanges>(&task.trigger.value)) {
        folder = watched->path;
    } else if (const auto *idle = std::get_if<Trigger::WhenIdle>(&task.trigger.value)) {
        idleMinutes = idle->minutes;
    }

    action = task.action.kind();
    // Scripts are matched before the general path lookup at the end of the chain, because they
    // carry arguments besides their path.
    if (const auto *script = std::get_if<TaskAction::Script>(&task.action.value)) {
        path = script->path;
        arguments = joinArguments(script->arguments);
    } else if (const auto *run = std::get_if<TaskAction::Command>(&task.action.value)) {
        command = run->text;
    } else if (const auto *named = std::get_if<TaskAction::Shortcut>(&task.action.value)) {
        shortcut = named->name;
    } else if (const auto opened = task.action.path()) {
        path = *opened;
    }

    workingDirectory = task.workingDirectory.value_or(QString());

    needAC = task.conditions.acPower;
    needNetwork = task.conditions.network;
    needIdle = task.conditions.idleMinutes.has_value();
    // Without an idle condition the field still gets a usable 10, ready for when the box is
    // ticked.
    conditionIdle = task.conditions.idleMinutes.value_or(10);
    if (const auto &window = task.conditions.window) {
        needHours = true;
        // Window ends are minutes since midnight: 1350 gives 1350 / 60 = 22 and 1350 % 60 = 30, so
        // 22:30. makeTask turns them back with hour × 60 + minute.
        setTime(hoursFrom, now, window->start / 60, window->start % 60, zone);
        setTime(hoursUntil, now, window->end / 60, window->end % 60, zone);
    }

    retries = task.retry.count;
    // Whole minutes, rounded up, at least one: 0 and 1 to 60 seconds give 1 minute, 61 give 2.
    const qint64 delay = task.retry.delaySeconds;
    // A delay of 90 seconds gives 1 + 1 = 2 minutes, so a task made from the fields afterwards
    // holds 120 seconds.
    const qint64 rounded = delay / 60 + (delay > 0 && delay % 60 != 0 ? 1 : 0);
    retryMinutes = std::max<qint64>(rounded, 1);
}

// Copies out the schedule part alone. A field added to this copy must also be added to setWhen, or
// it is lost on the way back. The watched folder is not part of it.
WhenFields TaskEditorFields::when() const
{
    WhenFields when;
    when.trigger = trigger;
    when.time = time;
    when.weekdays = weekdays;
    when.monthDay = monthDay;
    when.onceDate = onceDate;
    when.minutes = minutes;
    when.idleMinutes = idleMinutes;
    when.needHours = needHours;
    when.hoursFrom = hoursFrom;
    when.hoursUntil = hoursUntil;
    return when;
}

// Replaces the schedule part as a whole and leaves the folder, action, retry and other fields
// untouched.
void TaskEditorFields::setWhen(const WhenFields &when)
{
    trigger = when.trigger;
    time = when.time;
    weekdays = when.weekdays;
    monthDay = when.monthDay;
    onceDate = when.onceDate;
    minutes = when.minutes;
    idleMinutes = when.idleMinutes;
    needHours = when.needHours;
    hoursFrom = when.hoursFrom;
    hoursUntil = when.hoursUntil;
}

// Splits at spaces outside quotes. There is no escape character: a backslash is an ordinary
// character, and so is a tab. A quote may open in the middle of a word, so a"b c"d is the single
// word ab cd. A quote left open runs to the end of the text.
QStringList TaskEditorFields::splitArguments(const QString &text)
{
    QStringList words;
    QString word;
    std::optional<QChar> quote;
    // Remembers that the current word had quotes, which tells a deliberate "" from the gap between
    // two spaces: the first yields an empty argument, the second nothing.
    bool heldQuote = false;
    const auto endWord = [&] {
        if (!word.isEmpty() || heldQuote)
            words.append(word);
        word.clear();
        heldQuote = false;
    };
    for (const QChar c : text) {
        if (quote) {
            // Only the same kind of quote closes; the other kind is kept as text.
            if (c == *quote)
                quote.reset();
            else
                word += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            heldQuote = true;
        } else if (c == u' ') {
            endWord();
        } else {
            word += c;
        }
    }
    // The last word has no space after it, so it has to be ended here.
    endWord();
    return words;
}

QString TaskEditorFields::joinArguments(const QStringList &arguments)
{
    QStringList texts;
    texts.reserve(arguments.size());
    for (const QString &argument : arguments)
        texts.append(argumentText(argument));
    return texts.join(u' ');
}
