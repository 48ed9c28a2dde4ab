/*
 * Derives fonts from a given body font by multiplying its size by the style's ratio, and swaps in
 * the system's fixed-pitch font where a font's digits differ in width.
 */
#include "Zentrova/widgets/TextStyle.h"

#include <QFontDatabase>
#include <QFontMetricsF>

static double scaleOf(TextStyle style)
{
    // Sizes of the platform's text styles over its 13-point body.
    switch (style) {
    case TextStyle::LargeTitle: return 26.0 / 13.0;
    case TextStyle::Title2: return 17.0 / 13.0;
    case TextStyle::Headline: return 1.0;
    case TextStyle::Body: return 1.0;
    case TextStyle::Callout: return 12.0 / 13.0;
    case TextStyle::Caption: return 10.0 / 13.0;
    }
    return 1.0;
}

QFont TextStyles::scaled(QFont font, double ratio)
{
    // Qt reports -1 for the unit a font was not sized in, so the sign picks the branch. Pixel
    // sizes are whole: 26 at 10/13 gives 20, while 1 at 0.1 rounds to 0 and is raised to 1.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * ratio);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * ratio)));
    return font;
}

QFont TextStyles::font(TextStyle style, const QFont &body, std::optional<QFont::Weight> weight)
{
    QFont font = scaled(body, scaleOf(style));
    font.setWeight(weight.value_or(style == TextStyle::Headline ? QFont::DemiBold : QFont::Normal));
    return font;
}

bool TextStyles::hasMonospacedDigits(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(u'0');
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (!qFuzzyCompare(metrics.horizontalAdvance(QChar(digit)), zero))
            return false;
    }
    return true;
}

QFont TextStyles::monospacedDigits(const QFont &font)
{
    if (hasMonospacedDigits(font))
        return font;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The size is copied in the unit the caller's font uses, as the other unit reads -1.
    if (font.pointSizeF() > 0)
        fixed.setPointSizeF(font.pointSizeF());
    else
        fixed.setPixelSize(font.pixelSize());
    fixed.setWeight(font.weight());
    return fixed;
}
