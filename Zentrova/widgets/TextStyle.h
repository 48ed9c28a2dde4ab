#pragma once
/// The text styles the panes use, as fonts derived from the widget's own body font so they follow
/// the desktop's font size: the large title (twice the body), the second-level title, the
/// headline, the body, the callout, and the caption. Proportions are the ones of a 13-point body:
/// 26, 17, 13 semibold, 13, 12 and 10 points.
///
/// Example: title->setFont(TextStyles::font(TextStyle::LargeTitle, title->font(), QFont::Bold));

#include <QFont>

#include <optional>

enum class TextStyle { LargeTitle, Title2, Headline, Body, Callout, Caption };

namespace TextStyles {

/// `body` resized for `style`, with `weight` (the style's own weight when not given: semibold for
/// the headline, normal for the rest). Works for fonts sized in points or in pixels.
QFont font(TextStyle style, const QFont &body, std::optional<QFont::Weight> weight = std::nullopt);

/// `font` resized by `ratio`, whether it is sized in points or in pixels; its weight kept.
QFont scaled(QFont font, double ratio);

/// Whether the ten digits of `font` are all as wide, so figures in columns line up.
bool hasMonospacedDigits(const QFont &font);
/// `font` where its digits are all as wide; else the system's fixed-pitch font at its size and
/// weight (Qt 6.4 cannot ask a font for its tabular figures).
QFont monospacedDigits(const QFont &font);

} // namespace TextStyles
