// The windowed application: the one model exists before any window; the shell opens the main
// window, hands over files given on the command line, and the application runs until its last
// window closes.
#include "Zentrova/AppModel.h"
#include "Zentrova/AppShell.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppShell::prepareApplication();
    AppShell shell(AppModel::shared());
    shell.launch(QApplication::arguments().mid(1));
    return app.exec();
}
