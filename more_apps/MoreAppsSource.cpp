/*
 * Converts a source to its word and back, with rawValue() as the one place that spells the words.
 */
#include "MoreAppsSource.h"

using namespace Qt::StringLiterals;

QString MoreAppsSources::rawValue(MoreAppsSource source)
{
    switch (source) {
    case MoreAppsSource::Network:
        return u"network"_s;
    case MoreAppsSource::Cache:
        return u"cache"_s;
    case MoreAppsSource::Bundled:
        return u"bundled"_s;
    // Leaves the switch for the final return, which thus covers every path without a word of its
    // own.
    case MoreAppsSource::None:
        break;
    }
    return u"none"_s;
}

std::optional<MoreAppsSource> MoreAppsSources::fromRawValue(const QString &text)
{
    // A new enumerator must join this list too, or its word would not be read back.
    for (const MoreAppsSource source :
         {MoreAppsSource::Network, MoreAppsSource::Cache, MoreAppsSource::Bundled, MoreAppsSource::None}) {
        if (rawValue(source) == text)
            return source;
    }
    return std::nullopt;
}
