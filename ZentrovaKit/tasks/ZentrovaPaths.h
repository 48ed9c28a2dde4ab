#pragma once
/// Where one user's files of the program live: the LaunchAgents folder that holds task plists, the
/// support folder (run wrapper, run history, backups, agent rules and log) and the wrapper's file
/// name. Nothing here creates a folder; each writer creates what it needs first.
///
/// Example: ZentrovaPaths paths(QDir::homePath());
///          paths.plistURL(u"local.pellimore.backup"_s) gives "<home>/Library/LaunchAgents/local.pellimore.backup.plist".

#include <QString>

struct ZentrovaPaths {
    /// The paths of the user whose home folder is `home`. The support folder is
    /// "Library/Application Support/Pellimore" unless only the folder of the former name exists,
    /// which is then kept in use together with the former wrapper name.
    explicit ZentrovaPaths(const QString &home);
    ZentrovaPaths(QString launchAgents, QString support, QString wrapperName);

    QString launchAgents; ///< the user's "Library/LaunchAgents" folder
    QString support;      ///< the program's support folder
    QString wrapperName;  ///< the run wrapper's file name, "pellimore-run" or "<former>-run"

    QString plistURL(const QString &label) const; ///< launchAgents / label + ".plist"
    QString binFolder() const;                     ///< support / "bin"
    QString historyFolder() const;                 ///< support / "History"
    QString backupsFolder() const;                 ///< support / "Backups"
    QString eventsFile() const;                    ///< support / "events.json"

    bool operator==(const ZentrovaPaths &) const = default;
};
