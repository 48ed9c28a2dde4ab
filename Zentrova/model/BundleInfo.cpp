/*
 * Supplies the application's fixed names, identifiers and host names as compiled-in values, so
 * reading them needs no bundle or settings file.
 */
#include "Zentrova/model/BundleInfo.h"

#include "launchd/Brand.h"
#include "launchd/HelperPrograms.h"

using namespace Qt::StringLiterals;

QString BundleInfo::displayName() { return Brand::name(); }
QString BundleInfo::version() { return u"1.3"_s; }
QString BundleInfo::build() { return u"6"_s; }
QString BundleInfo::bundleIdentifier() { return u"com.orbex42.Zentrova"_s; }
QString BundleInfo::agentIdentifier() { return u"com.orbex42.Zentrova.agent"_s; }
// Built from the agent's identifier, so the two can't drift apart.
QString BundleInfo::agentPlistName() { return agentIdentifier() + u".plist"_s; }
// Spelled with a lower-case zentrova, unlike the bundle identifier, so it can't be derived from
// that one.
QString BundleInfo::taskBundleType() { return u"com.orbex42.zentrova.task"_s; }

std::optional<QUrl> BundleInfo::updateFeedAddress()
{
    // The macro must expand to a string literal, because QStringLiteral builds the text at compile
    // time.
    const QString address = QStringLiteral(PELLIMORE_UPDATE_FEED);
    if (address.isEmpty())
        return std::nullopt;
    return QUrl(address);
}

QString BundleInfo::agentProgram() { return HelperPrograms::path(u"PellimoreAgent"_s); }

QString BundleInfo::siteHost() { return u"orbex42.com"_s; }
QString BundleInfo::appStoreHost() { return u"apps.apple.com"_s; }
QString BundleInfo::storeHost() { return u"store.orbex42.com"_s; }
QString BundleInfo::makerName() { return u"orbex42"_s; }
