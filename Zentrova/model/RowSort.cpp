/*
 * Sorts the job table's rows by a list of comparators. Each comparator becomes a Column with one
 * ready key per row: a number, a plain text or a collation key. A stable sort then orders row
 * positions, asking the columns in turn, and the rows are moved into that order at the end.
 * Columns are indexed by a row's original position, so the rows must stay where they are until
 * sorting is over.
 */
#include "Zentrova/model/RowSort.h"

#include "text/Text.h"
#include "Zentrova/model/JobRow.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace {

bool isText(RowSort::Key key)
{
    return key == RowSort::Key::Name || key == RowSort::Key::Schedule || key == RowSort::Key::LastResult;
}

// Must cover the same keys as isText: a key named there but not here would give every row an empty
// text, and the comparator would tell no rows apart.
QString textKey(const JobRow &row, RowSort::Key key)
{
    switch (key) {
    case RowSort::Key::Name: return row.name;
    case RowSort::Key::Schedule: return row.schedule;
    case RowSort::Key::LastResult: return row.resultText();
    default: return {};
    }
}

double numberKey(const JobRow &row, RowSort::Key key)
{
    switch (key) {
    case RowSort::Key::Status: return row.statusRank();
    case RowSort::Key::LastRun: return row.lastRunSortKey();
    case RowSort::Key::NextRun: return row.nextRunSortKey();
    default: return 0;
    }
}

template <typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Each comparator's key of every row, computed once before sorting: the result text and the
// locale's collation keys are too dear to build again in every comparison.
struct Column {
    RowSort sort;
    // Just one of the three vectors is filled, and compare picks the kind of comparison by which
    // one is not empty. That works because sort returns early for fewer than two rows.
    std::vector<double> numbers;
    std::vector<QString> texts;
    std::vector<QCollatorSortKey> collated;

    int compare(qsizetype a, qsizetype b) const
    {
        int result = 0;
        if (!collated.empty())
            result = collated[size_t(a)].compare(collated[size_t(b)]);
        else if (!texts.empty())
            result = threeWay(QString::compare(texts[size_t(a)], texts[size_t(b)], Qt::CaseSensitive), 0);
        else
            result = threeWay(numbers[size_t(a)], numbers[size_t(b)]);
        // Negating leaves 0 as 0, so rows that tie keep their order in a descending sort too
        // instead of being reversed.
        return sort.order == Qt::DescendingOrder ? -result : result;
    }
};

} // namespace

QList<RowSort> RowSort::defaultOrder()
{
    return {RowSort{Key::Status, Qt::AscendingOrder, false}, RowSort{Key::Name, Qt::AscendingOrder, true}};
}

void RowSort::sort(QList<JobRow> &rows, const QList<RowSort> &order, const QLocale &locale)
{
    if (order.isEmpty() || rows.size() < 2)
        return;
    // Built at the first localized text comparator and shared by later ones; an order without any
    // never pays for it.
    std::optional<QCollator> collator;
    std::vector<Column> columns;
    columns.reserve(size_t(order.size()));
    for (const RowSort &sort : order) {
        Column column{sort, {}, {}, {}};
        if (isText(sort.key) && sort.localized) {
            if (!collator) {
                collator = Text::naturalCollator(locale);
            }
            column.collated.reserve(size_t(rows.size()));
            for (const JobRow &row : rows)
                column.collated.push_back(collator->sortKey(textKey(row, sort.key)));
        } else if (isText(sort.key)) {
            column.texts.reserve(size_t(rows.size()));
            for (const JobRow &row : rows)
                column.texts.push_back(textKey(row, sort.key));
        } else {
            column.numbers.reserve(size_t(rows.size()));
            for (const JobRow &row : rows)
                column.numbers.push_back(numberKey(row, sort.key));
        }
        columns.push_back(std::move(column));
    }

    std::vector<qsizetype> positions(size_t(rows.size()));
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    // A full tie must answer false, since the sort needs a strict ordering. With Status and then
    // Name descending, Off (3) against Ready (5) is settled by the first column, while two Off
    // rows "b" and "c" go on to the second, which puts "c" first.
    std::stable_sort(positions.begin(), positions.end(), [&columns](qsizetype a, qsizetype b) {
        for (const Column &column : columns) {
            if (const int result = column.compare(a, b))
                return result < 0;
        }
        return false;
    });
    QList<JobRow> sorted;
    sorted.reserve(rows.size());
    for (const qsizetype position : positions)
        sorted.append(std::move(rows[position]));
    rows = std::move(sorted);
}
