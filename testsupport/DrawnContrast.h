#pragma once
/// How well a text reads as it was drawn: in a rendered image of a widget, the pixels of an area
/// are split into the face (or background) the text stands on and the text itself (pixels clearly
/// apart from the face's middle colour). The face's colour is the median of its pixels, so a
/// gradient, antialiased edges and a translucent fill count as they come out; the text's colour is
/// its most extreme pixel, the one that stands out most from the face.
///
/// Example:
///     const DrawnContrast::Reading reading = DrawnContrast::ofButton(saveButton);
///     EXPECT_GE(reading.ratio, 4.5) << reading;

#include <QColor>
#include <QImage>
#include <QRect>

#include <ostream>

class QWidget;

namespace DrawnContrast {

struct Reading {
    QColor face;          ///< the median colour of the pixels that are not text
    QColor text;          ///< the text pixel that stands out most from the face
    double ratio = 1;     ///< their contrast, 1 where no text was found
    int textPixels = 0;   ///< how many pixels were taken for text
    int facePixels = 0;
};

/// Pixels further from the face's middle colour than this contrast are text.
inline constexpr double textThreshold = 1.5;

/// Reads the text in `area` of `image` (in the image's pixels). An empty area reads nothing.
Reading measure(const QImage &image, const QRect &area);

/// Lets pending layout run, renders `widget`'s window with grab() and reads `area` of the widget
/// (in the widget's coordinates; its whole rectangle when empty) as it shows there, on whatever
/// its parents paint under it. A widget that is not shown reads nothing.
Reading ofWidget(QWidget *widget, const QRect &area = {});

/// Reads a button's face without its outline, focus frame and rounded corners (its rectangle
/// less 3 pixels on every side), once pending layout has run.
Reading ofButton(QWidget *button);

void PrintTo(const Reading &reading, std::ostream *out);
std::ostream &operator<<(std::ostream &out, const Reading &reading);

} // namespace DrawnContrast
