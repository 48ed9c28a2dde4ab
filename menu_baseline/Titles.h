#pragma once
/// Titles of menu items and buttons as the user reads them. Qt takes a single "&" in the text of
/// a QAction or a button as the marker of its mnemonic and draws it not at all, so "Agent &
/// Settings" would show as "Agent  Settings". Every title set on an action or a button goes
/// through here, which doubles each "&" so that Qt draws it as written; the application's titles
/// carry no mnemonics of their own, as on macOS.
///
/// Example:
///     Titles::set(action, u"Agent & Settings"_s);   // action->text() is "Agent && Settings"
///     auto *button = new QPushButton(Titles::literal(title), parent);

#include <QString>

class QAbstractButton;
class QAction;

namespace Titles {

/// `text` with every "&" doubled.
QString literal(const QString &text);

/// Sets `text` as the title, shown as written.
void set(QAction *action, const QString &text);
void set(QAbstractButton *button, const QString &text);

} // namespace Titles
