#pragma once
/// The small widgets and styles the task editor and its describe-schedule box share, so the two
/// read as one form: scaled fonts (the callout and the caption), text painted in a colour, the
/// form's secondary and warning colours, a wrapping plain-text label and a text button for a
/// named command.
///
/// Example:
///     QLabel *hint = EditorParts::textLabel(u"agentHint"_s, text, parent);
///     hint->setFont(EditorParts::caption(parent));
///     EditorParts::paintText(hint, EditorParts::secondary(parent));

#include <QColor>
#include <QFont>
#include <QString>

class QAction;
class QLabel;
class QToolButton;
class QWidget;

namespace EditorParts {

/// The colour of warnings and problems on the form.
QColor orange();
/// The form's secondary text colour: the palette's placeholder text colour of `widget`.
QColor secondary(const QWidget *widget);

/// `base` at `factor` times its point size, bold when asked.
QFont scaled(const QFont &base, qreal factor, bool bold = false);
/// The widget's font, slightly smaller: for hints beside a field.
QFont callout(const QWidget *widget);
/// The widget's font, smaller still: for notes under a field.
QFont caption(const QWidget *widget);

/// Paints the widget's text (its window-text colour) in `color`.
void paintText(QWidget *widget, const QColor &color);

/// A wrapping label named `name` showing `text` as plain text.
QLabel *textLabel(const QString &name, const QString &text, QWidget *parent);
/// A text-only button showing `action`, named after it with "Button" added.
QToolButton *buttonFor(QAction *action, QWidget *parent);

} // namespace EditorParts
