#include "checks/PlistLint.h"

#include "launchd/HelperPrograms.h"
#include "launchd/Shell.h"

QString PlistLint::toolPath()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("/usr/bin/plutil");
#else
    return HelperPrograms::path(QStringLiteral("plutil"));
#endif
}

std::optional<QString> PlistLint::lint(const QString &path, const QString &tool)
{
    const CommandResult result = Shell::run(tool, {QStringLiteral("-lint"), path});
    if (result.status == 0)
        return std::nullopt;
    QString message = result.output.trimmed();
    const QString prefix = path + QStringLiteral(": ");
    if (message.startsWith(prefix))
        message.remove(0, prefix.size());
    return message;
}
