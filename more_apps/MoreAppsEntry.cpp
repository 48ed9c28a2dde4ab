#include "MoreAppsEntry.h"

#include "MoreAppsValidator.h"

using namespace Qt::StringLiterals;

QJsonObject MoreAppsEntry::Localized::toJson() const
{
    QJsonObject object;
    if (name)
        object.insert(u"name"_s, *name);
    if (detail)
        object.insert(u"detail"_s, *detail);
    return object;
}

bool MoreAppsEntry::isAppStore(const MoreAppsHosts &hosts) const
{
    const std::optional<QString> host = MoreAppsValidator::hostOf(url);
    return host && *host == hosts.appStoreHost;
}

bool MoreAppsEntry::isMakerSite(const MoreAppsHosts &hosts) const
{
    const std::optional<QString> host = MoreAppsValidator::hostOf(url);
    return host && (*host == hosts.siteHost || *host == u"www."_s + hosts.siteHost);
}

std::optional<QUrl> MoreAppsEntry::linkURL(const QString &utmSource, const MoreAppsHosts &hosts) const
{
    if (!MoreAppsValidator::parsesAsURL(url))
        return std::nullopt;
    QUrl link(url, QUrl::StrictMode);
    if (!link.isValid())
        return std::nullopt;
    // Qt rewrites an "xn--" label that is not in the form it would write itself, which would open
    // another host than the one the address rule accepted.
    if (link.host(QUrl::FullyEncoded) != MoreAppsValidator::hostOf(url))
        return std::nullopt;
    // A valid feed's address has no query, so nothing of the feed's is replaced here.
    if (isMakerSite(hosts) && MoreAppsValidator::isSlug(utmSource))
        link.setQuery(u"utm_source="_s + utmSource + u"&utm_medium=mac-app&utm_campaign=more-apps"_s);
    return link;
}

// The entry's override for exactly that language code, or nothing.
static const MoreAppsEntry::Localized *overrideIn(const MoreAppsEntry &entry, const QString &language)
{
    if (!entry.localized)
        return nullptr;
    const auto found = entry.localized->constFind(language);
    return found == entry.localized->cend() ? nullptr : &*found;
}

QString MoreAppsEntry::nameIn(const QString &language) const
{
    const Localized *chosen = overrideIn(*this, language);
    return chosen && chosen->name ? *chosen->name : name;
}

QString MoreAppsEntry::detailIn(const QString &language) const
{
    const Localized *chosen = overrideIn(*this, language);
    return chosen && chosen->detail ? *chosen->detail : detail;
}

QJsonObject MoreAppsEntry::toJson() const
{
    QJsonObject object{
        {u"id"_s, id},         {u"name"_s, name}, {u"detail"_s, detail},
        {u"symbol"_s, symbol}, {u"tint"_s, tint}, {u"url"_s, url},
    };
    if (bundleId)
        object.insert(u"bundleId"_s, *bundleId);
    if (localized) {
        QJsonObject overrides;
        for (auto it = localized->cbegin(); it != localized->cend(); ++it)
            overrides.insert(it.key(), it->toJson());
        object.insert(u"localized"_s, overrides);
    }
    return object;
}
