/*
 * Turns launchd facts into fixed English phrases, built from small pieces upwards. Weekday, month,
 * time and list texts are combined into calendar phrases, and these join the interval, path and
 * KeepAlive texts in the sentence that when() composes. Separately, exitStatus() sorts a status
 * into named failures, signals and plain failures, and duration() rounds before it splits into
 * units. Nothing is translated or looked up from the system except the home folder in the short
 * form of when(). Many branches depend on their order, since a later test would also match what an
 * earlier one has taken.
 */
#include "launchd/Words.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

// Sunday is at index 0, which is what weekdayIndex() returns and what the day sets in calendar()
// are written in, so the order of the names must not change.
static const char *const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
static const char *const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};

// A launchd weekday brought into 0 (Sunday) to 6 (Saturday).
static int weekdayIndex(qint64 weekday)
{
    // The remainder takes the sign of the dividend in C++, so -1 % 7 is -1 and needs the 7 added
    // to become 6, Saturday. The smallest 64-bit value also gives -1, so no input leaves 0 to 6.
    qint64 index = weekday % 7;
    if (index < 0)
        index += 7;
    return int(index);
}

QString Words::time(qint64 hour, qint64 minute)
{
    // Hours 0 and 12 both leave 0 and are shown as 12; hour 13 leaves 1. AM or PM is decided from
    // the full hour further down, because the remainder no longer tells morning from afternoon.
    qint64 face = hour % 12;
    if (face == 0)
        face = 12;
    const QString minutes = minute < 10 ? QStringLiteral("0") + QString::number(minute) : QString::number(minute);
    return QString::number(face) + u':' + minutes + (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

QString Words::list(const QStringList &items)
{
    // The join below needs at least two items: last() must not be called on an empty list, and a
    // single item would come out with " and " in front of it.
    if (items.size() <= 1)
        return items.isEmpty() ? QString() : items.first();
    // Everything but the last item is joined with commas: "a, b, c" becomes "a, b", then " and c"
    // is added. Empty items are not dropped.
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

QString Words::weekdayName(qint64 weekday)
{
    // weekdayIndex() keeps the index between 0 and 6 for any number, so the table needs no bounds
    // check here.
    return QString::fromLatin1(kWeekdays[weekdayIndex(weekday)]);
}

QString Words::monthName(qint64 month)
{
    // This range test is what keeps month - 1 inside the table; numbers outside it are shown as
    // they are rather than wrapped round like weekdays.
    if (month >= 1 && month <= 12)
        return QString::fromLatin1(kMonths[month - 1]);
    return QStringLiteral("month ") + QString::number(month);
}

QString Words::calendar(const QList<qint64> &weekdays)
{
    // Days are reduced to 0 to 6 before they are counted, so 0 and 7 are one Sunday, and 1, 1 and
    // 8 are one Monday.
    QSet<int> days;
    for (const qint64 weekday : weekdays)
        days.insert(weekdayIndex(weekday));
    // Seven distinct values can only be the whole week, because weekdayIndex() has just seven
    // results.
    if (days.size() == 7)
        return QStringLiteral("Every day");
    // Comparing sets ignores the order and repeats of the input, so 5, 1, 2, 3, 4 matches as well.
    if (days == QSet<int>{1, 2, 3, 4, 5})
        return QStringLiteral("Every weekday");
    if (days == QSet<int>{0, 6})
        return QStringLiteral("Every Saturday and Sunday");
    // A QSet iterates in no dependable order, so the days must be sorted to give the same text
    // each time. Sunday is ranked as 7: the set 0, 1, 3 becomes 1, 3, 0, which reads "Monday,
    // Wednesday and Sunday".
    QList<int> ordered(days.begin(), days.end());
    // Monday first, Sunday last.
    std::sort(ordered.begin(), ordered.end(), [](int a, int b) { return (a == 0 ? 7 : a) < (b == 0 ? 7 : b); });
    QStringList names;
    for (const int day : ordered)
        names.append(weekdayName(day));
    return QStringLiteral("Every ") + list(names);
}

// The minute of ":05": at least two digits.
static QString twoDigits(qint64 value)
{
    return QString::asprintf("%02lld", value);
}

QString Words::calendarEntry(const CalendarEntry &entry)
{
    // Stays empty when the entry names no month, day or weekday. The minute-only and empty cases
    // below need that difference, because they leave out "Every day" altogether.
    std::optional<QString> day;
    // The tests go from the most specific pair to single fields, so the first match decides the
    // wording. With month 12, day 25 and weekday 5 this branch gives "Every December 25", and the
    // weekday is added after the chain.
    if (entry.month && entry.day)
        day = QStringLiteral("Every ") + monthName(*entry.month) + u' ' + QString::number(*entry.day);
    else if (entry.month && entry.weekday)
        day = QStringLiteral("Every ") + weekdayName(*entry.weekday) + QStringLiteral(" in ") + monthName(*entry.month);
    else if (entry.month)
        day = QStringLiteral("Every day in ") + monthName(*entry.month);
    else if (entry.day)
        day = QStringLiteral("On day ") + QString::number(*entry.day) + QStringLiteral(" of every month");
    else if (entry.weekday)
        day = QStringLiteral("Every ") + weekdayName(*entry.weekday);
    // Whenever entry.day is set, one of the branches above has filled the day text, so it can be
    // dereferenced here.
    if (entry.day && entry.weekday)
        *day += QStringLiteral(" that is a ") + weekdayName(*entry.weekday);

    const QString dayOrEveryDay = day.value_or(QStringLiteral("Every day"));
    // The three time tests must stay in this order: once this one has failed, an hour alone means
    // every minute of that hour, and a minute alone means once in every hour.
    if (entry.hour && entry.minute)
        return dayOrEveryDay + QStringLiteral(" at ") + time(*entry.hour, *entry.minute);
    if (entry.hour) {
        return dayOrEveryDay + QStringLiteral(", every minute from ") + time(*entry.hour, 0) + QStringLiteral(" to ")
            + time(*entry.hour, 59);
    }
    if (entry.minute) {
        const QString minute = twoDigits(*entry.minute);
        // With weekday 1 and minute 5 this gives "Every Monday, every hour at :05"; without a day
        // part the phrase starts at "Every hour".
        if (day)
            return *day + QStringLiteral(", every hour at :") + minute;
        return QStringLiteral("Every hour at :") + minute;
    }
    return day ? *day + QStringLiteral(", every minute") : QStringLiteral("Every minute");
}

QString Words::calendarEntries(const QList<CalendarEntry> &entries)
{
    // The code below takes the first entry, so an empty list has to leave here.
    if (entries.isEmpty())
        return {};
    const CalendarEntry &first = entries.first();
    // The first entry supplies the time the others are compared with, and both of its fields must
    // be present because they are dereferenced for the joined phrase.
    if (entries.size() >= 2 && first.hour && first.minute) {
        const bool weekly = std::all_of(entries.begin(), entries.end(), [&first](const CalendarEntry &e) {
            // A day or month in any entry rules out the weekly form, which could not express it;
            // the entries are then listed one by one.
            return e.weekday && !e.day && !e.month && e.hour == first.hour && e.minute == first.minute;
        });
        if (weekly) {
            QList<qint64> weekdays;
            for (const CalendarEntry &e : entries)
                weekdays.append(*e.weekday);
            return calendar(weekdays) + QStringLiteral(" at ") + time(*first.hour, *first.minute);
        }
    }
    // Unlike the weekly form, the times may differ here, but each entry needs both an hour and a
    // minute, since the sort and time() dereference them.
    if (entries.size() >= 2) {
        const bool daily = std::all_of(entries.begin(), entries.end(), [](const CalendarEntry &e) {
            return e.hour && e.minute && !e.weekday && !e.day && !e.month;
        });
        if (daily) {
            // The list is a const reference, so a copy is sorted. Pairs compare the hour first and
            // then the minute, which puts 8:00 before 17:30. Equal times are kept and appear
            // twice.
            QList<CalendarEntry> sorted = entries;
            std::stable_sort(sorted.begin(), sorted.end(), [](const CalendarEntry &a, const CalendarEntry &b) {
                return std::pair(*a.hour, *a.minute) < std::pair(*b.hour, *b.minute);
            });
            QStringList times;
            for (const CalendarEntry &e : sorted)
                times.append(time(*e.hour, *e.minute));
            return QStringLiteral("Every day at ") + list(times);
        }
    }
    // Reached by single entries and by mixtures; the phrases keep the order of the entries.
    QStringList phrases;
    for (const CalendarEntry &e : entries)
        phrases.append(calendarEntry(e));
    return phrases.join(QStringLiteral("; "));
}

QString Words::interval(qint64 seconds)
{
    // This must come before the remainder tests: 0 is divisible by 86400 and would otherwise read
    // as "Every 0 days".
    if (seconds <= 0)
        return QStringLiteral("Never (the interval is 0)");
    // Units are tried from the largest down, because a multiple of a day is also a multiple of an
    // hour and a minute. 172800 gives 2 days and 7200 gives 2 hours, while 90 fits no larger unit
    // and stays in seconds.
    if (seconds % 86400 == 0) {
        if (seconds == 86400)
            return QStringLiteral("Every day (counted from when it was loaded)");
        return QStringLiteral("Every ") + QString::number(seconds / 86400) + QStringLiteral(" days");
    }
    if (seconds % 3600 == 0) {
        if (seconds == 3600)
            return QStringLiteral("Every hour");
        return QStringLiteral("Every ") + QString::number(seconds / 3600) + QStringLiteral(" hours");
    }
    if (seconds % 60 == 0) {
        if (seconds == 60)
            return QStringLiteral("Every minute");
        return QStringLiteral("Every ") + QString::number(seconds / 60) + QStringLiteral(" minutes");
    }
    return QStringLiteral("Every ") + QString::number(seconds) + QStringLiteral(" seconds");
}

QString Words::signal(qint64 signal)
{
    switch (signal) {
    case 2:
        return QStringLiteral("Stopped: interrupted (signal 2)");
    case 6:
        return QStringLiteral("Crashed (abort, signal 6)");
    case 9:
        return QStringLiteral("Stopped: killed (signal 9)");
    case 11:
        return QStringLiteral("Crashed (segmentation fault, signal 11)");
    case 15:
        return QStringLiteral("Stopped: asked to quit (signal 15)");
    default:
        return QStringLiteral("Stopped by signal ") + QString::number(signal);
    }
}

QString Words::exitStatus(std::optional<qint64> status)
{
    // A missing status is kept apart from 0, which means a run that succeeded.
    if (!status)
        return QStringLiteral("Hasn't run yet");
    const qint64 value = *status;
    switch (value) {
    case 0:
        return QStringLiteral("Finished OK");
    case 64:
        return QStringLiteral("Failed: wrong arguments (exit 64)");
    case 78:
        return QStringLiteral(
            "Failed: launchd couldn't start it (exit 78, usually a bad path, a missing folder or permissions)");
    case 126:
        return QStringLiteral("Failed: the program isn't executable (exit 126)");
    case 127:
        return QStringLiteral("Failed: command or file not found (exit 127)");
    default:
        break;
    }
    // Shells report a child ended by a signal as 128 plus its number, so 137 gives signal 9. The
    // values next to the range, 128 and 160, fall through to the plain failure text.
    if (value >= 129 && value <= 159)
        return signal(value - 128);
    // The most negative status has no positive counterpart to name as a signal; it can only be a
    // damaged record, so it reads as a plain failure.
    if (value < 0 && value != std::numeric_limits<qint64>::min())
        return signal(-value);
    return QStringLiteral("Failed (exit ") + QString::number(value) + u')';
}

QString Words::duration(double seconds)
{
    // std::round rounds halves away from zero. Not a number reads as nothing elapsed, and values
    // past the 64-bit range are held at its ends, so the conversion below is always defined.
    const double rounded = std::isnan(seconds) ? 0.0 : std::round(seconds);
    qint64 total = 0;
    // The literal is rounded to 2^63 as a double, one more than the largest qint64, so equality
    // has to be caught here too; converting that value would be undefined.
    if (rounded >= 9223372036854775807.0)
        total = std::numeric_limits<qint64>::max();
    else if (rounded <= -9223372036854775808.0)
        total = std::numeric_limits<qint64>::min();
    else
        total = qint64(rounded);

    // Negative totals end here as well, so -3 reads "-3 s" and the divisions below see only 60 and
    // above.
    if (total < 60)
        return QString::number(total) + QStringLiteral(" s");
    if (total < 3600) {
        QString text = QString::number(total / 60) + QStringLiteral(" min");
        if (total % 60 != 0)
            text += u' ' + QString::number(total % 60) + QStringLiteral(" s");
        return text;
    }
    QString text = QString::number(total / 3600) + QStringLiteral(" h");
    // Evaluated from left to right: 7500 % 3600 is 300, and 300 / 60 is 5. Leftover seconds are
    // cut off, so 3659 gives 0 minutes and just "1 h".
    const qint64 minutes = total % 3600 / 60;
    if (minutes != 0)
        text += u' ' + QString::number(minutes) + QStringLiteral(" min");
    return text;
}

static QString keepAliveCondition(const QString &key)
{
    // Built once, on the first call, and only read afterwards.
    static const QHash<QString, QString> shown{
        {QStringLiteral("SuccessfulExit"), QStringLiteral("its exit status")},
        {QStringLiteral("Crashed"), QStringLiteral("whether it crashed")},
        {QStringLiteral("PathState"), QStringLiteral("whether a file exists")},
        {QStringLiteral("OtherJobEnabled"), QStringLiteral("another job")},
        {QStringLiteral("NetworkState"), QStringLiteral("the network")},
        {QStringLiteral("AfterInitialDemand"), QStringLiteral("its first use")},
    };
    // A key without a phrase is shown under its own name instead of being left out.
    return shown.value(key, key);
}

static QStringList tildePaths(const QStringList &paths, const QString &home)
{
    QStringList shown;
    for (const QString &path : paths)
        shown.append(Words::tildePath(path, home));
    return shown;
}

QString Words::when(const LaunchJob &job, bool isDaemon, const std::optional<EventRule> &rule, const QString &home)
{
    QStringList lines;
    if (!job.calendar.isEmpty())
        lines.append(calendarEntries(job.calendar));
    // Tests that the key is present, not that it is positive: an interval of 0 still adds its
    // "Never" phrase.
    if (job.startInterval)
        lines.append(interval(*job.startInterval));
    if (!job.watchPaths.isEmpty())
        lines.append(QStringLiteral("When ") + list(tildePaths(job.watchPaths, home)) + QStringLiteral(" changes"));
    if (!job.queueDirectories.isEmpty())
        lines.append(QStringLiteral("When files arrive in ") + list(tildePaths(job.queueDirectories, home)));
    if (job.startOnMount)
        lines.append(QStringLiteral("When a disk is mounted"));
    // RunAtLoad is mentioned only when KeepAlive is off; the other two kinds already describe a
    // job that is kept running, and their phrase stands alone.
    switch (job.keepAlive.kind) {
    case KeepAlive::Kind::Always:
        lines.append(QStringLiteral("Always running (restarted if it stops)"));
        break;
    // The braces give the list its own scope; without them the jump to the next case would pass
    // over its initialization, which does not compile.
    case KeepAlive::Kind::Conditional: {
        QStringList conditions;
        for (const QString &key : job.keepAlive.keys)
            conditions.append(keepAliveCondition(key));
        lines.append(QStringLiteral("Kept running, depending on ") + list(conditions));
        break;
    }
    case KeepAlive::Kind::No:
        if (job.runAtLoad)
            lines.append(isDaemon ? QStringLiteral("At startup") : QStringLiteral("At login"));
        break;
    }
    if (rule) {
        switch (rule->event) {
        case AgentEvent::Wake:
            lines.append(QStringLiteral("When the Mac wakes"));
            break;
        case AgentEvent::Network:
            lines.append(QStringLiteral("When the network changes"));
            break;
        case AgentEvent::Idle:
            // A rule without its own idle time is described with 10 minutes.
            lines.append(QStringLiteral("When the Mac has been idle ") + QString::number(rule->idleMinutes.value_or(10))
                         + QStringLiteral(" minutes"));
            break;
        }
    }
    if (job.hasLaunchEvents)
        lines.append(QStringLiteral("On system events"));
    // Mach services and sockets count only when no other phrase was added, so a job with a
    // calendar and a socket shows just its calendar.
    if (lines.isEmpty()) {
        if (job.hasMachServices || job.hasSockets)
            return QStringLiteral("On demand (when another program asks)");
        return QStringLiteral("Only when started by hand or by its app");
    }
    QString sentence = lines.first();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        // Only the first letter is lowered, so names later in the phrase keep their capitals. Half
        // of a surrogate pair is not a character by itself and is left alone, and the empty test
        // protects the index.
        if (!line.isEmpty() && !line[0].isSurrogate())
            line[0] = line[0].toLower();
        sentence += QStringLiteral(", and ") + line;
    }
    return sentence;
}

QString Words::when(const LaunchJob &job, bool isDaemon, const std::optional<EventRule> &rule)
{
    return when(job, isDaemon, rule, QDir::homePath());
}

QString Words::tildePath(const QString &path, const QString &home)
{
    // Without a home folder there is nothing to abbreviate; "" + "/" would match every full path.
    if (home.isEmpty())
        return path;
    // The slash makes the match end at a folder boundary, so home "/Users/user" does not match
    // "/Users/username/x".
    const QString prefix = home + u'/';
    // Cutting at the length of home, not of the prefix, keeps the slash that follows the "~".
    if (path.startsWith(prefix))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}
