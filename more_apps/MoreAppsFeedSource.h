#pragma once
/// One address of the cross-promotion feed to try, with the most entries accepted from it.
///
/// Example: MoreAppsFeedSource::defaults(u"orbex42.com"_s) gives
///          {"https://orbex42.com/mac/more-apps-2.json", 200} then {"https://orbex42.com/mac/more-apps.json", 60}.

#include <QList>
#include <QString>
#include <QUrl>

struct MoreAppsFeedSource {
    QUrl url;
    qint64 maxApps = 200;

    /// The two feeds of the maker's site, in the order they are tried: the primary
    /// "/mac/more-apps-2.json" (up to 200 entries), then the fallback "/mac/more-apps.json" (up to 60).
    static QList<MoreAppsFeedSource> defaults(const QString &siteHost);

    bool operator==(const MoreAppsFeedSource &) const = default;
};
