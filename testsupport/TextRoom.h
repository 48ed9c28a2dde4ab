#pragma once
/// Whether the texts of a window have the room they need at the size it is shown with: each
/// visible label with text is as high as its wrapped lines need at its width (as wide as its
/// text when it does not wrap) and lies inside the window.
///
/// Example: EXPECT_THAT(TextRoom::cutTexts(dialog), testing::IsEmpty());

#include <QStringList>

class QWidget;

namespace TextRoom {

/// One line per label that is cut: "<object name or text>: <width>x<height>, needs <w>x<h>".
QStringList cutTexts(const QWidget *window);

/// Whether the title a window manager shows over `window` is cut: Qt hands it the window's title,
/// " — " and the application's display name (the name alone for an empty title), which a title
/// bar draws in a bold font beside its buttons (taken as 100 pixels). Empty when it fits, else
/// "<shown title>: needs <w> in <width>".
QString cutTitle(const QWidget *window);

} // namespace TextRoom
