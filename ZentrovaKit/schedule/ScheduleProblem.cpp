/*
 * Builds the three kinds of problem and turns one into the sentence the user reads. The factories
 * pair a kind with its quoted text, and the message is put together when asked for, so equality
 * rests on kind and text, not on wording.
 */
#include "schedule/ScheduleProblem.h"

#include "launchd/Brand.h"

ScheduleProblem ScheduleProblem::unsupported(const QString &phrase)
{
    return {Kind::Unsupported, phrase};
}

ScheduleProblem ScheduleProblem::impossibleDate(const QString &date)
{
    return {Kind::ImpossibleDate, date};
}

ScheduleProblem ScheduleProblem::nothingFound()
{
    return {Kind::NothingFound, QString()};
}

QString ScheduleProblem::message() const
{
    switch (kind) {
    case Kind::Unsupported:
        return Brand::name() + QStringLiteral(" can’t schedule “") + text
            + QStringLiteral("” (launchd has no such schedule). Describe one it can, or set it below.");
    case Kind::ImpossibleDate:
        return QStringLiteral("“") + text
            + QStringLiteral("” isn’t a real date. Check the day and month, or set the date below.");
    // Leaves the switch for the shared return below, which needs no quoted text.
    case Kind::NothingFound:
        break;
    }
    return QStringLiteral("No time, day or event found in that. Try “every weekday at 7:30” or “every 15 minutes”.");
}
