/*
 * Turns a list of job rows and one clock reading into cell texts, colours and role values, worked
 * out anew at each request instead of being stored. setRows() is the one way in: it exchanges rows
 * and clock within a single model reset, after which views ask again through data(). There,
 * display and accessibility texts go through text() and colours through foreground(), so both see
 * the same row and clock. Static helpers map columns to sort keys and supply sample texts for
 * measuring column widths, without needing any rows.
 */
#include "Zentrova/browser/JobTableModel.h"

#include "Zentrova/browser/DateTexts.h"
#include "Zentrova/browser/StatusPresentation.h"
#include "Zentrova/widgets/Tints.h"

#include <QApplication>

using namespace Qt::StringLiterals;

static const QString emDash = u"—"_s;

// A text read from a file on one line: line breaks and other control characters become spaces,
// so a cell never grows lines the table has no room for.
static QString oneLine(const QString &text)
{
    // Characters are replaced one for one, so the length stays the same: "a\r\nb" becomes "a" and
    // "b" with two spaces between. Tabs go too, being control characters; the two Unicode
    // separators are named because they belong to other categories.
    QString line = text;
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line;
}

JobTableModel::JobTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void JobTableModel::setRows(QList<JobRow> rows, Clock clock)
{
    // Rows and clock must both change between the begin and end calls, or a view could read new
    // rows against the old time. A reset also invalidates the indexes views hold, so a selection
    // has to be found again, for instance with rowOf().
    beginResetModel();
    m_rows = std::move(rows);
    m_clock = std::move(clock);
    endResetModel();
}

int JobTableModel::rowOf(const QString &path) const
{
    // A linear search; if two rows had the same path, the first would win.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).entry.path == path)
            return int(i);
    }
    return -1;
}

QStringList JobTableModel::widestTexts(int column, const QLocale &locale)
{
    // The dash is a candidate too, since a job without a last run shows it.
    if (column == LastRunColumn)
        return DateTexts::widestRelatives() << emDash;
    if (column != NextRunColumn)
        return {};
    // Two-digit days and hours, before and after noon, in every month's abbreviation.
    QStringList texts{emDash};
    // Day 28 exists in each month, and UTC on both sides keeps the zone conversion from moving the
    // day or hour. With the dash this makes 1 + 12 × 2 = 25 texts.
    for (int month = 1; month <= 12; ++month) {
        for (const QTime time : {QTime(10, 58), QTime(22, 58)})
            texts.append(DateTexts::monthDayTime(QDateTime(QDate(2024, month, 28), time, QTimeZone::utc()), locale,
                                                 QTimeZone::utc()));
    }
    return texts;
}

RowSort::Key JobTableModel::sortKey(int column)
{
    switch (column) {
    case NameColumn: return RowSort::Key::Name;
    case ScheduleColumn: return RowSort::Key::Schedule;
    case LastRunColumn: return RowSort::Key::LastRun;
    case LastResultColumn: return RowSort::Key::LastResult;
    case NextRunColumn: return RowSort::Key::NextRun;
    // Covers the status column and also a number that is no column, such as -1.
    default: return RowSort::Key::Status;
    }
}

int JobTableModel::columnOf(RowSort::Key key)
{
    switch (key) {
    case RowSort::Key::Status: return StatusColumn;
    case RowSort::Key::Name: return NameColumn;
    case RowSort::Key::Schedule: return ScheduleColumn;
    case RowSort::Key::LastRun: return LastRunColumn;
    case RowSort::Key::LastResult: return LastResultColumn;
    case RowSort::Key::NextRun: return NextRunColumn;
    }
    return StatusColumn;
}

int JobTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JobTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString JobTableModel::text(const JobRow &row, int column) const
{
    switch (column) {
    case StatusColumn: return StatusPresentation::text(row.status);
    case NameColumn: return oneLine(row.name);
    case ScheduleColumn: return row.schedule;
    // "Now" is the moment given to setRows(), so relative times stand still until the rows are set
    // again.
    case LastRunColumn: return row.lastRun ? DateTexts::relative(*row.lastRun, m_clock.now, m_clock.zone) : emDash;
    case LastResultColumn: return oneLine(row.resultText());
    case NextRunColumn: return row.nextRun ? DateTexts::monthDayTime(*row.nextRun, m_clock.locale, m_clock.zone) : emDash;
    default: return {};
    }
}

QVariant JobTableModel::foreground(const JobRow &row, int column) const
{
    // Read at each call, so a changed application palette shows at the next repaint without a
    // model reset.
    const QPalette palette = QApplication::palette();
    switch (column) {
    case LastRunColumn:
        return row.lastRun ? Tints::primary(palette) : Tints::secondary(palette);
    case NextRunColumn:
        return row.nextRun ? Tints::primary(palette) : Tints::secondary(palette);
    case LastResultColumn:
        // Tested before the value is read: no exit status differs from exit status 0, which gets
        // the primary colour.
        if (!row.lastExit)
            return Tints::secondary(palette);
        return *row.lastExit != 0 ? Tints::red() : Tints::primary(palette);
    default:
        return {};
    }
}

QVariant JobTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const JobRow &row = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, column);
    case Qt::ForegroundRole:
        return foreground(row, column);
    case Qt::ToolTipRole:
        if (column == ScheduleColumn || column == LastResultColumn)
            return text(row, column);
        return {};
    case Qt::AccessibleTextRole:
        return column == StatusColumn ? StatusPresentation::accessibleText(row.status) : text(row, column);
    case PathRole:
        return row.entry.path;
    case LabelRole:
        // The raw texts are compared, before control characters are replaced. An empty answer
        // makes the delegate draw the name alone, centred in the row.
        return row.entry.label != row.name ? oneLine(row.entry.label) : QString();
    case StatusRole:
        return int(row.status);
    case SymbolRole:
        return StatusPresentation::symbol(row.status);
    case TintRole:
        return StatusPresentation::tint(row.status, QApplication::palette());
    default:
        return {};
    }
}

QVariant JobTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers fall to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case StatusColumn: return u"Status"_s;
    case NameColumn: return u"Name"_s;
    case ScheduleColumn: return u"Schedule"_s;
    case LastRunColumn: return u"Last Run"_s;
    case LastResultColumn: return u"Last Result"_s;
    case NextRunColumn: return u"Next Run"_s;
    default: return {};
    }
}
