#pragma once
/// What a host application asks of the More Mac Apps list: its own feed id and tracking source,
/// which edition it is, its bundle identifier, whether the list may download, and the settings
/// the package leaves to the host (the hosts the feed may link to and the maker's display name).
///
/// Example:
///     const MoreAppsConfig config = MoreAppsConfig::make(u"pellimore"_s, std::nullopt, true,
///                                                        u"com.orbex42.Zentrova"_s, true, hosts, u"orbex42"_s);
///     // config.utmSource == "pellimore"

#include "MoreAppsHosts.h"

#include <QString>
#include <optional>

struct MoreAppsConfig {
    QString thisApp;                 ///< the host's own feed id; its entry is never listed
    QString utmSource;               ///< the tracking source put into links to the maker's site
    bool isDirect = false;           ///< sold outside the App Store: every entry and the see-all row
    std::optional<QString> bundleID; ///< an entry with this "bundleId" is never listed
    bool allowsNetwork = false;      ///< whether the list may download the feed at all
    MoreAppsHosts hosts;
    QString makerName;               ///< the maker's display name

    /// A configuration whose tracking source is `utmSource`, or `thisApp` when it is absent.
    static MoreAppsConfig make(const QString &thisApp, const std::optional<QString> &utmSource, bool isDirect,
                               const std::optional<QString> &bundleID, bool allowsNetwork, const MoreAppsHosts &hosts,
                               const QString &makerName);

    /// Whether the process's entitlements allow the network: true when the process is not
    /// sandboxed, which is always the case here (Linux confines no application to a sandbox of
    /// entitlements). Hosts that know better pass their own value as `allowsNetwork`.
    static bool networkAllowedByEntitlements();

    bool operator==(const MoreAppsConfig &) const = default;
};
