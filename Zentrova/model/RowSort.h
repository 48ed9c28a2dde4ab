#pragma once
/// One comparator of the job table's sort order: a column's sort key and a direction. The model's
/// `sortOrder` is a list of them, applied in turn until one tells two rows apart. Table columns
/// compare their keys plainly (numbers by value, texts by UTF-16 code unit, case-sensitive); the
/// default name comparator compares in the user's locale, ignoring case, numbers inside names by
/// value ("job 2" before "job 10").
///
/// Example:
///     model.setSortOrder({RowSort{RowSort::Key::NextRun, Qt::DescendingOrder}});
///     RowSort::sort(rows, model.sortOrder(), locale);

#include <QList>
#include <QLocale>
#include <Qt>

struct JobRow;

struct RowSort {
    /// The sort keys of the table's columns, left to right: the status rank, the name, the
    /// schedule text, the last run's sort key, the result text and the next run's sort key.
    enum class Key { Status, Name, Schedule, LastRun, LastResult, NextRun };

    Key key = Key::Status;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool localized = false;  ///< texts in the user's locale's standard order (the default name order)

    /// Status ascending, then name ascending in the user's locale.
    static QList<RowSort> defaultOrder();

    /// Sorts `rows` by `order`: the first comparator that tells two rows apart decides; rows that
    /// no comparator tells apart keep their order. Localized comparators use `locale`. An empty
    /// order leaves the rows as they are.
    static void sort(QList<JobRow> &rows, const QList<RowSort> &order, const QLocale &locale);

    bool operator==(const RowSort &) const = default;
};
