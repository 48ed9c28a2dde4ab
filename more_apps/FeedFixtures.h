#pragma once
// Feeds and hosts for the tests of the cross-promotion list.

#include "more_apps/MoreAppsFeed.h"
#include "more_apps/MoreAppsHosts.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <optional>

namespace FeedFixtures {

/// orbex42.com, apps.apple.com and store.orbex42.com.
MoreAppsHosts hosts();

/// A valid entry with the given id, leading to the maker's site unless `url` is given.
MoreAppsEntry entry(const QString &id, const QString &url = {});

/// A valid feed of `count` maker-site entries "app-1", "app-2", ...
MoreAppsFeed feed(qsizetype count);

/// The bytes of `feed` padded with spaces to exactly `size` bytes (when it is shorter).
QByteArray padded(const MoreAppsFeed &feed, qsizetype size);

/// Spins the event loop until the future has finished, at most `seconds`; whether it finished.
template<typename T>
bool waitFor(QFuture<T> future, int seconds = 30)
{
    QFutureWatcher<T> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(future);
    const QDeadlineTimer deadline(seconds * 1000);
    while (!future.isFinished() && !deadline.hasExpired())
        finished.wait(50);
    return future.isFinished();
}

/// The future's result once it has finished; nothing when it did not finish in time or brought
/// no result.
template<typename T>
std::optional<T> awaited(QFuture<T> future, int seconds = 30)
{
    if (!waitFor(future, seconds) || future.resultCount() == 0)
        return std::nullopt;
    return future.result();
}

} // namespace FeedFixtures
