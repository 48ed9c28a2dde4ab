/*
 * Keeps the feed current with one check a day and reads the local copies. refreshIfStale shares
 * one copy of the loader among all its steps: startCheck stamps the check time, tryFeeds walks the
 * addresses through fetch, and storeDownload writes an accepted body and then its record. The meta
 * file links one check to the next, since its time decides whether a check is due and its address
 * decides which request may be conditional. That is why the body has to reach the disk before the
 * record that describes it.
 */
#include "MoreAppsLoader.h"

#include "MoreAppsValidator.h"
#include "tasks/Files.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtConcurrent>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString feedFileName = u"more-apps.json"_s;
const QString metaFileName = u"more-apps.meta.json"_s;
// The meta record is a few hundred bytes; a bigger file is not one.
constexpr qint64 metaSizeLimit = 64 * 1024;
constexpr double secondsPerDay = 86400;
// 2001-01-01 00:00:00 UTC, the epoch of the stored check time.
constexpr qint64 referenceDateMSecs = 978307200000;

// The difference is turned into a double before the division, so half a second past the epoch
// gives 0.5. Milliseconds since the epoch count in UTC, so the date's own time zone has no effect.
double secondsSinceReferenceDate(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
}

// The stored address and the one compared with it in tryFeeds both come from here, so equal URLs
// give equal strings.
QString absoluteAddress(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

// Every status but Read becomes nothing, so callers treat a missing file and an oversized one
// alike.
std::optional<QByteArray> readFile(const QString &path, qint64 limit)
{
    const Files::BoundedRead read = Files::readRegularFile(path, limit);
    if (read.status != Files::BoundedRead::Status::Read)
        return std::nullopt;
    return read.data;
}

// Missing bytes and rejected bytes both end as nothing, which lets loadLocal move on to its next
// source.
std::optional<MoreAppsFeed> decoded(const std::optional<QByteArray> &data, qint64 maxApps, const MoreAppsHosts &hosts)
{
    if (!data)
        return std::nullopt;
    auto result = MoreAppsValidator::decode(*data, maxApps, hosts);
    if (auto *feed = std::get_if<MoreAppsFeed>(&result))
        return std::move(*feed);
    return std::nullopt;
}

// A header value is kept only as short printable ASCII: it goes back to the server verbatim.
std::optional<QString> cleanedHeader(const std::optional<QByteArray> &value)
{
    if (!value || value->isEmpty() || value->size() > 200)
        return std::nullopt;
    // One byte outside 0x20 to 0x7E drops the whole value, so no line break can get into a later
    // request header.
    for (const char c : *value) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7E)
            return std::nullopt;
    }
    return QString::fromLatin1(*value);
}

// The result says whether the record is acceptable, not whether a text was found: a missing key or
// null gives true and leaves out as it was, while a number gives false and makes fromJson drop the
// whole record.
bool readOptionalText(const QJsonObject &object, const QString &key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// What a check knows before its first request.
struct CheckStart {
    MoreAppsLoader::Meta meta;
    bool cacheUsable = false;
};

std::optional<CheckStart> startCheck(const MoreAppsLoader &loader)
{
    if (!loader.isStale())
        return std::nullopt;
    CheckStart start;
    const std::optional<QByteArray> stored = readFile(loader.cacheDirectory + u'/' + metaFileName, metaSizeLimit);
    if (stored) {
        // Starting from the stored record keeps the ETag and address of the cached body when the
        // new time is written. An unreadable record is replaced by one that holds the time alone.
        if (std::optional<MoreAppsLoader::Meta> meta = MoreAppsLoader::Meta::fromJson(*stored))
            start.meta = *meta;
    }
    // Recorded before any request: a check that fails still counts as the day's check.
    start.meta.checkedAt = secondsSinceReferenceDate(loader.now());
    loader.writeMeta(start.meta);
    // The cache is decoded, not just looked for: a 304 is of use only if the body on disk still
    // passes the validator.
    start.cacheUsable = loader.readCache().has_value();
    return start;
}

void storeDownload(const MoreAppsLoader &loader, const MoreAppsFeedSource &feed, MoreAppsLoader::Meta meta,
                   const HttpExchange::Response &response)
{
    if (!QDir().mkpath(loader.cacheDirectory))
        return;
    // The body goes first. In the other order a failed write could leave a new ETag beside an old
    // body, and the next 304 would confirm the wrong copy.
    if (Files::writeAtomically(loader.cacheDirectory + u'/' + feedFileName, response.body))
        return;
    // Both fields are overwritten even when the header is missing or refused, so values of the
    // previous download never stay with the new body.
    meta.etag = cleanedHeader(response.header("ETag"));
    meta.lastModified = cleanedHeader(response.header("Last-Modified"));
    meta.url = absoluteAddress(feed.url);
    loader.writeMeta(meta);
}

using FeedFuture = QFuture<std::optional<MoreAppsFeed>>;

FeedFuture noFeed()
{
    return QtFuture::makeReadyFuture(std::optional<MoreAppsFeed>());
}

// Calls itself with index + 1 after a failure, so requests run one after another. With two feeds
// that both fail, the index goes 0, 1, 2 and the chain ends with nothing.
FeedFuture tryFeeds(const std::shared_ptr<const MoreAppsLoader> &loader, qsizetype index, const CheckStart &start)
{
    if (index >= loader->feeds.size())
        return noFeed();
    const MoreAppsFeedSource feed = loader->feeds.at(index);
    // An ETag means something only to the address that sent it. With a cache from the second feed,
    // the first request is unconditional and the second conditional.
    const bool conditional = start.cacheUsable && start.meta.url == absoluteAddress(feed.url);
    // Storing a download blocks on the disk, so the continuation runs on the thread pool. It
    // returns a future itself, which unwrap flattens.
    return loader->fetch(feed, start.meta, conditional)
        .then(QtFuture::Launch::Async,
              [loader, index, start, feed](const MoreAppsLoader::FetchResult &result) -> FeedFuture {
                  switch (result.outcome) {
                  case MoreAppsLoader::FetchResult::Outcome::NotModified:
                      return noFeed();
                  case MoreAppsLoader::FetchResult::Outcome::Failed:
                      return tryFeeds(loader, index + 1, start);
                  case MoreAppsLoader::FetchResult::Outcome::Fetched:
                      break;
                  }
                  // The feed is the caller's even when it cannot be stored.
                  storeDownload(*loader, feed, start.meta, result.response);
                  return QtFuture::makeReadyFuture(std::optional<MoreAppsFeed>(result.feed));
              })
        .unwrap();
}

} // namespace

std::optional<MoreAppsLoader::Meta> MoreAppsLoader::Meta::fromJson(const QByteArray &data)
{
    QJsonParseError error{};
    // An array such as [] parses without an error, hence the separate test for an object.
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Meta meta;
    if (!readOptionalText(object, u"etag"_s, meta.etag) || !readOptionalText(object, u"lastModified"_s, meta.lastModified)
        || !readOptionalText(object, u"url"_s, meta.url))
        return std::nullopt;
    const QJsonValue checkedAt = object.value(u"checkedAt"_s);
    if (checkedAt.isDouble())
        meta.checkedAt = checkedAt.toDouble();
    else if (!checkedAt.isUndefined() && !checkedAt.isNull())
        return std::nullopt;
    return meta;
}

QByteArray MoreAppsLoader::Meta::toJson() const
{
    QJsonObject object;
    if (etag)
        object.insert(u"etag"_s, *etag);
    if (lastModified)
        object.insert(u"lastModified"_s, *lastModified);
    if (checkedAt)
        object.insert(u"checkedAt"_s, *checkedAt);
    if (url)
        object.insert(u"url"_s, *url);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

MoreAppsLoader MoreAppsLoader::standard(const MoreAppsHosts &hosts, const QString &bundleIdentifier)
{
    MoreAppsLoader loader;
    loader.feeds = MoreAppsFeedSource::defaults(hosts.siteHost);
    loader.cacheDirectory = defaultCacheDirectory(bundleIdentifier);
    loader.bundled = &MoreAppsLoader::bundledResource;
    loader.now = [] { return QDateTime::currentDateTimeUtc(); };
    loader.transport = MoreAppsNetwork::transport();
    loader.hosts = hosts;
    return loader;
}

QString MoreAppsLoader::defaultCacheDirectory(const QString &bundleIdentifier)
{
    // The generic cache location has no folder of the application's own, so the bundle identifier
    // is added below.
    QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty())
        caches = QDir::tempPath();
    const QString folder = bundleIdentifier.isEmpty() ? u"MoreAppsList"_s : bundleIdentifier;
    return caches + u'/' + folder + u"/MoreApps"_s;
}

std::optional<QByteArray> MoreAppsLoader::bundledResource()
{
    QFile file(u":/more_apps/more-apps.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<MoreAppsFeed> MoreAppsLoader::readCache() const
{
    // One byte past the limit is enough to see that a file is too large.
    return decoded(readFile(cacheDirectory + u'/' + feedFileName, MoreAppsValidator::sizeLimit + 1), 200, hosts);
}

std::optional<MoreAppsFeed> MoreAppsLoader::readBundled() const
{
    // Calling an empty std::function throws, so a loader without a resource copy is caught here.
    return decoded(bundled ? bundled() : std::nullopt, 200, hosts);
}

MoreAppsLoader::LocalFeed MoreAppsLoader::loadLocal() const
{
    if (std::optional<MoreAppsFeed> cached = readCache())
        return {std::move(cached), MoreAppsSource::Cache};
    if (std::optional<MoreAppsFeed> resource = readBundled())
        return {std::move(resource), MoreAppsSource::Bundled};
    return {std::nullopt, MoreAppsSource::None};
}

// Decides from the meta file alone: if only the cached feed is deleted, a record from an hour ago
// still means no check.
bool MoreAppsLoader::isStale() const
{
    const std::optional<QByteArray> stored = readFile(cacheDirectory + u'/' + metaFileName, metaSizeLimit);
    const std::optional<Meta> meta = stored ? Meta::fromJson(*stored) : std::nullopt;
    if (!meta || !meta->checkedAt)
        return true;
    const double age = secondsSinceReferenceDate(now()) - *meta->checkedAt;
    // A negative age means the clock was set back: check rather than wait for it to catch up.
    return age >= secondsPerDay || age < 0;
}

void MoreAppsLoader::writeMeta(const Meta &meta) const
{
    // mkpath also succeeds when the folder exists. If it fails, no new time is recorded and the
    // next refresh checks again.
    if (!QDir().mkpath(cacheDirectory))
        return;
    (void)Files::writeAtomically(cacheDirectory + u'/' + metaFileName, meta.toJson());
}

QFuture<std::optional<MoreAppsFeed>> MoreAppsLoader::refreshIfStale() const
{
    // The copy is made on the calling thread and held by each step, so the caller may change or
    // destroy its loader meanwhile.
    const auto loader = std::make_shared<const MoreAppsLoader>(*this);
    return QtConcurrent::run([loader] { return startCheck(*loader); })
        .then([loader](const std::optional<CheckStart> &start) -> FeedFuture {
            if (!start)
                return noFeed();
            return tryFeeds(loader, 0, *start);
        })
        .unwrap();
}

QFuture<MoreAppsLoader::FetchResult> MoreAppsLoader::fetch(const MoreAppsFeedSource &feed, const Meta &meta,
                                                           bool conditional) const
{
    HttpExchange::Request request{.url = feed.url,
                                  .headers = {{"Accept", "application/json"}},
                                  .timeout = requestTimeout,
                                  .resourceTimeout = resourceTimeout,
                                  .maxBodyBytes = MoreAppsValidator::sizeLimit};
    if (conditional) {
        if (meta.etag)
            request.headers.append({"If-None-Match", meta.etag->toLatin1()});
        if (meta.lastModified)
            request.headers.append({"If-Modified-Since", meta.lastModified->toLatin1()});
    }
    // A copy, so that the continuation does not capture this: it may run after the loader has
    // gone.
    const MoreAppsHosts feedHosts = hosts;
    return transport(request).then(
        QtFuture::Launch::Async, [feed, conditional, feedHosts](const HttpExchange::Result &result) -> FetchResult {
            const FetchResult failed;
            // A transport failure, and an answer that is not HTTP, come back as a failure.
            const auto *response = std::get_if<HttpExchange::Response>(&result);
            if (!response)
                return failed;
            // A redirect may not leave HTTPS or the feed's host (compared without case; two
            // absent hosts are the same host).
            if (!response->url.isEmpty()) {
                if (response->url.scheme() != u"https")
                    return failed;
                if (response->url.host().toLower() != feed.url.host().toLower())
                    return failed;
            }
            // A 304 to an unconditional request vouches for no copy we hold, so it counts as a
            // failure and tryFeeds goes on to the next address.
            if (response->status == 304)
                return conditional ? FetchResult{FetchResult::Outcome::NotModified, {}, {}} : failed;
            if (response->status != 200)
                return failed;
            // The limit of this address applies here, while readCache later allows 200 for a body
            // from either feed.
            auto decodedBody = MoreAppsValidator::decode(response->body, feed.maxApps, feedHosts);
            auto *accepted = std::get_if<MoreAppsFeed>(&decodedBody);
            if (!accepted)
                return failed;
            // The response travels with the feed because storeDownload writes the body as
            // received, not a re-encoded feed.
            return FetchResult{FetchResult::Outcome::Fetched, std::move(*accepted), *response};
        });
}

QUrl MoreAppsLoader::primaryURL() const
{
    if (!feeds.isEmpty())
        return feeds.first().url;
    // Relies on the defaults holding at least one feed, since first must not be called on an empty
    // list.
    return MoreAppsFeedSource::defaults(hosts.siteHost).first().url;
}
