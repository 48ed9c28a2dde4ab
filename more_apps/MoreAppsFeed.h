#pragma once
/// The cross-promotion feed as read from its JSON document: a format version and the promoted
/// applications in the order the list shows them. Reading only checks the document's shape (keys
/// and JSON types); the rules of each value are MoreAppsValidator's.
///
/// Example:
///     const std::optional<MoreAppsFeed> feed = MoreAppsFeed::fromJson(R"({"schema":1,"apps":[]})");
///     // feed->schema == 1, feed->apps is empty

#include "MoreAppsEntry.h"

#include <QByteArray>
#include <QList>
#include <optional>

struct MoreAppsFeed {
    qint64 schema = 1;
    QList<MoreAppsEntry> apps;

    /// The document read into a feed. Keys it does not know are ignored and null counts as absent
    /// for an optional key; nothing when the bytes are not a JSON object, a required key is missing
    /// or null, or a value has the wrong JSON type ("schema" must be a whole number).
    static std::optional<MoreAppsFeed> fromJson(const QByteArray &data);

    /// The feed as a compact JSON document under the same keys, absent optional values left out.
    QByteArray toJson() const;

    bool operator==(const MoreAppsFeed &) const = default;
};
