#pragma once
/// The last row of the direct edition's list: it leads to the maker's whole catalogue.
///
/// Example: SeeAllMacAppsRow::seeAllURL(u"pellimore"_s, u"orbex42.com"_s) gives
///     "https://orbex42.com/mac?utm_source=pellimore&utm_medium=mac-app&utm_campaign=more-apps&utm_content=all"

#include <QString>
#include <QUrl>

class MoreAppsLinkButton;
class MoreAppsWorkspace;
class QWidget;

namespace SeeAllMacAppsRow {

/// The catalogue's address with the tracking source, which is "mac-app" when `utmSource` fails
/// the slug rule.
QUrl seeAllURL(const QString &utmSource, const QString &siteHost);

/// The row ("seeAllMacApps"): the grid symbol on a gray tile and "See all Mac apps on <site>"
/// in `language`; pressing it opens seeAllURL() through the workspace.
MoreAppsLinkButton *create(const QString &utmSource, const QString &siteHost, const QString &language,
                           MoreAppsWorkspace &workspace, QWidget *parent);

} // namespace SeeAllMacAppsRow
