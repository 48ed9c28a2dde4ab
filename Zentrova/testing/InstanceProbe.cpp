// Serves later launches the way the program does, without the application's windows or its work,
// so that the single-instance test can take this process's descriptors away without anything
// else in it needing one. It tells on standard error what it serves and receives, and runs until
// it is ended.
#include "Zentrova/shell/SingleInstance.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv); // as the program has: the libraries it links expect one
    SingleInstance instance(SingleInstance::sessionAddress());
    if (instance.start({}) != SingleInstance::Role::Serving || !instance.isServing())
        return 1;
    return app.exec();
}
