#pragma once
/// The window "help": 760 × 560, titled "<display name> Help" from the application's own table.
/// Its content is the HelpView. Closing hides it.
///
/// Example: HelpWindow help; help.show();

#include <QWidget>

class HelpWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    /// "Pellimore Help", looked up in the application's own string table.
    static QString title();
};
