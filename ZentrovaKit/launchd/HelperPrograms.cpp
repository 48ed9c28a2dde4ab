#include "launchd/HelperPrograms.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

QString HelperPrograms::pathFrom(const QString &programFolder, const QString &name)
{
    const QString helpers = QStringLiteral(PELLIMORE_HELPERS_DIR);
    const QString folder = QDir::cleanPath(programFolder);
    const bool amongHelpers = folder == helpers || folder.endsWith(u'/' + helpers);
    return QDir::cleanPath((amongHelpers ? folder : folder + u"/../"_s + helpers) + u'/' + name);
}

QString HelperPrograms::path(const QString &name)
{
    // Read once: Qt caches the program's path without a lock, and the library asks from worker
    // threads too.
    static const QString programFolder = QCoreApplication::applicationDirPath();
    return pathFrom(programFolder, name);
}
