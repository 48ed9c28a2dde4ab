/*
 * Supplies the default order: status first, then names as tie-breaker.
 */
#include "RowSort.h"

QList<RowSort> RowSort::defaultOrder()
{
    return {RowSort{Key::Status, Qt::AscendingOrder, false}, RowSort{Key::Name, Qt::AscendingOrder, true}};
}
