#pragma once
/// The conditions that the run wrapper tests before each run of a task.
///
/// Example: TaskConditions{true, false, 5, std::nullopt}.summary() gives
/// {"Only on AC power", "Only when the Mac has been idle 5 minutes"}.

#include "tasks/HourWindow.h"

#include <QStringList>
#include <optional>

struct TaskConditions {
    bool acPower = false;               ///< only while on AC power
    bool network = false;               ///< only while a network is reachable
    std::optional<qint64> idleMinutes;  ///< only after this many idle minutes (1 to 1440)
    std::optional<HourWindow> window;   ///< only between these times of day

    /// True when no flag is set and neither optional is present.
    bool isEmpty() const;

    /// One line per condition that is set, in the order AC power, network, idle, window; empty
    /// when none is set.
    QStringList summary() const;

    bool operator==(const TaskConditions &) const = default;
};
