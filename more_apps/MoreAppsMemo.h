#pragma once
/// The last feed that any More Mac Apps list of the process accepted (as read, before filtering)
/// with its source, so that a list built later shows it at once and reads no file. Only the
/// main thread reads or writes it. The process's one memo starts empty and is never cleared;
/// tests give each list model a memo of their own.
///
/// Example: MoreAppsMemo::shared().feed

#include "MoreAppsFeed.h"
#include "MoreAppsSource.h"

#include <optional>

struct MoreAppsMemo {
    std::optional<MoreAppsFeed> feed;
    MoreAppsSource source = MoreAppsSource::None;

    /// The process's memo.
    static MoreAppsMemo &shared();

    bool operator==(const MoreAppsMemo &) const = default;
};
