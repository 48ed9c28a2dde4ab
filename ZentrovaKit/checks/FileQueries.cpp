#include "checks/FileQueries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

bool SystemFileQueries::exists(const QString &path) const
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool SystemFileQueries::isFolder(const QString &path) const
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool SystemFileQueries::isExecutableFile(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // access() answers for this user and process, as launchd will when it starts the job.
    return info.exists() && !info.isDir() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

QString SystemFileQueries::homePath() const
{
    return QDir::homePath();
}
