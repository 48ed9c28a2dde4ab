/*
 * Puts the Close Window and Help items into a menu bar, finding or making the menus they belong
 * in. Each attach() inserts a new Close Window action but rebuilds the Help menu from empty, so a
 * bar should be attached to once. The actions belong to their menus and carry copies of the
 * callbacks, so the MenuBaseline itself may be gone when an item is chosen.
 */
#include "MenuBaseline.h"

#include "Localization.h"
#include "Titles.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

static const QString package = u"menu_baseline"_s;

QMenu *MenuBaseline::menu(QMenuBar *bar, const QString &objectName, const QString &title)
{
    for (QAction *action : bar->actions()) {
        if (QMenu *existing = action->menu(); existing && existing->objectName() == objectName)
            return existing;
    }
    QMenu *made = bar->addMenu(title);
    made->setObjectName(objectName);
    return made;
}

void MenuBaseline::attach(QMenuBar *bar) const
{
    QMenu *file = menu(bar, u"fileMenu"_s, u"File"_s);
    auto *closeWindow = new QAction(Titles::literal(Localization::text(package, u"Close Window"_s)), file);
    closeWindow->setObjectName(u"closeWindow"_s);
    closeWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    closeWindow->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(closeWindow, &QAction::triggered, file, [run = close.run] {
        if (run)
            run();
    });
    // Stays null when there is no "save" action, and insertAction() then appends.
    QAction *before = nullptr;
    for (QAction *action : file->actions()) {
        if (action->objectName() == u"save") {
            before = action;
            break;
        }
    }
    file->insertAction(before, closeWindow);

    if (!help)
        return;
    QMenu *helpMenu = menu(bar, u"helpMenu"_s, u"Help"_s);
    // Must come before the help item and helpItems add theirs, as it removes whatever the menu
    // holds.
    helpMenu->clear();
    auto *item = new QAction(Titles::literal(Localization::text(package, u"%@ Help"_s, QStringList{help->appName})), helpMenu);
    item->setObjectName(u"help"_s);
    if (help->shortcut)
        item->setShortcut(*help->shortcut);
    item->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(item, &QAction::triggered, helpMenu, [action = help->action] {
        if (action)
            action();
    });
    helpMenu->addAction(item);
    if (helpItems)
        helpItems(helpMenu);
}

void MenuBaseline::attach(QMainWindow *window) const
{
    attach(window->menuBar());
}
