#pragma once
/// The named colours the panes tint their cards, chips, stats and symbols with: the platform's
/// system colours (red, orange, green, blue, gray, teal, purple, indigo), the accent colour and
/// the secondary foreground, which come from the widget's palette so they follow the desktop's
/// theme; and a symbol's icon drawn in a tint, as the platform draws its symbol images.
///
/// Example:
///     auto *chip = new Chip(u"Failed"_s, u"exclamationmark.triangle.fill"_s, Tints::red());
///     icon->setPixmap(Tints::symbolPixmap(u"xmark"_s, 16, Tints::secondary(icon->palette())));

#include "menu_baseline/Contrast.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QString>

class QWidget;

namespace Tints {

QColor red();
QColor orange();
QColor green();
QColor blue();
QColor gray();
QColor teal();
QColor purple();
QColor indigo();
/// The palette's highlight colour.
QColor accent(const QPalette &palette);
/// The palette's text colour, faded: for captions and other secondary text.
QColor secondary(const QPalette &palette);
/// The palette's text colour.
QColor primary(const QPalette &palette);

/// `color` with its alpha multiplied by `opacity` (0 to 1).
QColor faded(QColor color, double opacity);

/// The contrast text needs against its background to be read: 4.5:1, or 3:1 for large text
/// (18 points, or 14 points bold).
inline constexpr double textContrast = Contrast::textContrast;
inline constexpr double largeTextContrast = 3.0;
double requiredContrast(const QFont &font);

/// Draws `widget`'s text (its window text and its text roles) in `tint` made readable on what is
/// behind it, for the widget's font: at once, and again whenever the widget is shown, as a text is
/// often built before the box it will stand in.
void paintText(QWidget *widget, const QColor &tint);

/// `palette` with its highlight (a selected row, a selected item, the accent) made darker, or
/// lighter under a dark highlighted text, until the highlighted text reads on it in `font`, the
/// smallest text drawn on a selection: a desktop's selection is often a light blue that white text
/// does not read on.
QPalette withReadableSelection(QPalette palette, const QFont &font);

/// The dynamic property of a widget that paints a translucent fill behind its children (a card,
/// a stat, a rounded box): what backdrop() blends.
inline constexpr const char *fillProperty = "tintFill";
/// The opaque colour behind `widget`'s content: its window's background with every fill of the
/// widget and its parents painted on it.
QColor backdrop(const QWidget *widget);

/// The symbol's icon at `size` × `size` device-independent pixels in one colour, `tint`: its
/// transparency kept, its own colours replaced, nearly white marks inside it left out.
/// `devicePixelRatio` is the screen's.
QPixmap symbolPixmap(const QString &symbol, int size, const QColor &tint, double devicePixelRatio = 1.0);

} // namespace Tints
