/*
 * Builds, classifies and describes the values that say when a task starts. The factories wrap
 * their arguments, unchecked, in one alternative of the variant `value`; kind() turns that
 * alternative's position into an enum value, and summary() and agentEvent() branch on what is
 * held. kindName(), title() and needsAgent() work on the bare enum, and kindFromName() inverts
 * kindName() by searching allKinds(). A new kind therefore has to be placed by hand in the enum,
 * the variant, allKinds() and the switches that describe it.
 */
#include "tasks/Trigger.h"

#include "launchd/Words.h"
#include "text/Text.h"

#include <QDir>
#include <utility>

Trigger Trigger::daily(qint64 hour, qint64 minute)
{
    return {Daily{hour, minute}};
}

Trigger Trigger::weekly(QList<qint64> weekdays, qint64 hour, qint64 minute)
{
    // The list is kept as given, with its order and duplicates, so {1, 3} and {3, 1} make unequal
    // triggers although both read "Monday and Wednesday" in a summary.
    return {Weekly{std::move(weekdays), hour, minute}};
}

Trigger Trigger::monthly(qint64 day, qint64 hour, qint64 minute)
{
    return {Monthly{day, hour, minute}};
}

Trigger Trigger::once(qint64 month, qint64 day, qint64 hour, qint64 minute)
{
    return {Once{month, day, hour, minute}};
}

Trigger Trigger::everyMinutes(qint64 minutes)
{
    return {EveryMinutes{minutes}};
}

Trigger Trigger::atLogin()
{
    return {AtLogin{}};
}

Trigger Trigger::folderChanges(QString path)
{
    return {FolderChanges{std::move(path)}};
}

Trigger Trigger::onWake()
{
    return {OnWake{}};
}

Trigger Trigger::onNetworkChange()
{
    return {OnNetworkChange{}};
}

Trigger Trigger::whenIdle(qint64 minutes)
{
    return {WhenIdle{minutes}};
}

Trigger Trigger::manual()
{
    return {Manual{}};
}

Trigger::Kind Trigger::kind() const
{
    // The cast holds only while `Value` lists its alternatives in the order of `Kind`: a Weekly
    // sits at index 1 and becomes Kind::Weekly. Reordering one list without the other would
    // mislabel triggers without a compile error.
    return Kind(value.index());
}

std::optional<Trigger::AgentStart> Trigger::agentEvent() const
{
    // The three alternatives tested here have to be the ones needsAgent() names, since the two are
    // written separately. Only idling carries a number; the other two leave idleMinutes empty.
    if (const auto *idle = std::get_if<WhenIdle>(&value))
        return AgentStart{AgentEvent::Idle, idle->minutes};
    if (std::holds_alternative<OnWake>(value))
        return AgentStart{AgentEvent::Wake, std::nullopt};
    if (std::holds_alternative<OnNetworkChange>(value))
        return AgentStart{AgentEvent::Network, std::nullopt};
    return std::nullopt;
}

// "at 9:30 AM" for the clock-time triggers.
static QString at(qint64 hour, qint64 minute)
{
    // The leading blank belongs to the phrase, so callers append it directly: "Every day" + at(7,
    // 5) gives "Every day at 7:05 AM".
    return QStringLiteral(" at ") + Words::time(hour, minute);
}

QString Trigger::summary(const QString &home) const
{
    // Each std::get below relies on kind() matching the held alternative; a mismatch would throw
    // std::bad_variant_access.
    switch (kind()) {
    case Kind::Daily: {
        const auto &daily = std::get<Daily>(value);
        return QStringLiteral("Every day") + at(daily.hour, daily.minute);
    }
    case Kind::Weekly: {
        const auto &weekly = std::get<Weekly>(value);
        return Words::calendar(weekly.weekdays) + at(weekly.hour, weekly.minute);
    }
    case Kind::Monthly: {
        const auto &monthly = std::get<Monthly>(value);
        return QStringLiteral("On day ") + QString::number(monthly.day) + QStringLiteral(" of every month")
            + at(monthly.hour, monthly.minute);
    }
    case Kind::Once: {
        const auto &once = std::get<Once>(value);
        // An out-of-range month is still described, not rejected: month 13, day 14 reads "Once, on
        // month 13 14".
        return QStringLiteral("Once, on ") + Words::monthName(once.month) + u' ' + QString::number(once.day)
            + at(once.hour, once.minute);
    }
    case Kind::EveryMinutes: {
        const qint64 minutes = std::get<EveryMinutes>(value).minutes;
        qint64 seconds = 0;
        // The builtin returns true when the product does not fit. 15 minutes become 900 seconds
        // and take the normal path; 153722867280912930 is the largest count that still fits.
        if (!__builtin_mul_overflow(minutes, 60, &seconds))
            return Words::interval(seconds);
        // Too many minutes to count in seconds: say what the interval phrase would say of the
        // exact product, which is a whole number of minutes and far from one day or one hour.
        if (minutes < 0)
            return Words::interval(0);
        // Days are tried before hours because every multiple of 1440 is also a multiple of 60.
        // 9223372036854774720 minutes give 6405119470038038 days, while 60 minutes more give
        // 153722867280912913 hours. Counts this large are never 1, so the plural is fixed.
        if (minutes % 1440 == 0)
            return QStringLiteral("Every ") + QString::number(minutes / 1440) + QStringLiteral(" days");
        if (minutes % 60 == 0)
            return QStringLiteral("Every ") + QString::number(minutes / 60) + QStringLiteral(" hours");
        return QStringLiteral("Every ") + QString::number(minutes) + QStringLiteral(" minutes");
    }
    case Kind::AtLogin:
        return QStringLiteral("At login");
    case Kind::FolderChanges:
        return QStringLiteral("When ") + Words::tildePath(std::get<FolderChanges>(value).path, home)
            + QStringLiteral(" changes");
    case Kind::OnWake:
        return QStringLiteral("When the Mac wakes");
    case Kind::OnNetworkChange:
        return QStringLiteral("When the network changes");
    case Kind::WhenIdle: {
        const qint64 minutes = std::get<WhenIdle>(value).minutes;
        // Only exactly 1 takes the singular; 0 and negative values are printed as they are with
        // the plural.
        return QStringLiteral("When the Mac has been idle ") + QString::number(minutes)
            + (minutes == 1 ? QStringLiteral(" minute") : QStringLiteral(" minutes"));
    }
    case Kind::Manual:
        return QStringLiteral("Only when started by hand");
    }
    return {};
}

QString Trigger::summary() const
{
    return summary(QDir::homePath());
}

QList<Trigger::Kind> Trigger::allKinds()
{
    // kindFromName() searches this list, so a kind left out here could not be found by its name.
    return {Kind::Daily,         Kind::Weekly, Kind::Monthly,         Kind::Once,
            Kind::EveryMinutes,  Kind::AtLogin, Kind::FolderChanges, Kind::OnWake,
            Kind::OnNetworkChange, Kind::WhenIdle, Kind::Manual};
}

QString Trigger::kindName(Kind kind)
{
    // These are the stored names, so changing one makes kindFromName() return nothing for text
    // saved under the old spelling.
    switch (kind) {
    case Kind::Daily:
        return QStringLiteral("daily");
    case Kind::Weekly:
        return QStringLiteral("weekly");
    case Kind::Monthly:
        return QStringLiteral("monthly");
    case Kind::Once:
        return QStringLiteral("once");
    case Kind::EveryMinutes:
        return QStringLiteral("everyMinutes");
    case Kind::AtLogin:
        return QStringLiteral("atLogin");
    case Kind::FolderChanges:
        return QStringLiteral("folderChanges");
    case Kind::OnWake:
        return QStringLiteral("onWake");
    case Kind::OnNetworkChange:
        return QStringLiteral("onNetworkChange");
    case Kind::WhenIdle:
        return QStringLiteral("whenIdle");
    case Kind::Manual:
        return QStringLiteral("manual");
    }
    return {};
}

std::optional<Trigger::Kind> Trigger::kindFromName(QStringView name)
{
    // Only the incoming text is canonicalised. Case and blanks still count afterwards: "OnWake"
    // and "daily " match no kind.
    const QString canonical = Text::canonical(name.toString());
    for (const Kind kind : allKinds()) {
        if (kindName(kind) == canonical)
            return kind;
    }
    return std::nullopt;
}

bool Trigger::needsAgent(Kind kind)
{
    return kind == Kind::OnWake || kind == Kind::OnNetworkChange || kind == Kind::WhenIdle;
}

QString Trigger::title(Kind kind)
{
    // Titles name a kind without its values, so they differ from summary() where a value matters:
    // "Every few minutes" here, "Every 15 minutes" there.
    switch (kind) {
    case Kind::Daily:
        return QStringLiteral("Every day");
    case Kind::Weekly:
        return QStringLiteral("Every week");
    case Kind::Monthly:
        return QStringLiteral("Every month");
    case Kind::Once:
        return QStringLiteral("Once");
    case Kind::EveryMinutes:
        return QStringLiteral("Every few minutes");
    case Kind::AtLogin:
        return QStringLiteral("At login");
    case Kind::FolderChanges:
        return QStringLiteral("When a folder changes");
    case Kind::OnWake:
        return QStringLiteral("When the Mac wakes");
    case Kind::OnNetworkChange:
        return QStringLiteral("When the network changes");
    case Kind::WhenIdle:
        return QStringLiteral("When the Mac is idle");
    case Kind::Manual:
        return QStringLiteral("Only when I start it");
    }
    return {};
}
