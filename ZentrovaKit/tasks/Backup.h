#pragma once
/// One plist copy in the Backups folder: kept when a job is deleted or a task is replaced, and
/// offered for restoring.
///
/// Example: Backup::fromFile(paths.backupsFolder(), u"local.pellimore.x 2024-01-02 150405.plist"_s)

#include <QDateTime>
#include <QString>

struct Backup {
    QString path;    ///< full path of the file in the Backups folder
    QString label;   ///< the job label that the file holds
    QDateTime saved; ///< the file's modification date

    /// The backup named `name` in `folder`; never fails. The label is the plist's Label, or, when
    /// the file cannot be read (it is read as `LaunchJob::load` reads: a regular file within its
    /// size limit, never waited on) or parsed, the name's first space-separated piece (empty
    /// without one). A file without a readable date is dated 1 January of the year 1, so it sorts last.
    static Backup fromFile(const QString &folder, const QString &name);

    /// Where the agent rule of a deleted task is kept beside its backup at `backupPath`: the same
    /// name with ".json" in place of ".plist" ("local.x 2024-01-02 150405.json"), a document in
    /// the format of "events.json" holding that one rule. A plist cannot carry the rule.
    static QString rulePath(const QString &backupPath);

    bool operator==(const Backup &) const = default;
};
