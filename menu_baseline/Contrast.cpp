#include "menu_baseline/Contrast.h"

#include <algorithm>
#include <cmath>

double Contrast::luminance(const QColor &color)
{
    const auto linear = [](float channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double Contrast::ratio(const QColor &first, const QColor &second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

QColor Contrast::middle(QList<QColor> colours)
{
    if (colours.isEmpty())
        return {};
    const auto half = colours.begin() + (colours.size() - 1) / 2;
    std::nth_element(colours.begin(), half, colours.end(),
                     [](const QColor &a, const QColor &b) { return luminance(a) < luminance(b); });
    return *half;
}

QColor Contrast::blended(const QColor &over, const QColor &under)
{
    const QColor top = over.toRgb();
    const QColor bottom = under.toRgb();
    const float alpha = top.alphaF();
    const float below = bottom.alphaF() * (1 - alpha);
    const float whole = alpha + below;
    if (whole <= 0)
        return QColor(Qt::transparent);
    const auto mix = [&](float upper, float lower) { return (upper * alpha + lower * below) / whole; };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()), whole);
}

static QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// How the text comes out: its antialiased stems are the colour partly over the background.
static double drawnContrast(const QColor &ink, const QColor &background)
{
    return Contrast::ratio(Contrast::blended(faded(ink, Contrast::inkCoverage), background), background);
}

QColor Contrast::readable(const QColor &tint, const QColor &background, double ratio)
{
    const double aim = ratio + margin;
    const QColor shown = blended(tint, background);
    if (drawnContrast(shown, background) >= aim)
        return shown;
    // Search the lightness between the shown colour and black (or white) for the one nearest the
    // tint that still reads; hue and saturation stay.
    const bool darken = Contrast::ratio(Qt::black, background) >= Contrast::ratio(Qt::white, background);
    const QColor hsl = shown.toHsl();
    float near = hsl.lightnessF();
    float far = darken ? 0.0f : 1.0f;
    const auto at = [&](float lightness) {
        return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness).toRgb();
    };
    for (int step = 0; step < 24; ++step) {
        const float middle = (near + far) / 2;
        if (drawnContrast(at(middle), background) >= aim)
            far = middle;
        else
            near = middle;
    }
    return at(far);
}
