#include "SeeAllMacAppsRow.h"

#include "MoreAppsLinkButton.h"
#include "MoreAppsRow.h"
#include "MoreAppsValidator.h"
#include "menu_baseline/Localization.h"

using namespace Qt::StringLiterals;

QUrl SeeAllMacAppsRow::seeAllURL(const QString &utmSource, const QString &siteHost)
{
    const QString source = MoreAppsValidator::isSlug(utmSource) ? utmSource : u"mac-app"_s;
    return QUrl(u"https://"_s + siteHost + u"/mac?utm_source="_s + source
                + u"&utm_medium=mac-app&utm_campaign=more-apps&utm_content=all"_s);
}

MoreAppsLinkButton *SeeAllMacAppsRow::create(const QString &utmSource, const QString &siteHost,
                                             const QString &language, MoreAppsWorkspace &workspace, QWidget *parent)
{
    const QString text = Localization::textIn(u"more_apps"_s, language, u"See all Mac apps on %@"_s, {siteHost});
    auto *look = new MoreAppsRow(u"square.grid.2x2.fill"_s, MoreAppsRow::tintColor(u"gray"_s), text, QString());
    auto *button = new MoreAppsLinkButton(look, seeAllURL(utmSource, siteHost), text, QString(), workspace, parent);
    button->setObjectName(u"seeAllMacApps"_s);
    return button;
}
