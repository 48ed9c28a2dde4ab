#pragma once
/// The line that ends the help window: "Pellimore is made by orbex42, who also make other small
/// Mac apps." and a small "More Mac Apps…" button that runs MoreAppsWindow::show(). Both texts
/// come from the application's own table. Children: "moreAppsByline" and "moreMacAppsButton".
///
/// Example: helpLayout->addWidget(new MoreAppsFooter(helpWindow));

#include <QWidget>

class MoreAppsFooter final : public QWidget
{
    Q_OBJECT
public:
    explicit MoreAppsFooter(QWidget *parent = nullptr);

    /// The sentence, with the display name in the place of the key's "%@".
    static QString byline();
};
