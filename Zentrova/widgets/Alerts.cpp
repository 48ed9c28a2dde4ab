#include "Zentrova/widgets/Alerts.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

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

Alerts::ReplaceQuestion Alerts::replaceQuestion(const QString &text, const QString &informativeText, QWidget *parent)
{
    QMessageBox *box = create(QMessageBox::Warning, text, informativeText, parent);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *cancel = box->addButton(u"Cancel"_s, QMessageBox::RejectRole);
    cancel->setObjectName(u"cancelReplace"_s);
    QPushButton *replace = box->addButton(u"Replace"_s, QMessageBox::DestructiveRole);
    replace->setObjectName(u"confirmReplace"_s);
    // Nothing is replaced by a key pressed out of habit.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return {box, replace};
}
