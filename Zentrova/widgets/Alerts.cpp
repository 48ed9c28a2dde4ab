#include "Zentrova/widgets/Alerts.h"

#include <QLabel>

QMessageBox *Alerts::create(QMessageBox::Icon icon, const QString &text, const QString &informativeText, QWidget *parent)
{
    auto *box = new QMessageBox(icon, QString(), text, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    if (informativeText.isEmpty())
        return box;
    box->setInformativeText(informativeText);
    // QMessageBox makes itself as wide as the least width of its layout, which for a wrapping
    // label is its longest word: a short question left its explanation in a narrow column of many
    // lines. A least width for the explanation gives the box an alert's width; the question above
    // it wraps at the same column.
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text() == informativeText)
            label->setMinimumWidth(textWidth);
    }
    return box;
}
