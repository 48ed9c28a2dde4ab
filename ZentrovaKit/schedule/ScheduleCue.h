#pragma once
/// The event words that can start a task ("at login", "when the Mac wakes"), as the schedule
/// sentence reader reports them. Each kind has a fixed raw text, equal to its name.
///
/// Example: scheduleCueFromRawValue(u"wake") gives ScheduleCue::Wake;
///          rawValue(ScheduleCue::Idle) gives "idle".

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

enum class ScheduleCue { Login, Wake, Network, Folder, Manual, Idle };

/// The raw text of a cue: "login", "wake", "network", "folder", "manual" or "idle".
QString rawValue(ScheduleCue cue);

/// The cue whose raw text is exactly `raw` (case-sensitive); any other text gives nothing.
std::optional<ScheduleCue> scheduleCueFromRawValue(QStringView raw);

/// Every cue, in the order login, wake, network, folder, manual, idle.
const QList<ScheduleCue> &allScheduleCues();

/// Hashes the raw text, so a cue hashes like its word.
size_t qHash(ScheduleCue cue, size_t seed = 0) noexcept;
