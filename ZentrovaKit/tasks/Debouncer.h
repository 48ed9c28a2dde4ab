#pragma once
/// Acts once a burst of changes has been quiet for a while (a trailing-edge debounce). The agent
/// notes every network change and checks `quiet` + 0.5 seconds after each; time comes in as an
/// argument, so a test sets the clock by passing the moments it wants.
///
/// Example:
///     Debouncer debouncer(5);
///     debouncer.note(t0);
///     debouncer.note(t0.addSecs(3));
///     debouncer.due(t0.addMSecs(7900));  // false: 4.9 s since the last change
///     debouncer.due(t0.addSecs(8));      // true, and the burst is over
///     debouncer.due(t0.addSecs(9));      // false

#include <QDateTime>
#include <optional>

struct Debouncer {
    double quiet = 0;                    ///< seconds without a change before acting
    std::optional<QDateTime> pendingSince; ///< the first change of the current burst
    std::optional<QDateTime> last;         ///< the latest change

    explicit Debouncer(double quietSeconds);

    /// Records one change at `now`.
    void note(const QDateTime &now);

    /// True when at least `quiet` seconds have passed since the latest change; it then forgets
    /// the burst. False when nothing is pending, too little time has passed, or either time is
    /// invalid.
    bool due(const QDateTime &now);

    bool operator==(const Debouncer &) const = default;
};
