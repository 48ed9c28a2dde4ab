#pragma once
/// How well one colour reads on another, by the web's accessibility guidelines, and the middle
/// colour of a set of pixels: the measures the application's text colours and the prominent
/// buttons of the application and the update bar are chosen by.
///
/// Example:
///     Contrast::ratio(Qt::black, Qt::white);                 // 21
///     const QColor face = Contrast::middle(pixelsOfTheFace);  // the median by luminance

#include <QColor>
#include <QList>

namespace Contrast {

/// What a colour chosen to reach a contrast aims above it, so that the text as drawn (its
/// antialiased edges, a translucent fill rounded to whole channel values) still reaches it.
inline constexpr double margin = 0.1;

/// The relative luminance of a colour (0 black to 1 white); its alpha is ignored.
double luminance(const QColor &color);
/// The contrast ratio of two colours, 1 (none) to 21 (black on white); alphas are ignored.
double ratio(const QColor &first, const QColor &second);
/// The median of `colours` by luminance (of two middle ones, the darker); an invalid colour for
/// an empty list.
QColor middle(QList<QColor> colours);

} // namespace Contrast
