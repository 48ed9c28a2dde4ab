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
