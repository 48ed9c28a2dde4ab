/*
 * Builds a row as a horizontal layout of a painted tile, a column of texts and an arrow label, all
 * children of the row widget. Both constructors end in the second one; the first only resolves an
 * entry's tint name and picks its texts for the language. The content is fixed at construction:
 * the class has no setters, so other content needs a new row.
 */
#include "MoreAppsRow.h"

#include "MoreAppsSymbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int tileSize = 36;

class Tile final : public QWidget
{
public:
    // The symbol is resolved once, here, so the property and the painted glyph agree: a name the
    // table lacks is stored, published and drawn as "app.fill".
    Tile(const QString &symbol, const QColor &tint, QWidget *parent) : QWidget(parent), m_symbol(MoreAppsSymbols::shown(symbol)), m_tint(tint)
    {
        setObjectName(u"tile"_s);
        setProperty("symbol", m_symbol);
        setProperty("tint", m_tint);
        setFixedSize(tileSize, tileSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 0, tileSize);
        // lighter(118) multiplies the HSV value by 1.18, so brown (162, 132, 94) has a value of
        // about 191 at the top and falls to its own 162 at the bottom.
        gradient.setColorAt(0, m_tint.lighter(118));
        gradient.setColorAt(1, m_tint);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(tile, gradient);
        QFont symbolFont = font();
        // Sized in pixels, not points, because the tile is fixed in pixels too and the glyph must
        // keep its proportion to it.
        symbolFont.setPixelSize(18);
        symbolFont.setWeight(QFont::DemiBold);
        painter.setFont(symbolFont);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, MoreAppsSymbols::glyph(m_symbol));
    }

private:
    QString m_symbol;
    QColor m_tint;
};

class Arrow final : public QLabel
{
public:
    explicit Arrow(QWidget *parent) : QLabel(parent)
    {
        const QString symbol = u"arrow.up.forward.app"_s;
        setObjectName(u"arrow"_s);
        setProperty("symbol", symbol);
        setTextFormat(Qt::PlainText);
        setText(MoreAppsSymbols::glyph(symbol));
        QFont symbolFont = font();
        symbolFont.setPixelSize(16);
        symbolFont.setWeight(QFont::DemiBold);
        setFont(symbolFont);
        // The accent colour, as the platform tints the symbol.
        QPalette accent = palette();
        // QLabel paints plain text in the WindowText role, so the highlight colour is copied
        // there, for all colour groups at once.
        accent.setColor(QPalette::WindowText, accent.color(QPalette::Highlight));
        setPalette(accent);
        setAlignment(Qt::AlignCenter);
    }
};

// Sets the format explicitly because QLabel otherwise guesses it, and a text that looks like
// markup would be rendered as such. Word wrap lets a long text grow downwards, and AlignLeading
// follows the layout direction, so right-to-left texts start at the right.
QLabel *plainLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}

} // namespace

MoreAppsRow::MoreAppsRow(const MoreAppsEntry &entry, const QString &language, QWidget *parent)
    : MoreAppsRow(entry.symbol, tintColor(entry.tint), entry.nameIn(language), entry.detailIn(language), parent)
{
}

MoreAppsRow::MoreAppsRow(const QString &symbol, const QColor &tint, const QString &name, const QString &detail,
                         QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    row->addWidget(new Tile(symbol, tint, this), 0, Qt::AlignVCenter);

    // The texts sit centred beside the tile, whether there are one or two of them.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    QLabel *nameLabel = plainLabel(name, u"name"_s, this);
    QFont headline = nameLabel->font();
    headline.setWeight(QFont::DemiBold);
    nameLabel->setFont(headline);
    texts->addWidget(nameLabel);
    // Without this test an empty label would still take a line and the spacing, and the name would
    // no longer sit centred.
    if (!detail.isEmpty()) {
        QLabel *detailLabel = plainLabel(detail, u"detail"_s, this);
        QFont callout = detailLabel->font();
        // A 10 pt label font gives a 9.2 pt detail line.
        callout.setPointSizeF(callout.pointSizeF() * 0.92);
        detailLabel->setFont(callout);
        QPalette secondary = detailLabel->palette();
        secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
        detailLabel->setPalette(secondary);
        texts->addWidget(detailLabel);
    }
    texts->addStretch(1);
    // The texts alone have a stretch factor, so they take the spare width and push the arrow to
    // the far edge.
    row->addLayout(texts, 1);
    row->addWidget(new Arrow(this), 0, Qt::AlignVCenter);
}

QColor MoreAppsRow::tintColor(const QString &name)
{
    // The platform's standard (light appearance) system colours.
    static const QHash<QString, QColor> colours{
        {u"red"_s, QColor(255, 59, 48)},     {u"orange"_s, QColor(255, 149, 0)}, {u"yellow"_s, QColor(255, 204, 0)},
        {u"green"_s, QColor(52, 199, 89)},   {u"mint"_s, QColor(0, 199, 190)},   {u"teal"_s, QColor(48, 176, 199)},
        {u"cyan"_s, QColor(50, 173, 230)},   {u"indigo"_s, QColor(88, 86, 214)}, {u"purple"_s, QColor(175, 82, 222)},
        {u"pink"_s, QColor(255, 45, 85)},    {u"brown"_s, QColor(162, 132, 94)}, {u"gray"_s, QColor(142, 142, 147)},
    };
    // "blue" is a valid tint for the validator but has no entry in the table; it gets its colour
    // from this default.
    return colours.value(name, QColor(0, 122, 255));
}
