#include "Tints.h"

#include "Zentrova/Symbols.h"

#include <QIcon>
#include <QImage>

// The platform's system colours in their light appearance.
QColor Tints::red() { return QColor(0xff, 0x3b, 0x30); }
QColor Tints::orange() { return QColor(0xff, 0x95, 0x00); }
QColor Tints::green() { return QColor(0x28, 0xcd, 0x41); }
QColor Tints::blue() { return QColor(0x00, 0x7a, 0xff); }
QColor Tints::gray() { return QColor(0x8e, 0x8e, 0x93); }
QColor Tints::teal() { return QColor(0x30, 0xb0, 0xc7); }
QColor Tints::purple() { return QColor(0xaf, 0x52, 0xde); }
QColor Tints::indigo() { return QColor(0x58, 0x56, 0xd6); }

QColor Tints::accent(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

QColor Tints::secondary(const QPalette &palette)
{
    return faded(palette.color(QPalette::WindowText), 0.55);
}

QColor Tints::primary(const QPalette &palette)
{
    return palette.color(QPalette::WindowText);
}

QColor Tints::faded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QPixmap Tints::symbolPixmap(const QString &symbol, int size, const QColor &tint, double devicePixelRatio)
{
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image = Symbols::icon(symbol).pixmap(QSize(pixels, pixels)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb colour = tint.rgb();
    const int tintAlpha = tint.alpha();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One colour, as the platform draws its symbols: the icon's shape in the tint. Nearly
            // white marks inside a coloured icon (the cross of an error badge) stay cut out, so the
            // shape keeps its meaning.
            const QColor source = QColor::fromRgba(line[x]);
            const double lightness = source.lightnessF();
            const double keep = lightness <= 0.8 ? 1.0 : qMax(0.0, (0.95 - lightness) / 0.15);
            const int alpha = qRound(qAlpha(line[x]) * keep * tintAlpha / 255.0);
            line[x] = qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha);
        }
    }
    QPixmap tinted = QPixmap::fromImage(image);
    tinted.setDevicePixelRatio(devicePixelRatio);
    return tinted;
}
