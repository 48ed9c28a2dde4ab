// The windowed application: one per user session. A later launch hands its files to the running
// one and ends; the first makes the one model before any window, the shell opens the main window
// and hands over the files given on the command line, and the application runs until its last
// window closes.
#include "Zentrova/model/AppModel.h"
#include "Zentrova/shell/AppShell.h"
#include "Zentrova/shell/SingleInstance.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppShell::prepareApplication();
    const QStringList paths = QApplication::arguments().mid(1);
    SingleInstance instance(SingleInstance::sessionAddress());
    switch (instance.start(paths)) {
    case SingleInstance::Role::HandedOver:
        return 0;
    case SingleInstance::Role::Unanswered:
        return 1;
    case SingleInstance::Role::Serving:
        break;
    }
    AppShell shell(AppModel::shared());
    QObject::connect(&instance, &SingleInstance::activated, &shell, &AppShell::activate);
    shell.launch(paths);
    return app.exec();
}
