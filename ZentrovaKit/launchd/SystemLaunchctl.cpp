#include "launchd/SystemLaunchctl.h"
#include "launchd/Shell.h"

QString SystemLaunchctl::toolPath()
{
    return QStringLiteral(PELLIMORE_LAUNCHCTL);
}

CommandResult SystemLaunchctl::run(const QStringList &arguments)
{
    return Shell::run(toolPath(), arguments);
}
