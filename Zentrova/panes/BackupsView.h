#pragma once
/// The tool pane "Deleted (Backups)": the plist copies the task service keeps in its Backups
/// folder, each with Show in Finder and Restore. A column at the left, at most 900 pixels wide, 16
/// pixels between its parts: a PaneHeader; then either the empty state ("No backups", at least 220
/// pixels high) or one row per backup in the snapshot's order (newest first), 8 pixels apart. A
/// row, on a faint rounded box: the symbol "doc.badge.clock"; the backup's label over "Saved
/// <date and time>", with " · a job with this label exists now" while "<label>.plist" is in the
/// user's LaunchAgents folder; a borderless Show in Finder button; and "Restore", disabled while
/// the label is in use. The rows follow every snapshot, and the label-in-use test is made again
/// each time the pane is shown.
///
/// It changes nothing itself: Restore is AppModel::restoreBackup, which reports and refreshes;
/// Show in Finder asks the model's workspace to show the file selected.
///
/// Widgets, by object name: "backupsHeader" (PaneHeader); "noBackups" holding "noBackupsSymbol",
/// "noBackupsTitle" and "noBackupsDescription"; "backupRow" per backup holding "backupSymbol"
/// (QLabel), "backupLabel", "backupSaved" (ElidedLabel), "showBackup" (QToolButton) and
/// "restoreBackup" (QPushButton).
///
/// Example: mainView->setToolPane(Pane::Backups, new BackupsView(model));

#include "tasks/Backup.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QWidget>

class AppModel;
class QVBoxLayout;
struct ZentrovaPaths;

class BackupsView final : public QWidget
{
    Q_OBJECT
public:
    explicit BackupsView(AppModel &model, QWidget *parent = nullptr);

    /// The header's subtitle.
    static QString subtitle();
    /// Whether a job with the backup's label is in the user's LaunchAgents folder now: a file (or
    /// a link, even a broken one) named "<label>.plist" there.
    static bool labelInUse(const Backup &backup, const ZentrovaPaths &paths);
    /// "Saved " and the date with its abbreviated month, day, year and short time in `locale`,
    /// read in `zone` ("Saved May 6, 2024, 9:00 AM"); with " · a job with this label exists now"
    /// after it when `inUse`.
    static QString savedText(const Backup &backup, bool inUse, const QLocale &locale, const QTimeZone &zone);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateRows();

    AppModel &m_model;
    QWidget *m_rows;
};
