#pragma once
/// The small pieces the task editor and its describe-schedule box share, so the two read as one
/// form: text painted in a colour and a wrapping plain-text label. Fonts and colours come from
/// TextStyles and Tints, buttons for named commands from DetailParts, as on every other pane.
///
/// Example:
///     QLabel *hint = EditorParts::textLabel(u"agentHint"_s, text, parent);
///     hint->setFont(TextStyles::font(TextStyle::Caption, parent->font()));
///     EditorParts::paintText(hint, Tints::secondary(parent->palette()));

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace EditorParts {

/// Paints the widget's text (its window-text colour) in `color`.
void paintText(QWidget *widget, const QColor &color);

/// A wrapping label named `name` showing `text` as plain text.
QLabel *textLabel(const QString &name, const QString &text, QWidget *parent);

} // namespace EditorParts
