#include "schedule/ScheduleProposal.h"

#include "launchd/Words.h"

std::optional<Trigger> ScheduleProposal::trigger() const
{
    if (!missing.isEmpty())
        return std::nullopt;
    const qint64 h = hour.value_or(0);
    const qint64 m = minute.value_or(0);
    switch (kind) {
    case Trigger::Kind::Daily:
        return Trigger::daily(h, m);
    case Trigger::Kind::Weekly:
        if (weekdays)
            return Trigger::weekly(*weekdays, h, m);
        break;
    case Trigger::Kind::Monthly:
        if (monthDay)
            return Trigger::monthly(*monthDay, h, m);
        break;
    case Trigger::Kind::Once:
        if (date)
            return Trigger::once(date->month, date->day, h, m);
        break;
    case Trigger::Kind::EveryMinutes:
        if (everyMinutes)
            return Trigger::everyMinutes(*everyMinutes);
        break;
    case Trigger::Kind::WhenIdle:
        if (idleMinutes)
            return Trigger::whenIdle(*idleMinutes);
        break;
    case Trigger::Kind::AtLogin:
        return Trigger::atLogin();
    case Trigger::Kind::OnWake:
        return Trigger::onWake();
    case Trigger::Kind::OnNetworkChange:
        return Trigger::onNetworkChange();
    case Trigger::Kind::Manual:
        return Trigger::manual();
    case Trigger::Kind::FolderChanges:
        break;
    }
    return std::nullopt;
}

QString ScheduleProposal::summary() const
{
    const std::optional<Trigger> made = trigger();
    QString text = made ? made->summary() : Trigger::title(kind);
    if (window) {
        text += QStringLiteral(", only between ") + Words::time(window->start / 60, window->start % 60)
            + QStringLiteral(" and ") + Words::time(window->end / 60, window->end % 60);
    }
    return text;
}
