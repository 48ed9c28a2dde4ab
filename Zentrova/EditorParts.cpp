#include "EditorParts.h"

#include <QAction>
#include <QLabel>
#include <QPalette>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

QColor EditorParts::orange()
{
    return QColor(0xD8, 0x72, 0x00);
}

QColor EditorParts::secondary(const QWidget *widget)
{
    return widget->palette().color(QPalette::PlaceholderText);
}

QFont EditorParts::scaled(const QFont &base, qreal factor, bool bold)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

QFont EditorParts::callout(const QWidget *widget)
{
    return scaled(widget->font(), 0.92);
}

QFont EditorParts::caption(const QWidget *widget)
{
    return scaled(widget->font(), 0.85);
}

void EditorParts::paintText(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QLabel *EditorParts::textLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QToolButton *EditorParts::buttonFor(QAction *action, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(action->objectName() + u"Button"_s);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}
