#pragma once
/// The job table's rows as a Qt table model, reset as a whole from AppModel's visible rows of the
/// shown pane (the rows come filtered and sorted: the table never sorts or filters). The columns,
/// left to right, are the sort keys of RowSort::Key in the same order: "Status", "Name",
/// "Schedule", "Last Run", "Last Result", "Next Run".
///
/// Cells (Qt::DisplayRole): the status's word; the name; the schedule; the last run relative to
/// now ("3 hours ago") or "—"; the last result; the next run's month, day and time
/// ("Mar 5, 9:30 AM") or "—". Texts that come from files are plain and kept to one line, except
/// the schedule (two lines). Qt::ForegroundRole: "—" in the secondary colour; the last result
/// secondary without an exit status, red for a non-zero one. Qt::ToolTipRole: the schedule and the
/// last result in full. Qt::AccessibleTextRole of the status: "Status: " and the word. The roles
/// below give the delegate and the views what they draw and look up.
///
/// Example:
///     table.setRows(model.visibleRows(model.pane()), {services.now(), services.timeZone, services.locale});
///     table.rowOf(*model.selection()); // the row index of the selected plist, or -1

#include "Zentrova/model/JobRow.h"
#include "Zentrova/model/RowSort.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QTimeZone>

class JobTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { StatusColumn, NameColumn, ScheduleColumn, LastRunColumn, LastResultColumn, NextRunColumn, ColumnCount };

    enum Role {
        PathRole = Qt::UserRole, ///< the row's plist path (every column)
        LabelRole,               ///< the label shown under the name: empty when it equals the name
        StatusRole,              ///< the status's raw value (status column)
        SymbolRole,              ///< the status's symbol name (status column)
        TintRole,                ///< the status's tint, a QColor (status column)
    };

    /// What the texts depend on besides the rows: the present moment, the user's zone and locale.
    struct Clock {
        QDateTime now;
        QTimeZone zone;
        QLocale locale;
    };

    explicit JobTableModel(QObject *parent = nullptr);

    /// Replaces every row (a model reset).
    void setRows(QList<JobRow> rows, Clock clock);
    const QList<JobRow> &rows() const { return m_rows; }
    /// The index of the row whose plist path is `path`; -1 when none.
    int rowOf(const QString &path) const;

    /// The widest texts a column writes, for the columns whose texts come from a closed set: the
    /// widest relative times of Last Run and, in `locale`, the month, day and time of Next Run at
    /// each month's widest; none for the others (their texts come from the jobs).
    static QStringList widestTexts(int column, const QLocale &locale);

    /// The sort key of a column, and back.
    static RowSort::Key sortKey(int column);
    static int columnOf(RowSort::Key key);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(const JobRow &row, int column) const;
    QVariant foreground(const JobRow &row, int column) const;

    QList<JobRow> m_rows;
    Clock m_clock;
};
