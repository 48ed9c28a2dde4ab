#pragma once
/// One label as launchctl lists it: its process id while it runs and its last exit status (a
/// negative value is the negative of the signal that ended it).
///
/// Example: LaunchctlParse::list(u"123\t0\tlocal.a\n"_s)[u"local.a"_s] == LoadedJob{123, 0}

#include <QtGlobal>
#include <optional>

struct LoadedJob
{
    std::optional<qint64> pid = std::nullopt;
    std::optional<qint64> lastExit = std::nullopt;

    bool operator==(const LoadedJob &) const = default;
};
