#pragma once
/// The application bundle's fixed values, compiled in: what the information property list holds
/// on macOS (names, version, identifiers, the update feed) and the cross-promotion settings.
/// The one setting chosen at build time comes from a CMake cache variable (PELLIMORE_UPDATE_FEED).
///
/// Example: BundleInfo::displayName() + u" "_s + BundleInfo::version() gives "Pellimore 1.3".

#include <QString>
#include <QUrl>

#include <optional>

namespace BundleInfo {

QString displayName();          ///< Brand::name(), "Pellimore"
QString version();              ///< the short version, "1.3"
QString build();                ///< the build number, "6"
QString bundleIdentifier();     ///< "com.orbex42.Zentrova"
QString agentIdentifier();      ///< the agent's bundle identifier and launchd label, "com.orbex42.Zentrova.agent"
QString agentPlistName();       ///< the plist the login-item service registers, "com.orbex42.Zentrova.agent.plist"
QString taskBundleType();       ///< the content type of task exports, "com.orbex42.zentrova.task"

/// The release feed the updater reads; none unless the build sets PELLIMORE_UPDATE_FEED.
std::optional<QUrl> updateFeedAddress();

/// The agent program the login item starts: "PellimoreAgent" among the helper programs
/// (HelperPrograms), with its launchd plist beside it.
QString agentProgram();

/// Cross-promotion settings: lower-case host names without scheme, port or path.
QString siteHost();             ///< the maker's site, "orbex42.com"
QString appStoreHost();         ///< the App Store's web host, "apps.apple.com"
QString storeHost();            ///< the outside web store (its sub-domains too), "store.orbex42.com"
QString makerName();            ///< the maker's display name, "orbex42"

} // namespace BundleInfo
