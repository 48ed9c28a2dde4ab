#pragma once
/// What importing one task gave: the label it was saved under (or tried to be) and, when saving
/// failed, why.
///
/// Example: ImportResult{u"local.pellimore.sync-2"_s, std::nullopt} reports a copy that was saved.

#include <QString>
#include <optional>

struct ImportResult {
    QString label;
    std::optional<QString> error; ///< the failure's message; absent on success

    bool operator==(const ImportResult &) const = default;
};
