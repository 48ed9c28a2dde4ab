#pragma once
/// The small widgets the job detail's header and tabs, and the tool panes, are made of, styled
/// alike: plain labels (ElidedLabel) and selectable text (SelectableText) in a text style and
/// colour, monospaced fonts, a symbol drawn in a tint, a button for a named command (made
/// prominent with ProminentButton::apply), and a vertical stack to put them in; and the retiring
/// of widgets a view rebuilds. Every text goes in as plain text.
///
/// Example:
///     auto *note = DetailParts::label(DetailTexts::readOnlyNote(), TextStyle::Caption, parent,
///                                     Tints::secondary(parent->palette()), /*lines=*/2);
///     auto *run = DetailParts::button(runNowAction, parent);

#include "Zentrova/widgets/TextStyle.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class ElidedLabel;
class QAction;
class QLabel;
class QLayout;
class QToolButton;
class QVBoxLayout;
class QWidget;
class SelectableText;

namespace DetailParts {

/// A label of `text` in `style` (with `weight`), at most `lines` lines cut with "…", in `color`
/// (the palette's text colour when none).
ElidedLabel *label(const QString &text, TextStyle style, QWidget *parent, std::optional<QColor> color = std::nullopt,
                   int lines = 1, std::optional<QFont::Weight> weight = std::nullopt);
/// Selectable text in `style`, monospaced when asked, at most `lines` lines (0: all), in `color`.
SelectableText *selectable(const QString &text, TextStyle style, QWidget *parent, bool monospaced,
                           std::optional<QColor> color = std::nullopt, int lines = 0);
/// The system's fixed-pitch font at the size of `style` over `body`.
QFont monospaced(TextStyle style, const QFont &body);
/// The symbol drawn in `tint` at `size` pixels; its name kept in the "symbol" property.
QLabel *symbol(const QString &name, int size, const QColor &tint, QWidget *parent);
/// A button showing `action` (its text, and its icon when it has one); borderless when asked.
QToolButton *button(QAction *action, QWidget *parent, bool borderless = false);
/// A named action with `text` and, when given, the symbol; it is owned by `parent`.
QAction *action(const QString &name, const QString &text, const std::optional<QString> &symbol, QWidget *parent);
/// A widget holding a vertical stack with no margins and `spacing` between its items, filling
/// the width it is given.
QWidget *stack(int spacing, QWidget *parent, QVBoxLayout **layout);
/// Takes `widget` out of view and out of the widget tree at once and deletes it when control
/// returns to the event loop: it may be the sender of the signal being handled (a button whose
/// click rebuilds the view holding it). Null is allowed.
void retire(QWidget *widget);
/// Empties `layout`, retiring every widget in it.
void retireAll(QLayout *layout);

} // namespace DetailParts
