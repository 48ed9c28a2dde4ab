#pragma once
/// What the settings keep of the main window between sessions: its frame, the sidebar's width and,
/// once the user has moved it, the split between the job table and the detail. Each part is none
/// when the settings hold nothing readable for it; the window bounds what it puts back.
///
/// Example:
///     const MainWindowState kept = AppSettings::mainWindowState(settings);
///     if (kept.sidebarWidth) ...

#include <QList>
#include <QRect>

#include <optional>

struct MainWindowState {
    /// The window's content on the desktop, without the window manager's frame.
    std::optional<QRect> frame;
    std::optional<int> sidebarWidth;
    /// The heights of the job table and of the detail, in that order.
    std::optional<QList<int>> jobSplit;
    bool operator==(const MainWindowState &) const = default;
};
