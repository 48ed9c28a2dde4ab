#include "launchd/SystemLaunchctl.h"
#include "launchd/Shell.h"

QString SystemLaunchctl::toolPath()
{
    return QStringLiteral(PELLIMORE_LAUNCHCTL);
}

SystemLaunchctl::SystemLaunchctl(QString program, double limitSeconds)
    : m_program(std::move(program)), m_limitSeconds(limitSeconds)
{
}

CommandResult SystemLaunchctl::run(const QStringList &arguments)
{
    return Shell::run(m_program, arguments, m_limitSeconds);
}
