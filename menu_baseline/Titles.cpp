/*
 * Doubles ampersands before a title reaches Qt; callers pass plain text, since "&&" would become
 * "&&&&".
 */
#include "Titles.h"

#include <QAbstractButton>
#include <QAction>

using namespace Qt::StringLiterals;

QString Titles::literal(const QString &text)
{
    QString shown = text;
    return shown.replace(u'&', u"&&"_s);
}

void Titles::set(QAction *action, const QString &text)
{
    action->setText(literal(text));
}

void Titles::set(QAbstractButton *button, const QString &text)
{
    button->setText(literal(text));
}
