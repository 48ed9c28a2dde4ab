#pragma once
/// The hours of the day in which a task may run, in minutes since midnight. A window whose end is
/// earlier than its start runs over midnight.
///
/// Example: HourWindow(22, 0, 6, 0).wrapperArgument() gives "2200-0600", and
/// HourWindow::fromWrapperArgument(u"0930-1715") gives the window from 570 to 1035.

#include <QString>
#include <QStringView>
#include <optional>

struct HourWindow {
    qint64 start = 0; ///< minutes since midnight; 0 to 1439 when valid
    qint64 end = 0;   ///< minutes since midnight; 0 to 1439 when valid

    HourWindow() = default;
    HourWindow(qint64 start, qint64 end);
    /// start = startHour × 60 + startMinute, end likewise. A result beyond the 64-bit range
    /// saturates, so the validation refuses it instead of the arithmetic overflowing.
    HourWindow(qint64 startHour, qint64 startMinute, qint64 endHour, qint64 endMinute);

    /// Whether the minute of the day lies in the window: start inclusive, end exclusive, over
    /// midnight when end < start; a window whose ends are equal contains every minute.
    bool contains(qint64 minute) const;

    /// The run wrapper's "--between" text, "HHMM-HHMM" (each part zero-padded to two digits).
    QString wrapperArgument() const;

    /// The window that a "--between" text denotes, or nothing. Empty pieces between dashes are
    /// skipped ("0930--1715" reads like "0930-1715"); each of the two pieces must be four ASCII
    /// characters reading as a number (a leading "+" allowed) below 2400 whose last two digits
    /// are below 60.
    static std::optional<HourWindow> fromWrapperArgument(QStringView text);

    /// "between 9:00 AM and 5:15 PM", with " (overnight)" added when end < start.
    QString summary() const;

    bool operator==(const HourWindow &) const = default;
};
