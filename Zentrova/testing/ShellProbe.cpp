// Runs the application's shell over the real services in a process of its own, the way the
// program does, and plays one session: launch with the files given as arguments, wait for their
// import to end and dismiss its review, open help, close the main window, then close help. It prints what happened, one line per step, and ends when the
// application quits by itself after its last window closed. The shell test runs it with a
// temporary home folder.
//
// Given "--quit" as its only argument it plays another session instead: launch, open help, and
// press Ctrl+Q in it, as a user does; the application then closes its windows and quits.
#include "Zentrova/model/AppModel.h"
#include "Zentrova/shell/AppShell.h"
#include "Zentrova/shell/HelpWindow.h"
#include "Zentrova/shell/MainWindow.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <utility>

static void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppShell::prepareApplication();
    AppShell shell(AppModel::shared());
    if (QApplication::arguments().mid(1) == QStringList{u"--quit"_qs}) {
        QObject::connect(&shell, &AppShell::launchingFinished, &shell, [&shell] {
            say(u"launched main="_qs + (shell.mainWindow()->isVisible() ? u"shown"_qs : u"hidden"_qs));
            HelpWindow *help = shell.showHelp();
            if (!QTest::qWaitForWindowActive(help))
                say(u"help is not active"_qs);
            say(u"Ctrl+Q in help"_qs);
            QTest::keyClick(help, Qt::Key_Q, Qt::ControlModifier);
        });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &shell, [&shell] {
            say(u"quitting with main="_qs + (shell.mainWindow()->isVisible() ? u"shown"_qs : u"hidden"_qs)
                + u" help="_qs + (shell.helpWindow()->isVisible() ? u"shown"_qs : u"hidden"_qs));
        });
        shell.launch({});
        const int status = app.exec();
        say(u"quit "_qs + QString::number(status));
        return status;
    }
    QObject::connect(&shell, &AppShell::filesOpened, &shell,
                     [](const QStringList &paths) { say(u"opened "_qs + paths.join(u'|')); });
    // Help opens and the main window closes once the import of the files has ended: its review
    // would bring the main window back.
    const auto play = [&shell] {
        shell.showHelp();
        shell.mainWindow()->close();
        // Give a quit that the first close might wrongly cause the chance to happen first.
        QTimer::singleShot(0, &shell, [&shell] {
            say(u"running after main closed, help="_qs
                + (shell.helpWindow()->isVisible() ? u"shown"_qs : u"hidden"_qs));
            shell.helpWindow()->close();
        });
    };
    AppModel &model = AppModel::shared();
    bool launched = false;
    bool importEnded = false;
    // The import may end before or after launching does; the session goes on once both have.
    const auto goOn = [&model, &launched, &importEnded, play] {
        if (!launched || !importEnded)
            return;
        launched = false;
        say(u"import ended"_qs);
        QTimer::singleShot(0, &model, [&model, play] {
            model.setImportRequest(std::nullopt);
            play();
        });
    };
    const auto endImport = [&importEnded, goOn] {
        if (!std::exchange(importEnded, true))
            goOn();
    };
    QObject::connect(&model, &AppModel::importRequestChanged, &shell, endImport);
    QObject::connect(&model, &AppModel::noticeChanged, &shell, endImport);
    QObject::connect(&shell, &AppShell::launchingFinished, &shell, [&shell, &launched, goOn] {
        say(u"launched main="_qs + (shell.mainWindow()->isVisible() ? u"shown"_qs : u"hidden"_qs)
            + u" help="_qs + (shell.helpWindow() ? u"made"_qs : u"none"_qs));
        launched = true;
        goOn();
    });
    shell.launch(QApplication::arguments().mid(1));
    const int status = app.exec();
    say(u"quit "_qs + QString::number(status));
    return status;
}
