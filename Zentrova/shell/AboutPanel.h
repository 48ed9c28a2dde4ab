#pragma once
/// The application's About panel, in the role of the platform's standard one: the application's
/// icon, its display name, "Version 1.3 (6)" and the credits below, in a small window of its own.
/// The process has one panel, made on first show(); closing it only hides it.
///
/// Its Close button and Escape close it.
///
/// Widgets, by object name: "aboutPanel" (the window), "aboutIcon", "aboutName", "aboutVersion"
/// and "aboutCredits" (QLabels, plain text), "aboutClose" (QPushButton).
///
/// Example (the application menu's "About Pellimore"):
///     AboutPanel::show();

#include <QString>

class QWidget;

namespace AboutPanel {

/// What the program is and which data leaves the machine, in four sentences over two lines; it
/// ends with a line feed.
QString credits();

/// Makes the panel on first use, then shows it and brings the application and it to the front.
/// GUI thread only.
QWidget *show();

/// The one panel; none before the first show().
QWidget *existing();

} // namespace AboutPanel
