/*
 * Supplies the tints and fits them to where they are drawn. For text, paintText() stores the
 * wanted tint on the widget, and applyTextTint() turns it into a palette colour that reads on what
 * backdrop() finds behind the widget, at once and again at every show event. Symbols take another
 * path: symbolPixmap() recolours the icon's pixels and checks no contrast.
 */
#include "Zentrova/widgets/Tints.h"

#include "Zentrova/widgets/Symbols.h"
#include "menu_baseline/Contrast.h"

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QWidget>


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

double Tints::requiredContrast(const QFont &font)
{
    // A font sized in pixels reports -1 points here, so it is held to the stricter 4.5:1.
    const double points = font.pointSizeF();
    const bool large = points >= 18.0 || (points >= 14.0 && font.weight() >= QFont::Bold);
    return large ? largeTextContrast : textContrast;
}


QPalette Tints::withReadableSelection(QPalette palette, const QFont &font)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor text = palette.color(group, QPalette::HighlightedText);
        // The highlight goes in as the colour to adjust and the text as its background: contrast
        // is the same both ways round, so the highlight moves and the text stays as it was.
        palette.setColor(group, QPalette::Highlight,
                         Contrast::readable(palette.color(group, QPalette::Highlight), text, textContrast, font));
    }
    return palette;
}

QColor Tints::backdrop(const QWidget *widget)
{
    QList<QColor> fills;
    const QWidget *window = widget;
    // Walks up to the topmost parent, prepending so that the outermost fill comes first. Fills
    // must be blended in painting order, outside in: two half-black boxes on white give 0.5, then
    // 0.25.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant fill = w->property(fillProperty);
        if (fill.isValid())
            fills.prepend(fill.value<QColor>());
        window = w;
    }
    QColor colour = window->palette().color(window->backgroundRole());
    colour.setAlpha(255);
    for (const QColor &fill : fills)
        colour = Contrast::blended(fill, colour);
    return colour;
}

// The views often build a text before the box it will stand in: when the text is shown, its
// colour is worked out again on what is then behind it.
static const char *const textTintProperty = "textTint";

static void applyTextTint(QWidget *widget)
{
    // Starts from the stored tint, not from the palette's present colour, so repeated shows do not
    // build one adjustment on another.
    const QColor tint = widget->property(textTintProperty).value<QColor>();
    const QColor colour = Contrast::readable(tint, Tints::backdrop(widget), Tints::requiredContrast(widget->font()), widget->font());
    QPalette palette = widget->palette();
    if (palette.color(QPalette::WindowText) == colour && palette.color(QPalette::Text) == colour)
        return;
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

namespace {
class TextTintOnShow final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast holds because paintText() alone installs this filter, and on widgets. Returning
        // false lets the widget still receive the event.
        if (event->type() == QEvent::Show)
            applyTextTint(static_cast<QWidget *>(watched));
        return false;
    }
};
} // namespace

void Tints::paintText(QWidget *widget, const QColor &tint)
{
    static TextTintOnShow onShow;
    // Must be read before the property is set below: afterwards it is always valid, and the filter
    // would never be installed. The one filter serves all widgets, as the tint lives on the
    // widget.
    const bool tinted = widget->property(textTintProperty).isValid();
    widget->setProperty(textTintProperty, tint);
    applyTextTint(widget);
    if (!tinted)
        widget->installEventFilter(&onShow);
}

QPixmap Tints::symbolPixmap(const QString &symbol, int size, const QColor &tint, double devicePixelRatio)
{
    // Renders in device pixels: 16 at a ratio of 1.5 gives 24, and the ratio set on the result
    // makes it show as 16 again.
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
            // Fades out between lightness 0.8 and 0.95 instead of cutting off, which keeps edges
            // smooth: 0.875 keeps half, so a pixel of alpha 200 under an opaque tint ends at 100.
            const double keep = lightness <= 0.8 ? 1.0 : qMax(0.0, (0.95 - lightness) / 0.15);
            const int alpha = qRound(qAlpha(line[x]) * keep * tintAlpha / 255.0);
            line[x] = qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha);
        }
    }
    QPixmap tinted = QPixmap::fromImage(image);
    tinted.setDevicePixelRatio(devicePixelRatio);
    return tinted;
}
