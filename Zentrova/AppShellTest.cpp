#include "AppShell.h"

#include "Zentrova/AppModel.h"
#include "Zentrova/HelpWindow.h"
#include "Zentrova/MainWindow.h"
#include "Zentrova/testing/FakeServices.h"

#include <QAction>
#include <QApplication>
#include <QFileOpenEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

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
    EXPECT_EQ(window->size(), QSize(1180, 780));
    EXPECT_EQ(window->minimumSize(), QSize(980, 640));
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

// The real shell in a process of its own, over the real services with a temporary home: a bundle
// given on the command line reaches the model, closing the main window while help is open keeps
// the application running, and closing help then quits it.
TEST(AppShellProcess, quitsWhenItsLastWindowCloses)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    for (const QString &name : {u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_STATE_HOME"_s, u"XDG_CACHE_HOME"_s})
        environment.remove(name);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);

    QProcess probe;
    probe.setProcessEnvironment(environment);
    const QString bundle = home.filePath(u"Backup.pellimore"_s);
    probe.start(QStringLiteral(SHELL_PROBE), {bundle});
    // The limit only tells a hang from a slow start: the sanitizer build of the whole application,
    // started on two busy cores, took up to 27 s from start to exit (30 s was once too little),
    // and ctest gives the whole test 120 s.
    ASSERT_TRUE(probe.waitForFinished(90000))
        << "the application did not quit; it wrote: " << probe.readAllStandardOutput().toStdString();
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{u"opened "_s + bundle, u"launched main=shown help=none"_s,
                                  u"running after main closed, help=shown"_s, u"quit 0"_s}))
        << probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
}
