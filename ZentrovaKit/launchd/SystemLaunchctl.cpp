/*
 * Hands each launchctl command to Shell::run with the program and time limit fixed at
 * construction; the default program is chosen at compile time, by platform.
 */
#include "launchd/SystemLaunchctl.h"
#include "launchd/HelperPrograms.h"
#include "launchd/Shell.h"

QString SystemLaunchctl::toolPath()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("/bin/launchctl");
#else
    return HelperPrograms::path(QStringLiteral("launchctl"));
#endif
}

SystemLaunchctl::SystemLaunchctl(QString program, double limitSeconds)
    : m_program(std::move(program)), m_limitSeconds(limitSeconds)
{
}

CommandResult SystemLaunchctl::run(const QStringList &arguments)
{
    return Shell::run(m_program, arguments, m_limitSeconds);
}
