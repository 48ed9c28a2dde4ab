#pragma once
/// The small pieces the task editor and its describe-schedule box share, so the two read as one
/// form: a wrapping plain-text label, and a line of text with a symbol in front. Fonts and colours come from
/// TextStyles and Tints, buttons for named commands from DetailParts, as on every other pane.
///
/// Example:
///     QLabel *hint = EditorParts::textLabel(u"agentHint"_s, text, parent);
///     hint->setFont(TextStyles::font(TextStyle::Caption, parent->font()));
///     Tints::paintText(hint, Tints::secondary(parent->palette()));

#include <QString>

class QLabel;
class QWidget;

namespace EditorParts {

/// A wrapping label named `name` showing `text` as plain text.
QLabel *textLabel(const QString &name, const QString &text, QWidget *parent);

/// A row named `name` of a symbol label (`name` + "Symbol", top-aligned) and a wrapping text
/// label (`name` + "Text"), both empty and handed back through `symbol` and `text`.
QWidget *symbolLine(const QString &name, QLabel **symbol, QLabel **text, QWidget *parent);

} // namespace EditorParts
