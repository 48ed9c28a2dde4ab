#pragma once
/// The observable model of one More Mac Apps list: the entries to show, already filtered for the
/// host, in feed order, and where they came from. It is filled at once when built (from the memo,
/// else the cache, else the resource copy) and changes afterwards only when a refresh downloads a
/// feed. It never reports an error: with no usable feed it is empty with the source None.
/// Main thread only; a setter that stores an equal value emits nothing.
///
/// Example:
///     MoreAppsList list(config, loader, /*useMemo=*/true);
///     connect(&list, &MoreAppsList::appsChanged, view, &View::rebuild);
///     list.refresh();

#include "MoreAppsConfig.h"
#include "MoreAppsEntry.h"
#include "MoreAppsFeed.h"
#include "MoreAppsLoader.h"
#include "MoreAppsMemo.h"
#include "MoreAppsSource.h"

#include <QFuture>
#include <QList>
#include <QObject>

class MoreAppsList final : public QObject
{
    Q_OBJECT

public:
    /// Builds the model and fills it: with `useMemo` and a feed in the memo, from the memo (no
    /// file is read); otherwise from the loader's cache, else its resource copy, which then goes
    /// into the memo when `useMemo` is set.
    MoreAppsList(const MoreAppsConfig &config, const MoreAppsLoader &loader, bool useMemo,
                 MoreAppsMemo &memo = MoreAppsMemo::shared(), QObject *parent = nullptr);
    MoreAppsList(const MoreAppsList &) = delete;
    MoreAppsList &operator=(const MoreAppsList &) = delete;

    const QList<MoreAppsEntry> &apps() const { return m_apps; }
    MoreAppsSource source() const { return m_source; }
    const MoreAppsConfig &config() const { return m_config; }

    /// Shows the feed's entries as filtered() for this configuration, with the given source.
    void apply(const MoreAppsFeed &feed, MoreAppsSource source);

    /// The entries in their order without the host's own (same id, or same bundle identifier),
    /// and, when the host is not the direct edition, without those that do not lead to the App Store.
    static QList<MoreAppsEntry> filtered(const QList<MoreAppsEntry> &entries, const MoreAppsConfig &config);

    /// When the network is allowed, runs the loader's daily check in the background; a downloaded
    /// feed is shown with the source Network and goes into the memo as the cached feed. Nothing
    /// changes otherwise. The future ends when the result has been applied (or ignored).
    QFuture<void> refresh();

signals:
    void appsChanged();
    void sourceChanged();

private:
    void setApps(const QList<MoreAppsEntry> &apps);
    void setSource(MoreAppsSource source);

    MoreAppsConfig m_config;
    MoreAppsLoader m_loader;
    MoreAppsMemo &m_memo;
    QList<MoreAppsEntry> m_apps;
    MoreAppsSource m_source = MoreAppsSource::None;
};
