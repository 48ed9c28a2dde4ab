/*
 * Builds the labels and the symbol-and-text row from plain Qt widgets, parented so that Qt's
 * object tree deletes them.
 */
#include "Zentrova/editor/EditorParts.h"

using namespace Qt::StringLiterals;

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QWidget>

QLabel *EditorParts::textLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // QLabel otherwise guesses the format, and a text containing "<b>" could be drawn as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QWidget *EditorParts::symbolLine(const QString &name, QLabel **symbol, QLabel **text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    *symbol = new QLabel(row);
    (*symbol)->setObjectName(name + u"Symbol"_s);
    *text = textLabel(name + u"Text"_s, QString(), row);
    layout->addWidget(*symbol, 0, Qt::AlignTop);
    // Stretch 1 against 0 gives the text all spare width.
    layout->addWidget(*text, 1);
    return row;
}
