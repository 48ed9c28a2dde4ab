#pragma once
/// The upper half of the main window's job panes: the shown pane's title and a sentence about it
/// (with a small busy indicator while the job list loads), five counts over the pane's rows (jobs,
/// running now, need a look, turned off, with run history), and the sortable table of the rows:
/// AppModel::visibleRows of the model's pane, taken once each time something it shows changes
/// (a new snapshot, the pane, the search text, the sort order).
///
/// It changes nothing itself. The table's selection is bound to AppModel::selection by plist path
/// (put back by path after every reload, without reporting it); a header click writes the sort
/// order (the clicked column first, a second click reverses it, the earlier comparators after it);
/// the row menu (RowMenu) acts on the clicked row; a double-click opens the editor for the
/// program's own tasks and does nothing for other jobs. When the pane has no rows and no load runs,
/// an empty state over the table says why: "No matches" (with the search text quoted) while
/// searching, else "Nothing needs a look" for Needs a Look, else "No jobs here" (with "Click New
/// Task to make your first one." for My Tasks).
///
/// The columns start at their ideal widths and share what the table has; Last Run and Next Run
/// are never narrower than a cell that draws the widest time they write whole (the table's font
/// at its fractional widths, the style's margins), and when the table is short of even the least
/// widths, Schedule and Last Result (whose tooltips hold their whole text) give up the
/// difference, down to half their least widths.
///
/// Widgets, by object name: "listTitle", "listSubtitle" (ElidedLabel), "loadingIndicator", the
/// Stats "countJobs", "countRunning", "countNeedALook", "countOff", "countWithHistory", the table
/// "jobTable" (a QTableView over JobTableModel), and "emptyState" holding "emptySymbol",
/// "emptyTitle" and "emptyDescription".
///
/// Example: auto *list = new JobListView(model, parent);

#include "Zentrova/model/JobRow.h"
#include "Zentrova/model/Pane.h"

#include <QWidget>

class AppModel;
class ElidedLabel;
class JobTableModel;
class QLabel;
class QProgressBar;
class QTableView;
class Stat;

class JobListView final : public QWidget
{
    Q_OBJECT
public:
    explicit JobListView(AppModel &model, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    JobTableModel *tableModel() const { return m_tableModel; }

    /// The header texts of a job pane: "My Tasks" with "Tasks made in Pellimore and your own jobs
    /// in ~/Library/LaunchAgents. You can run, turn off and delete these.", and so on. Tool panes
    /// give nothing.
    static QString subtitle(Pane pane);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void showLoading();
    void updateEmptyState();
    void putBackSelection();
    void tableSelectionMoved();
    void headerClicked(int column, Qt::SortOrder order);
    void showRowMenu(const QPoint &position);
    void openRow(const QModelIndex &index);
    std::optional<JobRow> rowAt(const QModelIndex &index) const;
    void fitColumns();
    void keepColumnWithinLimits(int column, int width);

    // Widths of the table's columns in pixels: least, ideal, most (0: no most).
    struct ColumnWidth {
        int least;
        int ideal;
        int most;
    };
    ColumnWidth columnWidth(int column) const;

    AppModel &m_model;
    ElidedLabel *m_title;
    ElidedLabel *m_subtitle;
    QProgressBar *m_loading;
    Stat *m_jobs;
    Stat *m_running;
    Stat *m_needALook;
    Stat *m_off;
    Stat *m_withHistory;
    QTableView *m_table;
    JobTableModel *m_tableModel;
    QWidget *m_emptyState;
    QLabel *m_emptySymbol;
    ElidedLabel *m_emptyTitle;
    ElidedLabel *m_emptyDescription;
    QList<ColumnWidth> m_columnWidths;
    bool m_columnsSetByUser = false;
    bool m_fittingColumns = false;
};
