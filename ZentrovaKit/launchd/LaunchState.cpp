/*
 * Takes a snapshot of launchd by running four launchctl queries and handing each output to the
 * parser for its format. The lookups then read the stored tables and run no command, so a later
 * change in launchd shows up after another read. Both lookups return nullopt for a label their
 * table lacks.
 */
#include "launchd/LaunchState.h"
#include "launchd/LaunchctlParse.h"
#include "launchd/Launchctl.h"

LaunchState LaunchState::read(Launchctl &launchctl, quint32 uid)
{
    LaunchState state;
    state.user = LaunchctlParse::list(launchctl.run({QStringLiteral("list")}).output);
    state.system = LaunchctlParse::services(launchctl.run({QStringLiteral("print"), QStringLiteral("system")}).output);
    state.userDisabled = LaunchctlParse::disabled(
        launchctl.run({QStringLiteral("print-disabled"), QStringLiteral("gui/") + QString::number(uid)}).output);
    state.systemDisabled =
        LaunchctlParse::disabled(launchctl.run({QStringLiteral("print-disabled"), QStringLiteral("system")}).output);
    return state;
}

std::optional<LoadedJob> LaunchState::loaded(const QString &label, bool daemon) const
{
    const QHash<QString, LoadedJob> &jobs = daemon ? system : user;
    const auto found = jobs.constFind(label);
    if (found == jobs.constEnd())
        return std::nullopt;
    return *found;
}

// Test the optional before its value: an override listed as enabled gives an engaged optional
// holding false.
std::optional<bool> LaunchState::isDisabled(const QString &label, bool daemon) const
{
    const QHash<QString, bool> &flags = daemon ? systemDisabled : userDisabled;
    const auto found = flags.constFind(label);
    if (found == flags.constEnd())
        return std::nullopt;
    return *found;
}
