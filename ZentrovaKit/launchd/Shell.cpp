#include "launchd/Shell.h"
#include "text/Text.h"

#include <QFileInfo>
#include <QProcess>

CommandResult Shell::run(const QString &path, const QStringList &arguments, std::optional<double> timeoutSeconds)
{
    Q_UNUSED(timeoutSeconds)
    QProcess process;
    // Separate channels: standard output must come first in the result, whatever the child
    // interleaved. QProcess drains both pipes while it waits, so a full pipe never blocks the child.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QFileInfo(path).absoluteFilePath(), arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return CommandResult{-1, process.errorString()};
    process.waitForFinished(-1);

    const QString output = Text::decodeUtf8Strictly(process.readAllStandardOutput()).value_or(QString());
    const QString errors = Text::decodeUtf8Strictly(process.readAllStandardError()).value_or(QString());
    return CommandResult{process.exitCode(), output + errors};
}
