/*
 * Builds plain-text labels and recolours widget text by editing a copy of the widget's own
 * palette.
 */
#include "EditorParts.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

void EditorParts::paintText(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // Only this role changes, so the background and the other colours stay.
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QLabel *EditorParts::textLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Otherwise QLabel would guess, and render text that looks like HTML as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
