#pragma once
/// The content of the window "help": the program's user documentation in a vertical scroll area
/// (scroll indicators shown), a column of 14-pixel spacing and 24 pixels of padding holding a
/// PaneHeader ("Pellimore Help" over "Task Scheduler for launchd, the Mac's job runner."), eight
/// Cards tinted with the accent colour, each with a symbol and one text in the body font that
/// wraps freely, and at the end the More Mac Apps footer. It reads nothing but the product's name
/// and the task bundle's extension, and keeps no state.
///
/// Widgets, by object name: "helpHeader" (PaneHeader); "helpCard" (Card, eight of them, in order)
/// each holding "helpText" (ElidedLabel); "moreAppsFooter" (MoreAppsFooter).
///
/// Example: window->layout()->addWidget(new HelpView(window));

#include <QList>
#include <QScrollArea>
#include <QString>

class HelpView final : public QScrollArea
{
    Q_OBJECT
public:
    explicit HelpView(QWidget *parent = nullptr);

    /// One card of the help: its title, symbol name and text.
    struct Section {
        QString title;
        QString symbol;
        QString text;
        bool operator==(const Section &) const = default;
    };

    /// "Pellimore Help".
    static QString title();
    /// "Task Scheduler for launchd, the Mac's job runner."
    static QString subtitle();
    /// The eight cards, in the order shown: The list, New Task, History, Why didn't it run?,
    /// Conditions and retries, Describe the schedule, Export and import, Turn off, delete, restore.
    static QList<Section> sections();
};
