#include "MoreAppsList.h"

#include <QCoreApplication>
#include <QPointer>

MoreAppsList::MoreAppsList(const MoreAppsConfig &config, const MoreAppsLoader &loader, bool useMemo,
                           MoreAppsMemo &memo, QObject *parent)
    : QObject(parent), m_config(config), m_loader(loader), m_memo(memo)
{
    if (useMemo && m_memo.feed) {
        apply(*m_memo.feed, m_memo.source);
        return;
    }
    const MoreAppsLoader::LocalFeed local = m_loader.loadLocal();
    if (!local.feed)
        return;
    apply(*local.feed, local.source);
    if (useMemo)
        m_memo = {local.feed, local.source};
}

void MoreAppsList::apply(const MoreAppsFeed &feed, MoreAppsSource source)
{
    setApps(filtered(feed.apps, m_config));
    setSource(source);
}

QList<MoreAppsEntry> MoreAppsList::filtered(const QList<MoreAppsEntry> &entries, const MoreAppsConfig &config)
{
    QList<MoreAppsEntry> kept;
    for (const MoreAppsEntry &entry : entries) {
        if (entry.id == config.thisApp)
            continue;
        if (config.bundleID && entry.bundleId && *config.bundleID == *entry.bundleId)
            continue;
        // The App Store edition may only send people to the App Store.
        if (!config.isDirect && !entry.isAppStore(config.hosts))
            continue;
        kept.append(entry);
    }
    return kept;
}

QFuture<void> MoreAppsList::refresh()
{
    if (!m_config.allowsNetwork)
        return QtFuture::makeReadyFuture();
    // When the list goes first the result is dropped, but the download goes on. The answer comes
    // back through the application object, which outlives the list: a continuation bound to an
    // object that is gone by then is a failed assertion in Qt 6.4, not a dropped call.
    return m_loader.refreshIfStale().then(qApp, [list = QPointer(this)](const std::optional<MoreAppsFeed> &feed) {
        if (!list || !feed)
            return;
        list->apply(*feed, MoreAppsSource::Network);
        // From now on this feed is the cached one, for every list built later.
        list->m_memo = {*feed, MoreAppsSource::Cache};
    });
}

void MoreAppsList::setApps(const QList<MoreAppsEntry> &apps)
{
    if (apps == m_apps)
        return;
    m_apps = apps;
    emit appsChanged();
}

void MoreAppsList::setSource(MoreAppsSource source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
}
