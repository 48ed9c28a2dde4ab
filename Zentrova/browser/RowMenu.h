#pragma once
/// The context menu of one job table row; it acts on the row it was built for, which need not be
/// the selected one. Items, in order, with when they are enabled ("own": the job is the
/// program's task or the user's own by label prefix):
///     "Run Now"              own                       AppModel::runNow
///     "Turn On" / "Turn Off" own                       AppModel::setEnabled (on for "Turn On")
///     "Edit…"                the program's task        AppModel::editTask
///     "Export…"              the program's task        AppModel::exportTask
///     ---
///     "Show Plist in Finder" always                    the workspace reveals the plist
///     "Copy Label"           always                    the clipboard holds the label as plain text
///     ---
///     "Delete…"              own                       sets AppModel::pendingDelete to the row
/// The second item reads "Turn On" when the row is turned off or launchd does not list it, else
/// "Turn Off" (RowMenu::turnsOn, the toolbar's rule too). Unlike the toolbar, Run Now here does not
/// ask for the job to be on.
///
/// Commands, by object name: "rowRunNow", "rowTurn", "rowEdit", "rowExport", "rowShowPlist",
/// "rowCopyLabel", "rowDelete"; the menu itself is "rowMenu".
///
/// Example: (new RowMenu(model, row, table))->popup(QCursor::pos());

#include "Zentrova/model/JobRow.h"

#include <QMenu>

class AppModel;

class RowMenu final : public QMenu
{
    Q_OBJECT
public:
    /// Deletes itself when closed.
    RowMenu(AppModel &model, JobRow row, QWidget *parent = nullptr);

    const JobRow &row() const { return m_row; }

    /// Whether turning the row on is what its Turn item offers: it is turned off, or launchd does
    /// not list it.
    static bool turnsOn(const JobRow &row);

private:
    QAction *addCommand(const QString &title, const char *name, bool enabled);

    AppModel &m_model;
    JobRow m_row;
};
