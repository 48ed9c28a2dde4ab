#pragma once
/// A number over a caption in a tinted box: the value (already formatted) in the second-level
/// title font, semibold, in the tint; below it the label in the caption font and the secondary
/// colour (each darkened or lightened, hue kept, where it would not read on the box), on one line (cut with an ellipsis when too long); 12 pixels of padding; the tint at
/// 8 % opacity filling a rounded rectangle of radius 10. It takes the full width it is given. For
/// accessibility it is one element whose name reads value and label together. Holds only what it
/// shows.
///
/// Widgets, by object name: "value" and "label" (ElidedLabel).
///
/// Example: auto *stat = new Stat(u"3"_s, u"running now"_s, Tints::blue(), parent);

#include <QColor>
#include <QString>
#include <QWidget>

class ElidedLabel;

class Stat final : public QWidget
{
    Q_OBJECT
public:
    Stat(const QString &value, const QString &label, const QColor &tint, QWidget *parent = nullptr);

    QString value() const;
    QString label() const;
    const QColor &tint() const { return m_tint; }

    /// Changes what it shows (the count row keeps its stats and updates them).
    void setValue(const QString &value, const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyColours();

    ElidedLabel *m_value;
    ElidedLabel *m_label;
    QColor m_tint;
};
