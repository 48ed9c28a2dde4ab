#pragma once
/// What tells one process apart from a later one that got the same process id: its start time
/// (clock ticks after boot, from /proc/<pid>/stat) and the boot it belongs to
/// (/proc/sys/kernel/random/boot_id). The stand-in records both with every pid it keeps, because a
/// pid alone outlives its process: after the process ends, or after a restart, the same number may
/// name a stranger's process.
///
/// Example:
///     const auto start = ProcessIdentity::startTime(pid);   // nothing once the process is gone
///     const bool same = start == recordedStart && ProcessIdentity::bootId() == recordedBoot;

#include <QString>
#include <optional>

namespace ProcessIdentity {

/// The start time of process `pid` (field 22 of /proc/<pid>/stat); nothing when no such process
/// exists or its entry cannot be read.
std::optional<qint64> startTime(qint64 pid);

/// This boot's identifier; empty when the system does not tell it.
QString bootId();

} // namespace ProcessIdentity
