#include "Zentrova/shell/AppShell.h"

#include "Eventually.h"
#include "Screenshot.h"
#include "TextRoom.h"
#include "Zentrova/browser/MainView.h"
#include "Zentrova/editor/TaskEditor.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/model/AppSettings.h"
#include "Zentrova/shell/AboutPanel.h"
#include "Zentrova/shell/HelpWindow.h"
#include "Zentrova/shell/MainWindow.h"
#include "Zentrova/testing/FakeServices.h"

#include <QAction>
#include <QApplication>
#include <QFileOpenEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Drags the split's handle by `distance` pixels, as the user does.
void dragSplit(QSplitter *split, int distance)
{
    QSplitterHandle *handle = split->handle(1);
    const QPoint from = handle->rect().center();
    const QPoint to = from + (split->orientation() == Qt::Vertical ? QPoint(0, distance) : QPoint(distance, 0));
    QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
}

struct ShellFixture : testing::Test {
    FakeServices fakes;
    AppModel model{fakes.services()};
    AppShell shell{model};
};

} // namespace

TEST_F(ShellFixture, launchShowsOnlyTheMainWindowWithItsSizeAndTitle)
{
    QSignalSpy finished(&shell, &AppShell::launchingFinished);
    shell.launch({});
    EXPECT_EQ(finished.count(), 0);  // launching finishes in the event loop
    MainWindow *window = shell.mainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->objectName(), u"main"_s);
    EXPECT_EQ(window->windowTitle(), u"Pellimore"_s);
    // A screen smaller than the default size gets a window that fits it.
    const QSize fitted = MainWindow::fittedSize(window->screen()->availableGeometry().size());
    EXPECT_EQ(window->size(), fitted);
    EXPECT_EQ(window->minimumSize(), MainWindow::leastSize.boundedTo(fitted));
    EXPECT_EQ(&window->model(), &model);
    EXPECT_EQ(shell.helpWindow(), nullptr);  // help is never opened at launch

    if (finished.isEmpty()) {
        EXPECT_TRUE(finished.wait(5000));
    }
    shell.launch({});  // a second launch finishes nothing again
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(ShellFixture, windowsAreSingleAndClosingMainOnlyHidesIt)
{
    shell.launch({});
    MainWindow *window = shell.mainWindow();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(shell.showMain(), window);  // the same window, the same model
    EXPECT_TRUE(window->isVisible());

    HelpWindow *help = shell.showHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->objectName(), u"help"_s);
    EXPECT_EQ(help->windowTitle(), u"Pellimore Help"_s);
    EXPECT_EQ(help->size(), QSize(760, 560));
    EXPECT_EQ(shell.showHelp(), help);
    help->close();
    EXPECT_EQ(shell.showHelp(), help);
    EXPECT_TRUE(help->isVisible());
}

TEST_F(ShellFixture, theHelpMenuItemOpensTheHelpWindowOnce)
{
    shell.launch({});
    QAction *item = shell.mainWindow()->findChild<QAction *>(u"help"_s);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), u"Pellimore Help"_s);
    EXPECT_EQ(item->shortcut(), QKeySequence(QKeySequence::HelpContents));
    item->trigger();
    HelpWindow *help = shell.helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    item->trigger();
    EXPECT_EQ(shell.helpWindow(), help);
}

TEST_F(ShellFixture, closeWindowWorksInTheHelpWindowWhileMainIsClosed)
{
    shell.launch({});
    shell.mainWindow()->close();
    HelpWindow *help = shell.showHelp();
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(help->isVisible());
}

// Closing the main window leaves the other windows with the application's menus: their
// shortcuts still work, and what needs the main window brings it back.
TEST_F(ShellFixture, everyWindowCarriesTheMenusThatBringTheMainWindowBack)
{
    shell.launch({});
    MainWindow *main = shell.mainWindow();
    QStringList mainMenus;
    for (const QAction *menu : main->menuBar()->actions())
        mainMenus.append(menu->menu()->objectName());
    main->close();
    ASSERT_FALSE(main->isVisible());

    HelpWindow *help = shell.showHelp();
    QWidget *about = AboutPanel::show();
    for (QWidget *window : {static_cast<QWidget *>(help), about}) {
        SCOPED_TRACE(window->objectName().toStdString());
        auto *bar = window->findChild<QMenuBar *>(u"sharedMenus"_s);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        QStringList menus;
        for (const QAction *menu : bar->actions())
            menus.append(menu->menu()->objectName());
        EXPECT_EQ(menus, mainMenus);
    }
    EXPECT_THAT(TextRoom::cutTexts(about), testing::IsEmpty()) << "the fixed panel grew by its menus";
    about->close();

    // The shortcuts of the menus work in the help window, and a Go item shows the main window.
    model.setPane(Pane::Apple);
    shell.showHelp();
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(model.pane(), Pane::Mine);
    EXPECT_TRUE(main->isVisible());

    // New Task and the import review open the main window before their sheet.
    main->close();
    QTest::keyClick(help, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(model.editor().has_value());
    EXPECT_TRUE(main->isVisible());
    model.setEditor(std::nullopt);
    main->close();
    model.setImportRequest(ImportRequest::make({}));
    EXPECT_TRUE(main->isVisible());
    model.setImportRequest(std::nullopt);

    // Files handed to the application show it as well.
    main->close();
    shell.openFiles({u"/x/none.pellimore"_s});
    EXPECT_TRUE(main->isVisible());
    help->close();
}

// The first start fits the window into the screen; a later start puts back the frame and the
// splits the window had when it was closed.
TEST_F(ShellFixture, theMainWindowComesBackAsItWasLeft)
{
    shell.launch({});
    MainWindow *first = shell.mainWindow();
    const QRect available = first->screen()->availableGeometry();
    EXPECT_EQ(first->size(), MainWindow::fittedSize(available.size()));
    EXPECT_TRUE(available.contains(first->frameGeometry()));

    // A frame unlike the first start's (a smaller one: the screen holds no larger), and splits
    // moved by hand.
    const QSize kept = first->size() - QSize(0, 40);
    QList<int> sidebarSizes;
    QList<int> jobSizes;
    AppModel sameModel{fakes.services()};
    {
        AppShell earlier{sameModel};
        earlier.launch({});
        MainWindow *window = earlier.mainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->resize(kept);
        ASSERT_EVENTUALLY_EQ(window->size(), kept);
        window->view()->sidebarSplit()->setSizes({260, kept.width() - 260});
        dragSplit(window->view()->jobSplit(), -40);
        sidebarSizes = window->view()->sidebarSplit()->sizes();
        jobSizes = window->view()->jobSplit()->sizes();
        EXPECT_EQ(sidebarSizes.value(0), 260);
        EXPECT_TRUE(window->view()->jobSplitChosen());
        window->close();
    }
    AppShell later{sameModel};
    later.launch({});
    MainWindow *window = later.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), kept);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->view()->sidebarSplit()->sizes() == sidebarSizes; }))
        << testing::PrintToString(window->view()->sidebarSplit()->sizes());
    EXPECT_EQ(window->view()->jobSplit()->sizes(), jobSizes);
}

// Quit is the last item of the first menu of every window. From any window, a sheet too, it
// closes every window through its own close (an editor without changes among them, with no
// question; the main window keeps its frame) and ends the application.
TEST_F(ShellFixture, quitClosesEveryWindowAndEndsTheApplication)
{
    QSignalSpy quitting(&shell, &AppShell::quitting);
    shell.launch({});
    MainWindow *main = shell.mainWindow();
    QAction *quit = main->findChild<QAction *>(u"quit"_s);
    ASSERT_NE(quit, nullptr);
    HelpWindow *help = shell.showHelp();
    QWidget *about = AboutPanel::show();
    for (QWidget *window : {static_cast<QWidget *>(main), static_cast<QWidget *>(help), about}) {
        SCOPED_TRACE(window->objectName().toStdString());
        const auto *bar = window == main ? main->menuBar() : window->findChild<QMenuBar *>(u"sharedMenus"_s);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->actions().first()->menu()->actions().last(), quit);
    }

    model.newTask();
    const QPointer<TaskEditor> editor = main->findChild<TaskEditor *>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quitting.count(), 1); // no question asked
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
    EXPECT_EQ(model.editor(), std::nullopt);
    const QSettings settings(fakes.settingsFile(), QSettings::NativeFormat);
    EXPECT_EQ(AppSettings::mainWindowState(settings).frame, main->geometry());
}

// With the editor's changes unsaved, Quit asks first, in a question on the editor: Cancel keeps
// every window and the changes as they were; Quit then closes them all. Its keys work in the
// editor while no other window is open, though the editor blocks the main window's menus.
TEST_F(ShellFixture, quitAsksBeforeItThrowsAnEditorsChangesAway)
{
    QSignalSpy quitting(&shell, &AppShell::quitting);
    shell.launch({});
    MainWindow *main = shell.mainWindow();
    model.newTask();
    const QPointer<TaskEditor> editor = main->findChild<TaskEditor *>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    auto *name = editor->findChild<QLineEdit *>(u"name"_s);
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, u"Backup"_s);

    const auto question = [editor] { return editor ? editor->findChild<QMessageBox *>(u"quitQuestion"_s) : nullptr; };
    QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_NE(question(), nullptr);
    EXPECT_TRUE(question()->isVisible());
    EXPECT_EQ(question()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(question()->text(), u"Quit without saving this task?"_s);
    EXPECT_EQ(question()->informativeText(), u"Your changes will be lost."_s);
    Screenshot::take(question(), u"quit-question"_s);
    shell.quit(); // asked again: the same question
    EXPECT_EQ(editor->findChildren<QMessageBox *>(u"quitQuestion"_s).size(), 1);

    QTest::mouseClick(question()->findChild<QPushButton *>(u"cancelQuit"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !question(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(quitting.count(), 0);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->fields().name, u"Backup"_s);
    EXPECT_TRUE(model.editor().has_value());

    main->findChild<QAction *>(u"quit"_s)->trigger();
    ASSERT_NE(question(), nullptr);
    QTest::mouseClick(question()->findChild<QPushButton *>(u"quitDiscarding"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return quitting.count() == 1; }));
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(!editor || !editor->isVisible());
    EXPECT_EQ(model.editor(), std::nullopt);
}

TEST_F(ShellFixture, filesGivenAtLaunchAndLaterReachTheModelInOrder)
{
    QSignalSpy opened(&shell, &AppShell::filesOpened);
    QTemporaryDir cwd;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    shell.launch({u"/tmp/b.pellimore"_s, u"a.pellimore"_s});
    QDir::setCurrent(previous);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toStringList(),
              (QStringList{u"/tmp/b.pellimore"_s, QDir(cwd.path()).filePath(u"a.pellimore"_s)}));

    // Several bundles dropped at once arrive as one event each; they reach the model together.
    for (const QString &path : {u"/x/3.pellimore"_s, u"/x/1.pellimore"_s, u"/x/2.zentrova"_s}) {
        QFileOpenEvent event(path);
        QCoreApplication::sendEvent(qApp, &event);
    }
    EXPECT_TRUE(opened.wait(5000));
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.at(1).at(0).toStringList(),
              (QStringList{u"/x/3.pellimore"_s, u"/x/1.pellimore"_s, u"/x/2.zentrova"_s}));

    shell.launch({});  // no files: nothing is handed over
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.count(), 2);
}

// Another launch brings the main window back, closed or not, and its files reach the model's
// import in their order; a launch without files only shows the window.
TEST_F(ShellFixture, anotherLaunchShowsTheMainWindowAndImportsItsFiles)
{
    QSignalSpy opened(&shell, &AppShell::filesOpened);
    shell.launch({});
    MainWindow *window = shell.mainWindow();
    window->close();
    shell.activate({});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(opened.count(), 0);

    window->close();
    const QStringList files{u"/x/b.pellimore"_s, u"/x/a.pellimore"_s};
    shell.activate(files);
    EXPECT_EQ(shell.mainWindow(), window);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toStringList(), files);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.importRequest().has_value(); }, 5000));
    QStringList imported;
    for (const ImportItem &item : model.importRequest()->items)
        imported.append(item.source);
    EXPECT_EQ(imported, files);
}

// Runs the shell probe (testing/ShellProbe.cpp) with `arguments` over the real services, with
// `home` as the home folder, until it ends; the lines it wrote, or none when it did not end.
static std::optional<QStringList> runShellProbe(const QTemporaryDir &home, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    for (const QString &name : {u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_STATE_HOME"_s, u"XDG_CACHE_HOME"_s})
        environment.remove(name);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);

    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(SHELL_PROBE), arguments);
    // The limit only tells a hang from a slow start: the sanitizer build of the whole application,
    // started on two busy cores, took up to 27 s from start to exit (30 s was once too little),
    // and ctest gives the whole test 120 s.
    const bool ended = probe.waitForFinished(90000);
    const QString output = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(ended) << "the application did not quit; it wrote: " << output.toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    if (!ended)
        return std::nullopt;
    return output.split(u'\n', Qt::SkipEmptyParts);
}

// The real shell in a process of its own, over the real services with a temporary home: a bundle
// given on the command line reaches the model, closing the main window while help is open keeps
// the application running, and closing help then quits it.
TEST(AppShellProcess, quitsWhenItsLastWindowCloses)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString bundle = home.filePath(u"Backup.pellimore"_s);
    EXPECT_EQ(runShellProbe(home, {bundle}),
              (QStringList{u"opened "_s + bundle, u"launched main=shown help=none"_s, u"import ended"_s,
                           u"running after main closed, help=shown"_s, u"quit 0"_s}));
}

// Ctrl+Q pressed in the help window of the real shell closes every window (the main window keeps
// its frame in the settings) and ends the application.
TEST(AppShellProcess, quitsWithCtrlQ)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    EXPECT_EQ(runShellProbe(home, {u"--quit"_s}),
              (QStringList{u"launched main=shown"_s, u"Ctrl+Q in help"_s, u"quitting with main=hidden help=hidden"_s,
                           u"quit 0"_s}));
    const QSettings settings(home.filePath(u".config/orbex42/Zentrova.conf"_s), QSettings::NativeFormat);
    EXPECT_TRUE(AppSettings::mainWindowState(settings).frame.has_value());
}
