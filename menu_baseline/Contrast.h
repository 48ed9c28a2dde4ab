#pragma once
/// How well one colour reads on another, by the web's accessibility guidelines, and the middle
/// colour of a set of pixels: the measures the application's text colours and the prominent
/// buttons of the application and the update bar are chosen by.
///
/// Example:
///     Contrast::ratio(Qt::black, Qt::white);                 // 21
///     const QColor face = Contrast::middle(pixelsOfTheFace);  // the median by luminance
///     const QColor ink = Contrast::readable(Qt::gray, Qt::white, Contrast::textContrast, label->font());

#include <QColor>
#include <QFont>
#include <QList>

namespace Contrast {

/// The contrast text of an ordinary size needs against its background to be read.
inline constexpr double textContrast = 4.5;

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

/// `over` painted on `under`, as the eye sees it: opaque when `under` is.
QColor blended(const QColor &over, const QColor &under);

/// The most of a pixel a letter's stem is taken to cover, however large the text: antialiasing
/// leaves part of a pixel uncovered at the stem's edges.
inline constexpr double largestInkCoverage = 0.9;

/// How much of a pixel the letters of `font` are sure to cover somewhere in a short word, as this
/// system draws them one device pixel to a pixel: the darkest pixel of two- and three-letter
/// words, at the worst of eight places across the pixel grid, and at most largestInkCoverage.
/// Small text has stems thinner than a pixel, so none of its pixels is covered whole; where a
/// stem falls between two pixels, each gets part of it. Measured by drawing, once per font.
double inkCoverage(const QFont &font);

/// The colour text in `tint` and `font` is drawn in on `background`: the tint itself (painted on
/// the background) where that reaches `ratio`, else the same hue and saturation made darker on a
/// light background or lighter on a dark one until it does. It is judged as drawn: the colour's
/// antialiased stems (inkCoverage(font) of it on the background) reach `ratio` and `margin` over
/// it. Opaque.
QColor readable(const QColor &tint, const QColor &background, double ratio, const QFont &font);

} // namespace Contrast
