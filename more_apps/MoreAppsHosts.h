#pragma once
/// The web hosts that the cross-promotion feed may link to. The host application supplies them
/// (they are settings of the application, not of this package): lower-case host names without
/// scheme, port or path.
///
/// Example: MoreAppsHosts{u"orbex42.com"_s, u"apps.apple.com"_s, u"store.orbex42.com"_s}

#include <QString>

struct MoreAppsHosts {
    QString siteHost;     ///< the maker's web site; "www." in front of it is accepted too
    QString appStoreHost; ///< the App Store's web host for application pages
    QString storeHost;    ///< an outside web store on which the maker also sells; its sub-domains too
    bool operator==(const MoreAppsHosts &) const = default;
};
