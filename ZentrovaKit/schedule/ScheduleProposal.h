#pragma once
/// What one typed schedule sentence proposes for a task's When settings: a trigger kind with the
/// values that kind needs, the notes the user should read, the values still to set, and whether
/// the rules alone made it. `ProposalBuilder::propose` makes it.
///
/// Example:
///     ScheduleProposal proposal(Trigger::Kind::Weekly);
///     proposal.weekdays = QList<qint64>{1, 3};
///     proposal.hour = 9;
///     proposal.minute = 0;
///     proposal.summary();  // "Every Monday and Wednesday at 9:00 AM"
///     proposal.nextRuns(now, 3, zone);  // the next three of those runs after `now`

#include "tasks/HourWindow.h"
#include "tasks/Trigger.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTimeZone>
#include <optional>

struct ScheduleProposal {
    /// The date of a one-off task, without a year.
    struct Date {
        qint64 month = 1;
        qint64 day = 1;
        bool operator==(const Date &) const = default;
    };

    Trigger::Kind kind = Trigger::Kind::Daily;
    std::optional<qint64> hour;                ///< 0-23, for the timed kinds
    std::optional<qint64> minute;              ///< 0-59
    std::optional<QList<qint64>> weekdays;     ///< launchd numbering, 0 = Sunday ... 6 = Saturday
    std::optional<qint64> monthDay;            ///< of a monthly task
    std::optional<Date> date;                  ///< of a one-off task
    std::optional<qint64> everyMinutes;        ///< 1 to 1,440
    std::optional<qint64> idleMinutes;         ///< 1 to 240
    std::optional<HourWindow> window;          ///< hours the task may run in
    QStringList notes;                         ///< remarks for the user, in the order made
    QStringList missing;                       ///< values the user must still set, in a fixed order
    bool byRules = false;                      ///< true when no answer of the model was used

    ScheduleProposal() = default;
    /// That kind, every optional field absent, both lists empty, `byRules` false.
    explicit ScheduleProposal(Trigger::Kind kind) : kind(kind) {}

    /// The trigger the proposal makes, or nothing while `missing` is not empty or the kind's value
    /// is absent. An absent hour or minute counts as 0. A folder trigger is never made: a sentence
    /// does not name the folder.
    std::optional<Trigger> trigger() const;

    /// The trigger's one-line description, or the kind's title when there is no trigger yet,
    /// followed by ", only between <start> and <end>" when there is a window.
    QString summary() const;

    /// Up to `count` next runs strictly after `start`, ascending, in `zone`. Empty unless the
    /// proposal makes a complete daily, weekly, monthly or once trigger. A one-off (once) proposal
    /// lists its one next date whatever the count, 0 or less included; the others list nothing for
    /// a count of 0 or less.
    QList<QDateTime> nextRuns(const QDateTime &start, int count, const QTimeZone &zone) const;

    bool operator==(const ScheduleProposal &) const = default;
};
