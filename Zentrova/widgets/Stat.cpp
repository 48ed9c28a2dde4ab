/*
 * Stacks two elided labels on a faded, rounded box and keeps their text colours readable against
 * it. The constructor sets fonts, publishes the box fill as a property and picks the colours;
 * paintEvent reads the fill back from that property, and showEvent picks the colours again once
 * the widget is in its window.
 */
#include "Zentrova/widgets/Stat.h"

#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"
#include "menu_baseline/Contrast.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static const int statPadding = 12;
static const int statSpacing = 2;
static const double statCornerRadius = 10;
static const double statBackgroundOpacity = 0.08;

Stat::Stat(const QString &value, const QString &label, const QColor &tint, QWidget *parent)
    : QWidget(parent), m_value(new ElidedLabel(value, this)), m_label(new ElidedLabel(label, this)), m_tint(tint)
{
    m_value->setObjectName(u"value"_s);
    m_label->setObjectName(u"label"_s);
    m_value->setFont(TextStyles::font(TextStyle::Title2, font(), QFont::DemiBold));
    m_label->setFont(TextStyles::font(TextStyle::Caption, font()));
    setProperty(Tints::fillProperty, Tints::faded(m_tint, statBackgroundOpacity));
    // Must follow the setFont calls, since the contrast required of each label depends on its
    // font.
    applyColours();

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(statPadding, statPadding, statPadding, statPadding);
    stack->setSpacing(statSpacing);
    stack->addWidget(m_value);
    stack->addWidget(m_label);
    // Takes spare width from a row but keeps its hinted height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(value + u' ' + label);
}

QString Stat::value() const
{
    return m_value->text();
}

QString Stat::label() const
{
    return m_label->text();
}

void Stat::setValue(const QString &value, const QString &label)
{
    m_value->setText(value);
    m_label->setText(label);
    // The accessible name is a stored copy, so it has to be rebuilt whenever the texts change.
    setAccessibleName(value + u' ' + label);
}

void Stat::applyColours()
{
    // The tint and the secondary colour made readable on what the stat really stands on, which is
    // known once it is in its window.
    const QColor behind = Tints::backdrop(this);
    const auto colour = [&](ElidedLabel *label, const QColor &tint) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Contrast::readable(tint, behind, Tints::requiredContrast(label->font()), label->font()));
        label->setPalette(palette);
    };
    // Both colours start from the stat's own tint and palette, not from what the labels wear now,
    // so running this again does not pile one adjustment on another.
    colour(m_value, m_tint);
    colour(m_label, Tints::secondary(palette()));
}

void Stat::showEvent(QShowEvent *)
{
    applyColours();
}

void Stat::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), statCornerRadius, statCornerRadius);
    painter.fillPath(box, property(Tints::fillProperty).value<QColor>());
}
