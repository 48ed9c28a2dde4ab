#include "launchd/SystemLaunchctl.h"
#include "launchd/Shell.h"

CommandResult SystemLaunchctl::run(const QStringList &arguments)
{
    return Shell::run(QStringLiteral("/bin/launchctl"), arguments);
}
