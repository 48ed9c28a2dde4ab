/*
 * Fills the configuration in one step; only an absent tracking source falls back to the host's own
 * id, while a present but empty one is kept.
 */
#include "MoreAppsConfig.h"

MoreAppsConfig MoreAppsConfig::make(const QString &thisApp, const std::optional<QString> &utmSource, bool isDirect,
                                    const std::optional<QString> &bundleID, bool allowsNetwork,
                                    const MoreAppsHosts &hosts, const QString &makerName)
{
    return {thisApp, utmSource.value_or(thisApp), isDirect, bundleID, allowsNetwork, hosts, makerName};
}

bool MoreAppsConfig::networkAllowedByEntitlements()
{
    return true;
}
