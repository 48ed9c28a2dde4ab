#pragma once
/// The named colours the panes tint their cards, chips, stats and symbols with: the platform's
/// system colours (red, orange, green, blue, gray, teal, purple, indigo), the accent colour and
/// the secondary foreground, which come from the widget's palette so they follow the desktop's
/// theme; and a symbol's icon drawn in a tint, as the platform draws its symbol images.
///
/// Example:
///     auto *chip = new Chip(u"Failed"_s, u"exclamationmark.triangle.fill"_s, Tints::red());
///     icon->setPixmap(Tints::symbolPixmap(u"xmark"_s, 16, Tints::secondary(icon->palette())));

#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QString>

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

/// The symbol's icon at `size` × `size` device-independent pixels in one colour, `tint`: its
/// transparency kept, its own colours replaced, nearly white marks inside it left out.
/// `devicePixelRatio` is the screen's.
QPixmap symbolPixmap(const QString &symbol, int size, const QColor &tint, double devicePixelRatio = 1.0);

} // namespace Tints
