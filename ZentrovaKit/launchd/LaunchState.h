#pragma once
/// What launchctl reports about loaded jobs and disabled overrides, in the user's domain and in
/// the system domain. LaunchState() is empty: what is shown before the first read.
///
/// Example:
///     const LaunchState state = LaunchState::read(launchctl, getuid());
///     if (const auto loaded = state.loaded(entry.label, entry.source.isDaemon)) ...

#include "launchd/LoadedJob.h"

#include <QHash>
#include <QString>
#include <optional>

class Launchctl;

struct LaunchState
{
    QHash<QString, LoadedJob> user;       ///< from ("list")
    QHash<QString, LoadedJob> system;     ///< from the services block of ("print", "system")
    QHash<QString, bool> userDisabled;    ///< from ("print-disabled", "gui/<uid>")
    QHash<QString, bool> systemDisabled;  ///< from ("print-disabled", "system")

    bool operator==(const LaunchState &) const = default;

    /// Runs the four reading commands in that order and parses their output; exit statuses are
    /// ignored, so a failing command gives whatever its output parses to (normally nothing).
    static LaunchState read(Launchctl &launchctl, quint32 uid);

    /// The entry of `system` when `daemon`, else of `user`; nothing when that map lacks the label.
    std::optional<LoadedJob> loaded(const QString &label, bool daemon) const;

    /// The entry of `systemDisabled` when `daemon`, else of `userDisabled`; nothing when unlisted.
    std::optional<bool> isDisabled(const QString &label, bool daemon) const;
};
