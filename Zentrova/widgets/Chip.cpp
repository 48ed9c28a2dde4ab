/*
 * Measures and draws a capsule label through static functions that need no widget, so a delegate
 * and the widget itself share one look. sizeFor gives the full size, foreground picks the ink, and
 * paint uses both before drawing the capsule, the symbol and the elided text. The widget's size
 * hints and paintEvent pass its stored values to these functions. The font passed in should come
 * from fontFor, as the size and the contrast needed both depend on it.
 */
#include "Zentrova/widgets/Chip.h"

#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"
#include "menu_baseline/Contrast.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

static const int horizontalPadding = 8;
static const int verticalPadding = 3;
static const int symbolSpacing = 4;
static const double chipBackgroundOpacity = 0.12;

// sizeFor and paint both take the symbol's side from here, so the room reserved matches what is
// drawn.
static int symbolSize(const QFontMetrics &metrics)
{
    return metrics.height();
}

Chip::Chip(const QString &text, const std::optional<QString> &symbol, const QColor &tint, QWidget *parent)
    : QWidget(parent), m_text(text), m_symbol(symbol), m_tint(tint)
{
    if (m_symbol)
        setProperty(Symbols::property, *m_symbol);
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QFont Chip::fontFor(const QFont &body)
{
    return TextStyles::font(TextStyle::Caption, body, QFont::Medium);
}

QSize Chip::sizeFor(const QFont &font, const QString &text, bool hasSymbol)
{
    const QFontMetrics metrics(font);
    int width = 2 * horizontalPadding + ElidedLabel::naturalWidth(text, font);
    if (hasSymbol)
        width += symbolSize(metrics) + symbolSpacing;
    return QSize(width, metrics.height() + 2 * verticalPadding);
}

static QColor capsuleFill(const QColor &tint, const std::optional<QColor> &background)
{
    return background.value_or(Tints::faded(tint, chipBackgroundOpacity));
}

QColor Chip::foreground(const QFont &font, const QColor &tint, const QColor &behind,
                        const std::optional<QColor> &background)
{
    // The capsule fill may be translucent, so the tint is judged against the fill blended over
    // what lies behind.
    return Contrast::readable(tint, Contrast::blended(capsuleFill(tint, background), behind), Tints::requiredContrast(font), font);
}

void Chip::paint(QPainter *painter, const QRect &rect, const QFont &font, const QString &text,
                 const std::optional<QString> &symbol, const QColor &tint, const QColor &behind,
                 const std::optional<QColor> &background)
{
    const QColor ink = foreground(font, tint, behind, background);
    const QFontMetrics metrics(font);
    const QSize whole = sizeFor(font, text, symbol.has_value());
    // Half the spare height goes above: a 20 pixel chip in a 40 pixel row starts 10 pixels down. A
    // narrow rect limits the width and leaves the height as it is.
    const QRect capsule(rect.left(), rect.top() + (rect.height() - whole.height()) / 2, qMin(whole.width(), rect.width()),
                        whole.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const double radius = capsule.height() / 2.0;
    shape.addRoundedRect(QRectF(capsule), radius, radius);
    painter->fillPath(shape, capsuleFill(tint, background));

    int x = capsule.left() + horizontalPadding;
    // QRect::right() is the last column inside, so 1 is added first: a capsule 100 wide at 0 gives
    // 99 + 1 - 8 = 92.
    const int right = capsule.right() + 1 - horizontalPadding;
    if (symbol) {
        const int size = symbolSize(metrics);
        const QPixmap pixmap = Tints::symbolPixmap(*symbol, size, ink, painter->device()->devicePixelRatioF());
        painter->drawPixmap(QRect(x, capsule.top() + verticalPadding, size, size), pixmap);
        x += size + symbolSpacing;
    }
    painter->setFont(font);
    painter->setPen(ink);
    // A capsule too narrow for its padding and symbol would otherwise give a negative width.
    const QRect textArea(x, capsule.top() + verticalPadding, qMax(0, right - x), metrics.height());
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(text, Qt::ElideRight, textArea.width()));
    painter->restore();
}

QSize Chip::sizeHint() const
{
    return sizeFor(fontFor(font()), m_text, m_symbol.has_value());
}

QSize Chip::minimumSizeHint() const
{
    // Room for the symbol and an ellipsis: a long text is cut, never widening what holds it.
    const QFontMetrics metrics(fontFor(font()));
    const QSize whole = sizeHint();
    const int least = sizeFor(fontFor(font()), QString(QChar(0x2026)), m_symbol.has_value()).width()
        + metrics.averageCharWidth() * 2;
    // A chip narrower than that least width keeps its whole width, so the minimum never exceeds
    // the size hint.
    return QSize(qMin(whole.width(), least), whole.height());
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, rect(), fontFor(font()), m_text, m_symbol, m_tint, Tints::backdrop(this));
}
