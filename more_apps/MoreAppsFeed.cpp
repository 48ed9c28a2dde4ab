/*
 * Turns the feed's JSON document into typed entries and back. Reading goes from the root to each
 * entry and then to its overrides, and a failure at any level is passed up until the whole
 * document is refused, so callers never get a partial feed. Values are not judged here: a "schema"
 * of 2 or an empty "id" still reads.
 */
#include "MoreAppsFeed.h"

#include "tasks/JsonNumber.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

// Absent, null and non-string values all give nothing, while an empty string counts as present.
static std::optional<QString> requiredText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// False when the value has the wrong type; absent and null leave `out` empty.
static bool readOptionalText(const QJsonObject &object, const QString &key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// Collects into a local map and assigns `out` only at the end, so a bad override leaves it
// untouched. An empty "localized" object gives a present but empty map, which differs from an
// absent one when feeds are compared.
static bool readOverrides(const QJsonObject &object, std::optional<QMap<QString, MoreAppsEntry::Localized>> &out)
{
    const QJsonValue value = object.value(u"localized"_s);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isObject())
        return false;
    const QJsonObject overrides = value.toObject();
    QMap<QString, MoreAppsEntry::Localized> read;
    for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it) {
        // An override itself is not optional: a null in its place breaks the document.
        if (!it->isObject())
            return false;
        const QJsonObject fields = it->toObject();
        MoreAppsEntry::Localized localized;
        if (!readOptionalText(fields, u"name"_s, localized.name) || !readOptionalText(fields, u"detail"_s, localized.detail))
            return false;
        read.insert(it.key(), localized);
    }
    out = read;
    return true;
}

static std::optional<MoreAppsEntry> readEntry(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = requiredText(object, u"id"_s);
    const auto name = requiredText(object, u"name"_s);
    const auto detail = requiredText(object, u"detail"_s);
    const auto symbol = requiredText(object, u"symbol"_s);
    const auto tint = requiredText(object, u"tint"_s);
    const auto url = requiredText(object, u"url"_s);
    if (!id || !name || !detail || !symbol || !tint || !url)
        return std::nullopt;
    // The values are matched by position, so their order must follow the field order of
    // MoreAppsEntry; as most are strings, a swap would still compile.
    MoreAppsEntry entry{*id, *name, *detail, *symbol, *tint, *url, std::nullopt, std::nullopt};
    if (!readOptionalText(object, u"bundleId"_s, entry.bundleId) || !readOverrides(object, entry.localized))
        return std::nullopt;
    return entry;
}

std::optional<MoreAppsFeed> MoreAppsFeed::fromJson(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // A document whose root is an array parses without error, hence the second check.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const std::optional<qint64> schema = JsonNumber::wholeInteger(root.value(u"schema"_s));
    const QJsonValue apps = root.value(u"apps"_s);
    if (!schema || !apps.isArray())
        return std::nullopt;
    MoreAppsFeed feed{*schema, {}};
    const QJsonArray entries = apps.toArray();
    feed.apps.reserve(entries.size());
    for (const QJsonValue &value : entries) {
        std::optional<MoreAppsEntry> entry = readEntry(value);
        // One bad entry refuses the feed: with two entries, the second lacking "tint", the first
        // is dropped as well.
        if (!entry)
            return std::nullopt;
        feed.apps.append(std::move(*entry));
    }
    return feed;
}

// Entries keep their list order, and fromJson() restores an equal feed from the result.
QByteArray MoreAppsFeed::toJson() const
{
    QJsonArray entries;
    for (const MoreAppsEntry &entry : apps)
        entries.append(entry.toJson());
    const QJsonObject root{{u"schema"_s, schema}, {u"apps"_s, entries}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}
