/*
 * Builds a tinted panel from two halves: the constructor lays out the optional symbol, the title
 * and the content as child widgets, and paintEvent draws the rounded fill and stroke behind them.
 * Both halves take their colours from the tint given at construction and share the opacity
 * constant for the fill. The spacing constants set the layout alone, so changing them needs no
 * change to the painting.
 */
#include "Zentrova/widgets/Card.h"

#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static const int cardPadding = 14;
static const int cardStackSpacing = 10;
static const int headlineSpacing = 8;
static const double cardCornerRadius = 12;
static const double cardFillOpacity = 0.07;
static const double strokeOpacity = 0.18;

Card::Card(const QString &title, const std::optional<QString> &symbol, const QColor &tint, QWidget *content,
           QWidget *parent)
    : QWidget(parent), m_title(new ElidedLabel(title, this)), m_symbol(symbol), m_tint(tint), m_content(content)
{
    m_title->setObjectName(u"cardTitle"_s);
    // Records the colour that paintEvent fills with, since the painted fill does not show in the
    // palette; both places must use the same opacity.
    setProperty(Tints::fillProperty, Tints::faded(m_tint, cardFillOpacity));
    const QFont headline = TextStyles::font(TextStyle::Headline, font());
    m_title->setFont(headline);
    m_title->setMaximumLines(3);

    auto *headlineRow = new QHBoxLayout;
    headlineRow->setSpacing(headlineSpacing);
    if (m_symbol) {
        auto *icon = new QLabel(this);
        icon->setObjectName(u"cardSymbol"_s);
        const int size = QFontMetrics(headline).height();
        icon->setPixmap(Tints::symbolPixmap(*m_symbol, size, m_tint, devicePixelRatioF()));
        icon->setProperty(Symbols::property, *m_symbol);
        icon->setFixedSize(size, size);
        headlineRow->addWidget(icon, 0, Qt::AlignVCenter);
    }
    headlineRow->addWidget(m_title, 1, Qt::AlignVCenter);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    stack->setSpacing(cardStackSpacing);
    stack->addLayout(headlineRow);
    if (m_content) {
        // Content that does not ask to grow keeps its own width, at the left.
        const bool expands = m_content->sizePolicy().expandingDirections() & Qt::Horizontal;
        // An empty alignment lets the widget fill the row, whereas AlignLeft holds it to its size
        // hint.
        stack->addWidget(m_content, 0, expands ? Qt::Alignment() : Qt::AlignLeft);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString Card::title() const
{
    return m_title->text();
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke lies inside the border: half a pixel in from the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, cardCornerRadius, cardCornerRadius);
    painter.fillPath(shape, Tints::faded(m_tint, cardFillOpacity));
    // A pen is centred on its path, so one pixel wide at 0.5 it covers 0 to 1, and the widget's
    // edge clips none of it.
    painter.setPen(QPen(Tints::faded(m_tint, strokeOpacity), 1));
    painter.drawPath(shape);
}
