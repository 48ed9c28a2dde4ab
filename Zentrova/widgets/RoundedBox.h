#pragma once
/// A box that fills a rounded rectangle with one colour behind its content: the background of a
/// run row, a finding card, an output block and the plist text. The content is laid out in the
/// box's own layout, which callers fill (a QVBoxLayout with the given padding on every side).
///
/// Example:
///     auto *box = new RoundedBox(Tints::faded(Tints::red(), 0.07), /*radius=*/10, /*padding=*/12, parent);
///     box->stack()->addWidget(content);

#include <QColor>
#include <QFrame>

class QVBoxLayout;

class RoundedBox final : public QFrame
{
    Q_OBJECT
public:
    RoundedBox(const QColor &fill, double radius, int padding, QWidget *parent = nullptr);

    const QColor &fill() const { return m_fill; }
    QVBoxLayout *stack() const { return m_stack; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    double m_radius;
    QVBoxLayout *m_stack;
};
