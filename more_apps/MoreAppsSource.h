#pragma once
/// Where the shown cross-promotion list came from. Persisted nowhere; the raw values are the
/// words a log or a test would use.
///
/// Example: MoreAppsSources::fromRawValue(u"cache"_s) gives MoreAppsSource::Cache.

#include <QString>
#include <optional>

enum class MoreAppsSource {
    Network, ///< a feed downloaded in this refresh
    Cache,   ///< the cached feed
    Bundled, ///< the package's resource copy
    None,    ///< no usable feed
};

namespace MoreAppsSources {

/// "network", "cache", "bundled" or "none".
QString rawValue(MoreAppsSource source);

/// The source of exactly one of the four raw values; nothing for any other text.
std::optional<MoreAppsSource> fromRawValue(const QString &text);

} // namespace MoreAppsSources
