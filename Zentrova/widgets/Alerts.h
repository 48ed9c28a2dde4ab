#pragma once
/// Alerts and confirmations, built one way for the whole application: a QMessageBox whose
/// explanation (its informative text) stands in a text column Alerts::textWidth pixels wide, as
/// the platform's alerts keep theirs, so a message of a sentence or two takes two or three lines
/// rather than a narrow box's five, and the box is wide enough for the title the window manager
/// puts over it. The box has no window title of its own: the window manager shows the
/// application's name, as the platform's alerts show none. It comes without buttons; callers add
/// theirs, set its modality and open it.
///
/// Example:
///     QMessageBox *box = Alerts::create(QMessageBox::Warning, u"Delete “Backup”?"_s,
///                                       u"Its run history is kept."_s, window);
///     box->addButton(QMessageBox::Cancel);
///     box->open();

#include <QMessageBox>
#include <QString>

class QPushButton;
class QWidget;

namespace Alerts {

/// The width of an alert's text column, in pixels.
inline constexpr int textWidth = 440;

/// A message box with `icon`, `text` as plain text and, when `informativeText` is not empty, that
/// text under it (read as QMessageBox reads it: as markup only when it looks like markup), in a
/// column textWidth wide. Without an informative text, the box keeps Qt's own width for `text`.
QMessageBox *create(QMessageBox::Icon icon, const QString &text, const QString &informativeText, QWidget *parent);

/// A question whether to replace something, and its Replace button.
struct ReplaceQuestion {
    QMessageBox *box = nullptr;
    QPushButton *replace = nullptr;
};

/// A warning alert (see create) with Cancel ("cancelReplace"), which Return and Escape press, and
/// Replace ("confirmReplace"); modal to its window and deleted once closed. Not yet open.
ReplaceQuestion replaceQuestion(const QString &text, const QString &informativeText, QWidget *parent);

} // namespace Alerts
