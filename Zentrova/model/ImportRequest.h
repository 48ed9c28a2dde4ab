#pragma once
/// A request to show the import review sheet: one item per accepted bundle, in the order of the
/// chosen files, with a fresh identifier for every request.
///
/// Example: model.setImportRequest(ImportRequest::make(items));

#include "tasks/ImportItem.h"

#include <QList>
#include <QUuid>

struct ImportRequest {
    QUuid id;
    QList<ImportItem> items;

    /// A request with a fresh identifier.
    static ImportRequest make(QList<ImportItem> items);

    bool operator==(const ImportRequest &) const = default;
};
