#pragma once
/// One application of the cross-promotion feed, and the link operations the list rows use.
/// An entry is identified by its `id` wherever a list of entries needs identities.
///
/// Example:
///     entry.linkURL(u"pellimore"_s, hosts)
///     // for "https://orbex42.com/mac/quillnest" gives
///     // "https://orbex42.com/mac/quillnest?utm_source=pellimore&utm_medium=mac-app&utm_campaign=more-apps"

#include "MoreAppsHosts.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>

struct MoreAppsEntry {
    /// A per-language override of the shown texts; either may be absent.
    struct Localized {
        std::optional<QString> name;
        std::optional<QString> detail;
        bool operator==(const Localized &) const = default;
        QJsonObject toJson() const;
    };

    QString id;
    QString name;
    QString detail;
    QString symbol;
    QString tint;
    QString url;
    std::optional<QString> bundleId;
    std::optional<QMap<QString, Localized>> localized; ///< keyed by two-letter language code

    /// The address leads to the App Store: its host, lower-cased, is `appStoreHost`. An address
    /// that does not parse, or has no host, is not an App Store link.
    bool isAppStore(const MoreAppsHosts &hosts) const;

    /// The address leads to the maker's site: its host, lower-cased, is `siteHost` or "www." and it.
    bool isMakerSite(const MoreAppsHosts &hosts) const;

    /// The address the entry's row opens. A maker-site address gets the tracking query when
    /// `utmSource` passes the slug rule; App Store and store addresses, and maker-site addresses
    /// with a source that fails the slug rule, come back unchanged. Nothing when `url` does not parse,
    /// or when Qt would read another host from it than the address rule reads.
    std::optional<QUrl> linkURL(const QString &utmSource, const MoreAppsHosts &hosts) const;

    /// The name to show in `language`: the override for exactly that code when it has a name,
    /// else `name`.
    QString nameIn(const QString &language) const;

    /// The detail to show in `language`, by the same rule as nameIn().
    QString detailIn(const QString &language) const;

    /// The entry as a feed object, absent optional values left out.
    QJsonObject toJson() const;

    bool operator==(const MoreAppsEntry &) const = default;
};
