/*
 * Builds the two HTTPS feed addresses by plain joining, so the host must come without scheme or
 * slash.
 */
#include "MoreAppsFeedSource.h"

using namespace Qt::StringLiterals;

QList<MoreAppsFeedSource> MoreAppsFeedSource::defaults(const QString &siteHost)
{
    return {
        {QUrl(u"https://"_s + siteHost + u"/mac/more-apps-2.json"_s), 200},
        {QUrl(u"https://"_s + siteHost + u"/mac/more-apps.json"_s), 60},
    };
}
