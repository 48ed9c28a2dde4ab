// Feeds arbitrary bytes to the feed validator with a limit on the number of entries taken from
// the input's length, then checks what a caller relies on: an accepted feed is valid, keeps its
// limits and survives being written back; a rejection carries the right payload.
#include "more_apps/MoreAppsValidator.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const MoreAppsHosts hosts{u"orbex42.com"_s, u"apps.apple.com"_s, u"store.orbex42.com"_s};
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qint64 maxApps = qint64(size % 5) - 1; // -1 to 3: the lowest limits are reached too
    const auto result = MoreAppsValidator::decode(bytes, maxApps, hosts);

    if (const auto *error = std::get_if<MoreAppsError>(&result)) {
        if (error->kind == MoreAppsError::Kind::Invalid && error->message.isEmpty())
            std::abort();
        if (error->kind == MoreAppsError::Kind::Count && error->found > 0 && error->found <= std::max<qint64>(maxApps, 1))
            std::abort();
        if (error->kind == MoreAppsError::Kind::Schema && error->found == 1)
            std::abort();
        return 0;
    }

    const MoreAppsFeed &feed = std::get<MoreAppsFeed>(result);
    if (feed.schema != 1 || feed.apps.isEmpty() || feed.apps.size() > std::max<qint64>(maxApps, 1))
        std::abort();
    for (const MoreAppsEntry &entry : feed.apps) {
        if (!MoreAppsValidator::isSlug(entry.id) || !MoreAppsValidator::isAllowedURL(entry.url, hosts))
            std::abort();
        // Only a maker-site link carries the tracking query. (An accepted address that Qt cannot
        // form into a URL gives no link, and the list shows no row for it.)
        const std::optional<QUrl> link = entry.linkURL(u"pellimore"_s, hosts);
        if (link && entry.isMakerSite(hosts) != link->hasQuery())
            std::abort();
        if (entry.isAppStore(hosts) && entry.isMakerSite(hosts))
            std::abort();
        (void)entry.nameIn(u"es"_s);
        (void)entry.detailIn(u"es"_s);
    }
    const std::optional<MoreAppsFeed> again = MoreAppsFeed::fromJson(feed.toJson());
    if (!again || !(*again == feed) || MoreAppsValidator::validate(*again, maxApps, hosts))
        std::abort();
    return 0;
}
