/*
 * Measures a window's labels and its title against the space they have, and describes what doesn't
 * fit in words a failed test can show. Both functions only read sizes, so the layout must have
 * settled before they are called. An empty result means that everything fits.
 */
#include "TextRoom.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

using namespace Qt::StringLiterals;

QStringList TextRoom::cutTexts(const QWidget *window)
{
    QStringList cut;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        // Visibility is judged relative to the window, so its labels count even while the window
        // itself is hidden.
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        QSize needed = label->sizeHint();
        // A wrapped label can trade width for height, so its height is asked for at the width it
        // really has.
        if (label->wordWrap())
            needed = QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()));
        const QRect placed(label->mapTo(window, QPoint()), label->size());
        if (label->width() >= needed.width() && label->height() >= needed.height() && window->rect().contains(placed))
            continue;
        const QString name = label->objectName().isEmpty() ? label->text().left(30) : label->objectName();
        cut.append(name + u": "_s + QString::number(label->width()) + u"x"_s + QString::number(label->height())
                   + u" at "_s + QString::number(placed.x()) + u","_s + QString::number(placed.y()) + u", needs "_s
                   + QString::number(needed.width()) + u"x"_s + QString::number(needed.height()) + u" in "_s
                   + QString::number(window->width()) + u"x"_s + QString::number(window->height()));
    }
    return cut;
}

QString TextRoom::cutTitle(const QWidget *window)
{
    const QString name = QGuiApplication::applicationDisplayName();
    const QString title = window->windowTitle();
    // A title that already ends with the application name doesn't get it twice.
    const QString shown = title.isEmpty() ? name : title.endsWith(name) ? title : title + u" — "_s + name;
    QFont font = QApplication::font();
    font.setBold(true);
    const int titleBarButtons = 100;
    const int needed = QFontMetrics(font).horizontalAdvance(shown) + titleBarButtons;
    if (window->width() >= needed)
        return {};
    return shown + u": needs "_s + QString::number(needed) + u" in "_s + QString::number(window->width());
}
