#pragma once
/// One comparator of the job table's sort order: a column's sort key and a direction. The model's
/// `sortOrder` is a list of them, applied in turn until one tells two rows apart. Table columns
/// compare their keys plainly (numbers by value, texts by character); the default name comparator
/// compares in the user's locale, numbers inside names by value.
///
/// Example: model.setSortOrder({RowSort{RowSort::Key::NextRun, Qt::DescendingOrder}});

#include <QList>
#include <Qt>

struct RowSort {
    /// The sort keys of the table's columns, left to right.
    enum class Key { Status, Name, Schedule, LastRun, LastResult, NextRun };

    Key key = Key::Status;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool localized = false;  ///< texts in the user's locale's standard order (the default name order)

    /// Status ascending, then name ascending in the user's locale.
    static QList<RowSort> defaultOrder();

    bool operator==(const RowSort &) const = default;
};
