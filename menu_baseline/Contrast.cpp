#include "menu_baseline/Contrast.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QtMath>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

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

double Contrast::inkCoverage(const QFont &font)
{
    // Fonts are drawn only in a graphical application.
    if (!qGuiApp)
        return largestInkCoverage;
    static QMutex lock;
    static QHash<QString, double> measured;
    const QString key = font.toString();
    const QMutexLocker locked(&lock);
    if (const auto found = measured.constFind(key); found != measured.cend())
        return *found;
    // Each word black on white, moved by an eighth of a pixel at a time: its darkest pixel is how
    // much of a pixel its letters cover there. The least of these is what a short word of the
    // font is sure to reach, wherever a layout puts it.
    constexpr int places = 8;
    const QFontMetricsF metrics(font);
    double coverage = largestInkCoverage;
    for (const QString &word : {u"is"_s, u"on"_s, u"job"_s}) {
        // Room around the word for its antialiased edges and for the places it is moved to.
        const int pad = 4;
        QImage image(qCeil(metrics.horizontalAdvance(word)) + 2 * pad + 1, qCeil(metrics.height()) + 2 * pad,
                     QImage::Format_RGB32);
        for (int place = 0; place < places; ++place) {
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(QPointF(pad + double(place) / places, pad + qRound(metrics.ascent())), word);
            }
            int darkest = 255;
            for (int y = 0; y < image.height(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    darkest = qMin(darkest, qGray(line[x]));
            }
            coverage = qMin(coverage, 1.0 - darkest / 255.0);
        }
    }
    measured.insert(key, coverage);
    return coverage;
}

// How the text comes out: its antialiased stems are the colour partly over the background.
static double drawnContrast(const QColor &ink, const QColor &background, double coverage)
{
    return Contrast::ratio(Contrast::blended(faded(ink, coverage), background), background);
}

QColor Contrast::readable(const QColor &tint, const QColor &background, double ratio, const QFont &font)
{
    const double aim = ratio + margin;
    const double coverage = inkCoverage(font);
    const QColor shown = blended(tint, background);
    if (drawnContrast(shown, background, coverage) >= aim)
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
        if (drawnContrast(at(middle), background, coverage) >= aim)
            far = middle;
        else
            near = middle;
    }
    return at(far);
}
