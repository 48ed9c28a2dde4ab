#include "checks/PlistLint.h"

#include "launchd/HelperPrograms.h"
#include "launchd/Shell.h"
#include "launchd/Words.h"

QString PlistLint::toolPath()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("/usr/bin/plutil");
#else
    return HelperPrograms::path(QStringLiteral("plutil"));
#endif
}

std::optional<QString> PlistLint::lint(const QString &path, const QString &tool, double limitSeconds)
{
    // The application lints the selected job while its detail loads: a tool that hangs on a file
    // must not leave the detail loading for ever.
    const CommandResult result = Shell::run(tool, {QStringLiteral("-lint"), path}, limitSeconds);
    if (result.timedOut) {
        // Shown as the finding's explanation, so it says what happened rather than quoting the
        // runner's note.
        return QStringLiteral("plutil didn't finish within ") + Words::duration(limitSeconds)
            + QStringLiteral(", so the plist couldn't be checked.");
    }
    if (result.status == 0)
        return std::nullopt;
    QString message = result.output.trimmed();
    const QString prefix = path + QStringLiteral(": ");
    if (message.startsWith(prefix))
        message.remove(0, prefix.size());
    return message;
}
