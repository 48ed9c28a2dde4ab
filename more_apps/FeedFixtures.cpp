/*
 * Builds the hosts, entries and feeds the tests share, with an entry's name, detail and default
 * address derived from its id so that different ids give different entries.
 */
#include "FeedFixtures.h"

using namespace Qt::StringLiterals;

MoreAppsHosts FeedFixtures::hosts()
{
    return {u"orbex42.com"_s, u"apps.apple.com"_s, u"store.orbex42.com"_s};
}

MoreAppsEntry FeedFixtures::entry(const QString &id, const QString &url)
{
    return {id,
            u"Name of "_s + id,
            u"What "_s + id + u" does."_s,
            u"star.fill"_s,
            u"blue"_s,
            url.isEmpty() ? u"https://orbex42.com/mac/"_s + id : url,
            std::nullopt,
            std::nullopt};
}

MoreAppsFeed FeedFixtures::feed(qsizetype count)
{
    MoreAppsFeed feed;
    for (qsizetype i = 1; i <= count; ++i)
        feed.apps.append(entry(u"app-"_s + QString::number(i)));
    return feed;
}

// Trailing spaces are JSON whitespace, so the padded document still parses; 90 bytes padded to 100
// gain ten spaces.
QByteArray FeedFixtures::padded(const MoreAppsFeed &feed, qsizetype size)
{
    QByteArray bytes = feed.toJson();
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), ' '));
    return bytes;
}
