/*
 * Keeps one number and lets the user move it by one with two buttons or the arrow keys. Clicks and
 * key presses meet in step(), which limits the result to the range, refreshes the buttons and
 * emits stepped(). setValue() bypasses that path, and the words are set apart from the number
 * through setText(), so a caller that changes one has to update the other.
 */
#include "Zentrova/editor/Stepper.h"

#include "menu_baseline/Titles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QToolButton *stepButton(const QString &name, const QString &text, const QString &accessibleName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    Titles::set(button, text);
    button->setAccessibleName(accessibleName);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);  // the stepper itself takes the keys
    button->setFixedWidth(button->sizeHint().height());
    return button;
}

} // namespace

Stepper::Stepper(qint64 minimum, qint64 maximum, QWidget *parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_value(minimum)
{
    setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_text = new QLabel(this);
    m_text->setObjectName(u"stepperText"_s);
    m_text->setTextFormat(Qt::PlainText);
    m_down = stepButton(u"stepDown"_s, u"−"_s, u"Decrement"_s, this);
    m_up = stepButton(u"stepUp"_s, u"+"_s, u"Increment"_s, this);
    row->addWidget(m_text, 1);
    row->addWidget(m_down);
    row->addWidget(m_up);
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
    showButtons();
}

void Stepper::setValue(qint64 value)
{
    m_value = value;
    showButtons();
}

QString Stepper::text() const
{
    return m_text->text();
}

void Stepper::setText(const QString &text)
{
    m_text->setText(text);
    setAccessibleName(text);
}

void Stepper::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up) {
        step(+1);
    } else if (event->key() == Qt::Key_Down) {
        step(-1);
    } else {
        // The base class ignores the key, so Return or Escape can still reach the dialog around
        // the stepper.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void Stepper::step(qint64 delta)
{
    // A value from outside the range (a loaded task's) steps to the nearest end of the range.
    const qint64 next = std::clamp(m_value < m_minimum || m_value > m_maximum ? m_value : m_value + delta,
                                   m_minimum, m_maximum);
    // At an end the clamp gives the same number back: Up at 1440 in 1 to 1440 emits nothing. From
    // 2000, either direction lands on 1440.
    if (next == m_value)
        return;
    m_value = next;
    showButtons();
    emit stepped(m_value);
}

void Stepper::showButtons()
{
    // With 0 in a range from 1, "−" is off and "+" stays on to lead back to 1.
    m_down->setEnabled(m_value > m_minimum);
    m_up->setEnabled(m_value < m_maximum);
}
