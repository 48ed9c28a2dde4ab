#pragma once
/// The platform's prominent button (the one action a view leads to: Save, Import, Install): filled
/// with the accent colour, its title in the highlighted text colour. Where the style would draw
/// that title too faint on its own rendering of the accent (Fusion lightens and washes out a
/// button's colour into a gradient), the fill is the accent made darker (or lighter, under a dark
/// title), hue kept, until the face as the style draws it reads with the title. A disabled
/// prominent button keeps the plain disabled look, so it never reads as one that can be pressed.
///
/// Example:
///     auto *save = new QPushButton(u"Save"_s, parent);
///     ProminentButton::apply(save);   // save->property("prominent") is true

#include <QColor>

class QAbstractButton;

namespace ProminentButton {

/// The dynamic property set on every prominent button, which tests read.
inline constexpr const char *property = "prominent";

/// Gives `button` the prominent look in its active and inactive colour groups, chosen for its
/// current style and palette.
void apply(QAbstractButton *button);

/// The fill `button`'s style needs for `text` to reach `ratio` (and Contrast::margin over it) on
/// the face it draws, in any state it can show enabled (hovered, default); `accent` itself where
/// that already reads. Invalid when no lightness of the accent gets there.
QColor fill(const QAbstractButton *button, const QColor &accent, const QColor &text, double ratio);

} // namespace ProminentButton
