/*
 * Turns a task definition into a launchd property list and reads such a job back into a task. On
 * the way out, the trigger becomes a start key, while the name, conditions and retries travel as
 * options in the program arguments, ahead of the command itself. On the way back, the wrapper's
 * path decides whether the job is handled at all, then the options are walked and the trigger is
 * worked out from the job's start keys. The two directions share no table, so an option or key
 * changed in one must be changed in the other.
 */
#include "launchd/PlistBuilder.h"

#include "launchd/Plist.h"
#include "tasks/WrapperScript.h"
#include "text/Text.h"

#include <algorithm>
#include <limits>

namespace {

// Takes the first place in the program arguments, which puts the wrapper at index 1, where
// isWrapped looks for it.
const QString shell = QStringLiteral("/bin/zsh");

QString decimal(qint64 number)
{
    return QString::number(number);
}

// A decimal integer as the wrapper's own reader takes it: an optional "+" or "-", then ASCII
// digits; anything else, or a value beyond 64 bits, is no number.
std::optional<qint64> readInteger(const QString &text)
{
    if (text.startsWith(QLatin1Char('+')))
        return Text::parseDecimal(QStringView(text).mid(1));
    return Text::parseDecimal(text, /*allowMinus=*/true);
}

PlistValue textArray(const QStringList &list)
{
    PlistArray array;
    array.reserve(list.size());
    for (const QString &text : list)
        array.append(PlistValue(text));
    return PlistValue(std::move(array));
}

// Fields left empty stay unset, and launchd takes a missing field as "any": hour 9 and minute 30
// alone mean 9:30 every day.
PlistValue calendarDictionary(std::optional<qint64> month, std::optional<qint64> day, std::optional<qint64> weekday,
                              qint64 hour, qint64 minute)
{
    CalendarEntry entry;
    entry.minute = minute;
    entry.hour = hour;
    entry.day = day;
    entry.weekday = weekday;
    entry.month = month;
    return PlistValue(entry.plistDictionary());
}

// "StartInterval" in seconds: fewer than 2 minutes count as one, and a count whose seconds do not
// fit 64 bits is held at the largest whole number of minutes that does.
qint64 intervalSeconds(qint64 minutes)
{
    // Clamping before multiplying keeps the product from overflowing: the limit is
    // 153722867280912930 minutes, whose seconds end 7 short of the 64-bit maximum.
    constexpr qint64 largestMinutes = std::numeric_limits<qint64>::max() / 60;
    return std::clamp<qint64>(minutes, 1, largestMinutes) * 60;
}

void insertStartKey(PlistDictionary &plist, const Trigger &trigger)
{
    const auto calendar = QStringLiteral("StartCalendarInterval");
    std::visit(
        [&](const auto &value) {
            using T = std::decay_t<decltype(value)>;
            // The branches must be chosen at compile time, since each alternative has members of
            // its own and the others would not compile for it.
            if constexpr (std::is_same_v<T, Trigger::Daily>) {
                plist.insert(calendar, calendarDictionary({}, {}, {}, value.hour, value.minute));
            } else if constexpr (std::is_same_v<T, Trigger::Weekly>) {
                QList<qint64> weekdays = value.weekdays;
                // std::unique drops only neighbouring repeats, hence the sort first: 5, 1, 5
                // becomes 1, 5 and gives two calendar entries.
                std::sort(weekdays.begin(), weekdays.end());
                weekdays.erase(std::unique(weekdays.begin(), weekdays.end()), weekdays.end());
                PlistArray entries;
                for (const qint64 weekday : weekdays)
                    entries.append(calendarDictionary({}, {}, weekday, value.hour, value.minute));
                plist.insert(calendar, PlistValue(std::move(entries)));
            } else if constexpr (std::is_same_v<T, Trigger::Monthly>) {
                plist.insert(calendar, calendarDictionary({}, value.day, {}, value.hour, value.minute));
            } else if constexpr (std::is_same_v<T, Trigger::Once>) {
                // A calendar entry has no year, so by itself this would start again each year. The
                // "--once" that plist() adds marks it as a single run, and trigger() needs that
                // mark to recognise it.
                plist.insert(calendar, calendarDictionary(value.month, value.day, {}, value.hour, value.minute));
            } else if constexpr (std::is_same_v<T, Trigger::EveryMinutes>) {
                plist.insert(QStringLiteral("StartInterval"), PlistValue::integer(intervalSeconds(value.minutes)));
            } else if constexpr (std::is_same_v<T, Trigger::FolderChanges>) {
                plist.insert(QStringLiteral("WatchPaths"), textArray({value.path}));
            } else if constexpr (std::is_same_v<T, Trigger::AtLogin>) {
                plist.insert(QStringLiteral("RunAtLoad"), PlistValue::boolean(true));
            }
            // The agent's triggers and manual tasks have no key: launchd never starts them by itself.
        },
        trigger.value);
}

} // namespace

const QMap<QString, QString> &PlistBuilder::defaultEnvironment()
{
    // Being static, the map outlives the call, so the returned reference stays valid, and cbegin()
    // and cend() from two separate calls belong to the same map.
    static const QMap<QString, QString> environment{
        {QStringLiteral("PATH"), QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin")},
        {QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")},
    };
    return environment;
}

QStringList PlistBuilder::wrapperOptions(const TaskDefinition &task)
{
    QStringList options;
    const TaskConditions &conditions = task.conditions;
    if (conditions.acPower)
        options << QStringLiteral("--require-ac");
    if (conditions.network)
        options << QStringLiteral("--require-network");
    // Tests presence, not value: an idle time of 0 is still written.
    if (conditions.idleMinutes)
        options << QStringLiteral("--require-idle") << decimal(*conditions.idleMinutes);
    if (conditions.window)
        options << QStringLiteral("--between") << conditions.window->wrapperArgument();
    // The delay goes along only with a positive count, so a task without retries does not carry
    // its delay into the property list.
    if (task.retry.count > 0) {
        options << QStringLiteral("--retries") << decimal(task.retry.count) << QStringLiteral("--retry-delay")
                << decimal(task.retry.delaySeconds);
    }
    return options;
}

PlistDictionary PlistBuilder::plist(const TaskDefinition &task, const QString &wrapperPath)
{
    QStringList arguments{shell, wrapperPath, QStringLiteral("--label"), task.label, QStringLiteral("--name"), task.name};
    if (task.trigger.kind() == Trigger::Kind::Once)
        arguments << QStringLiteral("--once");
    // The "--" ends the options, so a command with an argument such as "--once" keeps it as its
    // own.
    arguments << wrapperOptions(task) << QStringLiteral("--") << task.action.arguments();

    PlistDictionary environment;
    for (auto variable = defaultEnvironment().cbegin(); variable != defaultEnvironment().cend(); ++variable)
        environment.insert(variable.key(), PlistValue(variable.value()));

    PlistDictionary plist;
    plist.insert(QStringLiteral("Label"), PlistValue(task.label));
    plist.insert(QStringLiteral("ProgramArguments"), textArray(arguments));
    plist.insert(QStringLiteral("EnvironmentVariables"), PlistValue(std::move(environment)));
    if (task.workingDirectory && !task.workingDirectory->isEmpty())
        plist.insert(QStringLiteral("WorkingDirectory"), PlistValue(*task.workingDirectory));
    insertStartKey(plist, task.trigger);
    return plist;
}

QByteArray PlistBuilder::data(const TaskDefinition &task, const QString &wrapperPath)
{
    return Plist::toXml(PlistValue(plist(task, wrapperPath)));
}

bool PlistBuilder::isWrapped(const LaunchJob &job)
{
    // Guards the access to index 1 below. The first argument is not compared with the shell.
    if (job.arguments.size() < 2)
        return false;
    const QString &wrapper = job.arguments[1];
    for (const QString &name : WrapperScript::knownNames()) {
        // The slash makes the whole file name count, in whichever folder: for a name "run",
        // "/a/run" matches and "/a/rerun" does not.
        if (wrapper.endsWith(QLatin1Char('/') + name))
            return true;
    }
    return false;
}

std::optional<TaskDefinition> PlistBuilder::task(const LaunchJob &job, const std::optional<EventRule> &rule)
{
    if (!isWrapped(job))
        return std::nullopt;

    TaskDefinition task;
    task.label = job.label;
    // Stands in for the name when the arguments hold no "--name" with a value.
    task.name = job.label;
    bool once = false;
    QStringList command;
    const QStringList &arguments = job.arguments;
    // Gives nothing when the option is the last argument; the extra step over its value then
    // simply ends the loop.
    const auto valueAfter = [&](qsizetype index) -> std::optional<QString> {
        if (index + 1 < arguments.size())
            return arguments[index + 1];
        return std::nullopt;
    };
    for (qsizetype index = 2; index < arguments.size(); ++index) {
        const QString &element = arguments[index];
        // Only stepped over, because the job's own label has already been taken.
        if (element == u"--label") {
            ++index;
        } else if (element == u"--name") {
            if (const auto name = valueAfter(index))
                task.name = *name;
            ++index;
        } else if (element == u"--once") {
            once = true;
        } else if (element == u"--require-ac") {
            task.conditions.acPower = true;
        } else if (element == u"--require-network") {
            task.conditions.network = true;
        } else if (element == u"--require-idle") {
            const auto value = valueAfter(index);
            // A missing or unreadable number leaves the task without an idle condition instead of
            // failing the whole read.
            task.conditions.idleMinutes = value ? readInteger(*value) : std::nullopt;
            ++index;
        } else if (element == u"--between") {
            const auto value = valueAfter(index);
            task.conditions.window = value ? HourWindow::fromWrapperArgument(*value) : std::nullopt;
            ++index;
        } else if (element == u"--retries") {
            const auto value = valueAfter(index);
            task.retry.count = (value ? readInteger(*value) : std::nullopt).value_or(0);
            ++index;
        } else if (element == u"--retry-delay") {
            const auto value = valueAfter(index);
            task.retry.delaySeconds = (value ? readInteger(*value) : std::nullopt).value_or(60);
            ++index;
        } else if (element == u"--") {
            command = arguments.mid(index + 1);
            break;
        } else {
            // An unknown element starts the command and belongs to it, unlike "--", which is left
            // out.
            command = arguments.mid(index);
            break;
        }
    }
    task.action = TaskAction::fromArguments(command);
    // Has to follow the loop, which finds out whether "--once" was given.
    task.trigger = trigger(job, once, rule);
    task.workingDirectory = job.workingDirectory;
    return task;
}

// The first match wins, in the order calendar, interval, login, folder, agent rule: a job with
// both an interval and RunAtLoad reads as an interval. A calendar whose first entry lacks an hour
// or minute is passed over.
Trigger PlistBuilder::trigger(const LaunchJob &job, bool once, const std::optional<EventRule> &rule)
{
    if (!job.calendar.isEmpty() && job.calendar.first().hour && job.calendar.first().minute) {
        const CalendarEntry &first = job.calendar.first();
        const qint64 hour = *first.hour;
        const qint64 minute = *first.minute;
        if (once && first.month && first.day)
            return Trigger::once(*first.month, *first.day, hour, minute);
        // A weekly trigger has one time for all its days, so each entry must name a weekday, no
        // day of the month, and the first entry's hour and minute.
        const bool weekly = std::all_of(job.calendar.cbegin(), job.calendar.cend(), [&](const CalendarEntry &entry) {
            return entry.weekday && !entry.day && entry.hour == hour && entry.minute == minute;
        });
        if (weekly) {
            QList<qint64> weekdays;
            for (const CalendarEntry &entry : job.calendar)
                weekdays.append(*entry.weekday % 7); // C++ keeps the sign, so -1 stays -1 and 7 becomes 0
            std::sort(weekdays.begin(), weekdays.end());
            // Repeats can arise from the remainder above: 7, 0, 1 becomes 0, 0, 1 and ends as 0,
            // 1.
            weekdays.erase(std::unique(weekdays.begin(), weekdays.end()), weekdays.end());
            return Trigger::weekly(weekdays, hour, minute);
        }
        if (!first.day)
            return Trigger::daily(hour, minute);
        return Trigger::monthly(*first.day, hour, minute);
    }
    // Whole minutes only, rounded down but never below one: 150 seconds read as 2 minutes, 45 as
    // 1.
    if (job.startInterval)
        return Trigger::everyMinutes(*job.startInterval < 60 ? 1 : *job.startInterval / 60);
    if (job.runAtLoad)
        return Trigger::atLogin();
    if (!job.watchPaths.isEmpty())
        return Trigger::folderChanges(job.watchPaths.first());
    // These triggers leave no start key in the property list, so only the rule can tell them from
    // a manual task.
    if (rule) {
        switch (rule->event) {
        case AgentEvent::Wake:
            return Trigger::onWake();
        case AgentEvent::Network:
            return Trigger::onNetworkChange();
        case AgentEvent::Idle:
            return Trigger::whenIdle(rule->idleMinutes.value_or(10));
        }
    }
    return Trigger::manual();
}
