#pragma once
// Feeds and hosts for the tests of the cross-promotion list.

#include "more_apps/MoreAppsFeed.h"
#include "more_apps/MoreAppsHosts.h"

namespace FeedFixtures {

/// orbex42.com, apps.apple.com and gumroad.com.
MoreAppsHosts hosts();

/// A valid entry with the given id, leading to the maker's site unless `url` is given.
MoreAppsEntry entry(const QString &id, const QString &url = {});

/// A valid feed of `count` maker-site entries "app-1", "app-2", ...
MoreAppsFeed feed(qsizetype count);

/// The bytes of `feed` padded with spaces to exactly `size` bytes (when it is shorter).
QByteArray padded(const MoreAppsFeed &feed, qsizetype size);

} // namespace FeedFixtures
