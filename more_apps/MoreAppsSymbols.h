#pragma once
/// The symbols the More Mac Apps rows draw: the symbol a feed entry names for its tile, and the
/// row's own ("arrow.up.forward.app", "square.grid.2x2.fill", "app.fill"). The platform draws
/// these symbols as glyphs of the system font in one colour (white on a tile); here each known
/// name maps to a Unicode glyph of the same shape, which the fonts every desktop has (DejaVu
/// Sans among them) can draw in any colour, where the icon theme's pictures are coloured and
/// cannot be. A feed may name any symbol; one this table does not know is shown as "app.fill".
///
/// Example: MoreAppsSymbols::shown(u"no.such.symbol"_s) gives "app.fill";
///          MoreAppsSymbols::glyph(u"star.fill"_s) gives "★".

#include <QString>

namespace MoreAppsSymbols {

/// Whether the table knows the name.
bool isKnown(const QString &name);

/// The name itself when it is known, else "app.fill".
QString shown(const QString &name);

/// The glyph that draws shown(name).
QString glyph(const QString &name);

} // namespace MoreAppsSymbols
