#pragma once
/// A form's stepper: a line of text that shows the value (the caller words it) and a pair of small
/// buttons, "−" and "+", that step the value by one within a range; the Up and Down keys step too.
/// A value set from outside the range is kept and shown as it is until the user steps, which
/// brings it into the range. Setting the value never signals; only a step by the user does.
///
/// Children a test may touch: the label "stepperText" and the buttons "stepDown" and "stepUp".
///
/// Example:
///     auto *every = new Stepper(1, 1440, form);
///     every->setValue(fields.minutes);
///     every->setText(u"Every 30 minutes"_s);
///     connect(every, &Stepper::stepped, this, [this](qint64 minutes) { fields.minutes = minutes; });

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

class Stepper final : public QWidget
{
    Q_OBJECT
public:
    /// A stepper over `minimum` to `maximum` (inclusive), at `minimum` at first.
    Stepper(qint64 minimum, qint64 maximum, QWidget *parent = nullptr);

    qint64 value() const { return m_value; }
    /// Stores the value as it is, even outside the range; no signal.
    void setValue(qint64 value);

    QString text() const;
    /// The line beside the buttons; also the stepper's accessible name.
    void setText(const QString &text);

signals:
    /// The user stepped to `value`.
    void stepped(qint64 value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void step(qint64 delta);
    void showButtons();

    const qint64 m_minimum;
    const qint64 m_maximum;
    qint64 m_value;
    QLabel *m_text = nullptr;
    QToolButton *m_down = nullptr;
    QToolButton *m_up = nullptr;
};
