/*
 * Paints an antialiased rounded rectangle over the whole widget, behind the children held by its
 * padded layout.
 */
#include "Zentrova/widgets/RoundedBox.h"

#include "Zentrova/widgets/Tints.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

RoundedBox::RoundedBox(const QColor &fill, double radius, int padding, QWidget *parent)
    : QFrame(parent), m_fill(fill), m_radius(radius), m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(padding, padding, padding, padding);
    m_stack->setSpacing(0);
    // Lets code holding only a QWidget read the fill; painting uses m_fill, so changing this
    // property alone recolours nothing.
    setProperty(Tints::fillProperty, m_fill);
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(shape, m_fill);
}
