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

} // namespace TextRoom
