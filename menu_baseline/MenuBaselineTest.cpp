/*
 * Attaches baselines to menu bars and a main window, then reads the menus back as lists of object
 * names, which stay the same in every language while the titles do not. The Help cases contrast a
 * baseline with no help item, which leaves an existing menu alone, with one that has it and clears
 * that menu first. The last test runs the standard close action on real windows, so it waits for
 * the platform to expose and activate them before checking which one went away.
 */
#include "MenuBaseline.h"

#include "Localization.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

// A separator is listed as "-", so an unexpected one makes the order comparisons fail too.
static QStringList actionNames(const QMenu *menu)
{
    QStringList names;
    for (const QAction *action : menu->actions())
        names.append(action->isSeparator() ? u"-"_s : action->objectName());
    return names;
}

TEST(MenuBaseline, withoutHelpTheHelpMenuIsLeftAlone)
{
    QMenuBar bar;
    QMenu *platformHelp = bar.addMenu(u"Help"_s);
    platformHelp->setObjectName(u"helpMenu"_s);
    platformHelp->addAction(u"Search"_s)->setObjectName(u"search"_s);

    MenuBaseline{CloseWindowAction::standard(), std::nullopt, {}}.attach(&bar);

    // The platform's own item is still there and nothing was added beside it.
    EXPECT_EQ(actionNames(platformHelp), QStringList{u"search"_s});
    QAction *close = bar.findChild<QAction *>(u"closeWindow"_s);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    // The expected title follows the package language, so the test holds in Spanish and otherwise.
    const bool spanish = Localization::packageLanguage() == u"es";
    EXPECT_EQ(close->text(), spanish ? u"Cerrar ventana"_s : u"Close Window"_s);

    // Starting with an empty bar shows that no Help menu is created when there is no help to put
    // in it.
    QMenuBar bare;
    MenuBaseline{CloseWindowAction::standard(), std::nullopt, {}}.attach(&bare);
    EXPECT_EQ(bare.findChild<QMenu *>(u"helpMenu"_s), nullptr);
}

TEST(MenuBaseline, helpReplacesTheHelpGroupAndKeepsItsShortcutOnlyWhenSet)
{
    QMenuBar bar;
    QMenu *platformHelp = bar.addMenu(u"Help"_s);
    platformHelp->setObjectName(u"helpMenu"_s);
    platformHelp->addAction(u"Search"_s);

    int helped = 0;
    // The action captures the counter by reference, so the counter is declared before the baseline
    // and outlives it. The last member is a callback that is handed the menu to add further items.
    MenuBaseline baseline{CloseWindowAction::standard(), MenuHelp{u"Pellimore"_s, std::nullopt, [&] { ++helped; }},
                          [](QMenu *menu) { menu->addAction(u"Release Notes"_s)->setObjectName(u"notes"_s); }};
    baseline.attach(&bar);

    // "search" is gone from the same menu object, and the callback's item comes after the help
    // item.
    EXPECT_EQ(actionNames(platformHelp), (QStringList{u"help"_s, u"notes"_s}));
    QAction *help = platformHelp->actions().first();
    EXPECT_TRUE(help->shortcut().isEmpty());
    const bool spanish = Localization::packageLanguage() == u"es";
    EXPECT_EQ(help->text(), spanish ? u"Ayuda de Pellimore"_s : u"Pellimore Help"_s);
    help->trigger();
    EXPECT_EQ(helped, 1);

    // This bar has no Help menu beforehand, so finding the item also shows that attaching creates
    // the menu.
    QMenuBar withShortcut;
    MenuBaseline{CloseWindowAction::standard(),
                 MenuHelp{u"Pellimore"_s, QKeySequence(QKeySequence::HelpContents), [] {}}, {}}
        .attach(&withShortcut);
    EXPECT_EQ(withShortcut.findChild<QAction *>(u"help"_s)->shortcut(), QKeySequence(QKeySequence::HelpContents));
}

TEST(MenuBaseline, closeWindowGoesBeforeSaveInAnExistingFileMenu)
{
    QMainWindow window;
    QMenu *file = window.menuBar()->addMenu(u"File"_s);
    file->setObjectName(u"fileMenu"_s);
    file->addAction(u"New"_s)->setObjectName(u"new"_s);
    file->addAction(u"Save"_s)->setObjectName(u"save"_s);

    MenuBaseline{CloseWindowAction::standard(), std::nullopt, {}}.attach(&window);

    // The new item lands between the two existing ones, not at the end of the menu.
    EXPECT_EQ(actionNames(file), (QStringList{u"new"_s, u"closeWindow"_s, u"save"_s}));
}

TEST(MenuBaseline, helpOpeningALocationHasNoShortcutAndOpensIt)
{
    QList<QUrl> opened;
    const QUrl location(u"file:///tmp/help/index.html"_s);
    const MenuHelp help = MenuHelp::opening(u"Pellimore"_s, location, [&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    EXPECT_EQ(help.appName, u"Pellimore"_s);
    EXPECT_FALSE(help.shortcut.has_value());
    help.action();
    EXPECT_EQ(opened, QList<QUrl>{location});
}

TEST(CloseWindowAction, standardClosesTheActiveWindowAndNothingWithoutOne)
{
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));

    // No window has been made active: nothing closes.
    QApplication::setActiveWindow(nullptr);
    // Stops here if a window is still active, since the visibility checks below would then prove
    // nothing.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    CloseWindowAction::standard().run();
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(second.isVisible());

    // Moving the focus between two windows makes Qt's active window follow the platform's again.
    first.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    // With both windows visible and the second one active, the first staying open shows that only
    // the active window is closed.
    ASSERT_EQ(QApplication::activeWindow(), &second);
    CloseWindowAction::standard().run();
    EXPECT_TRUE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
}
