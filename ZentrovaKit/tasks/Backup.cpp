#include "tasks/Backup.h"

#include "launchd/LaunchJob.h"

#include <QFileInfo>
#include <QTimeZone>

Backup Backup::fromFile(const QString &folder, const QString &name)
{
    Backup backup;
    backup.path = folder + QLatin1Char('/') + name;

    std::optional<QString> label;
    // Other programs can put anything in Backups: only a regular plist file of a sensible size is
    // read, and never waited on.
    const auto parsed = LaunchJob::load(backup.path);
    if (const auto *job = std::get_if<LaunchJob>(&parsed))
        label = job->label;
    if (!label) {
        const QStringList pieces = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        label = pieces.isEmpty() ? QString() : pieces.first();
    }
    backup.label = *label;

    const QDateTime modified = QFileInfo(backup.path).lastModified();
    backup.saved = modified.isValid() ? modified : QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
    return backup;
}

QString Backup::rulePath(const QString &backupPath)
{
    const QString suffix = QStringLiteral(".plist");
    const QString base = backupPath.endsWith(suffix) ? backupPath.chopped(suffix.size()) : backupPath;
    return base + QStringLiteral(".json");
}
