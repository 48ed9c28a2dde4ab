#pragma once
/// Gets the cross-promotion feed to the list: reads the last accepted feed from a cache folder,
/// falls back to the copy the package carries in its resources, and at most once a day asks the
/// maker's site for a newer feed with conditional requests, trying the feed addresses in order.
/// Every copy passes MoreAppsValidator first; a rejected copy counts as absent. Nothing here
/// reports an error: every operation ends in a feed or in nothing.
///
/// The loader is a plain value. Its files, clock and network go through its fields, so a test
/// gives it another cache folder, resource, clock, transport or shorter time-outs.
///
/// Files in the cache folder: "more-apps.json", the body of the last accepted download byte for
/// byte, and "more-apps.meta.json", the Meta record of the last check.
///
/// Example:
///     MoreAppsLoader loader = MoreAppsLoader::standard(hosts, u"com.orbex42.Zentrova"_s);
///     loader.refreshIfStale().then(context, [](std::optional<MoreAppsFeed> feed) { ... });

#include "MoreAppsFeed.h"
#include "MoreAppsFeedSource.h"
#include "MoreAppsHosts.h"
#include "MoreAppsNetwork.h"
#include "MoreAppsSource.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

struct MoreAppsLoader {
    /// The record of the last check, stored as JSON; every field optional.
    struct Meta {
        std::optional<QString> etag;         ///< "etag": the ETag of the last accepted download
        std::optional<QString> lastModified; ///< "lastModified": its Last-Modified header
        std::optional<double> checkedAt;     ///< "checkedAt": when the last check began, in seconds since 2001-01-01 UTC
        std::optional<QString> url;          ///< "url": the absolute address the cached body came from

        /// Nothing when the bytes are not a JSON object or a field has the wrong type.
        static std::optional<Meta> fromJson(const QByteArray &data);
        /// Compact JSON, absent fields left out.
        QByteArray toJson() const;

        bool operator==(const Meta &) const = default;
    };

    /// What one request to one feed address gave.
    struct FetchResult {
        enum class Outcome { NotModified, Fetched, Failed };
        Outcome outcome = Outcome::Failed;
        MoreAppsFeed feed;               ///< Fetched only
        HttpExchange::Response response; ///< Fetched only: the body and headers as they came
        bool operator==(const FetchResult &) const = default;
    };

    /// A feed read from the disk or the resources, and where it came from.
    struct LocalFeed {
        std::optional<MoreAppsFeed> feed;
        MoreAppsSource source = MoreAppsSource::None;
        bool operator==(const LocalFeed &) const = default;
    };

    QList<MoreAppsFeedSource> feeds;
    QString cacheDirectory;
    std::function<std::optional<QByteArray>()> bundled;
    std::function<QDateTime()> now;
    MoreAppsTransport transport;
    MoreAppsHosts hosts; ///< the hosts a feed may link to (and siteHost of the default addresses)
    std::chrono::milliseconds requestTimeout{5000};   ///< the longest wait for the next bytes of a response
    std::chrono::milliseconds resourceTimeout{10000}; ///< the longest one request may take in all

    /// The loader the list views use: the site's default feeds, the default cache folder, the
    /// package's resource copy, the system clock and the standard transport.
    static MoreAppsLoader standard(const MoreAppsHosts &hosts, const QString &bundleIdentifier);

    /// The user's cache folder (the temporary folder when there is none), then the bundle
    /// identifier (a fixed folder name of the package when it is empty), then "MoreApps".
    static QString defaultCacheDirectory(const QString &bundleIdentifier);

    /// The package's resource copy ":/more_apps/more-apps.json"; nothing when it cannot be read.
    static std::optional<QByteArray> bundledResource();

    /// "more-apps.json" of the cache folder, decoded with 200 entries allowed.
    std::optional<MoreAppsFeed> readCache() const;

    /// The resource copy, decoded with 200 entries allowed.
    std::optional<MoreAppsFeed> readBundled() const;

    /// The cached feed with Cache, else the resource copy with Bundled, else nothing with None.
    LocalFeed loadLocal() const;

    /// Whether a check of the site is due: the meta file is missing or unreadable, has no
    /// checkedAt, or the check began 86,400 seconds or more ago, or in the future.
    bool isStale() const;

    /// Creates the cache folder and writes the meta file atomically; failures are ignored.
    void writeMeta(const Meta &meta) const;

    /// Checks the site when a check is due and brings a newly downloaded feed, or nothing. The
    /// check time is recorded before the first request, so at most one check is made a day
    /// whether or not it succeeds. The feeds are tried in order: "not modified" ends the check
    /// with nothing, a failure moves to the next feed, an accepted feed is stored and returned.
    /// File work runs on the thread pool; the result arrives on whichever thread finished last.
    QFuture<std::optional<MoreAppsFeed>> refreshIfStale() const;

    /// One GET request to one feed address. Conditional requests send the record's ETag and
    /// Last-Modified back. Failed on a transport failure, an answer that is not HTTP, a redirect
    /// away from "https" or to another host, a 304 to an unconditional request, any status but
    /// 200 and 304, or a body the validator rejects.
    QFuture<FetchResult> fetch(const MoreAppsFeedSource &feed, const Meta &meta, bool conditional) const;

    /// The first feed's address, or the default primary address when there is no feed.
    QUrl primaryURL() const;
};
