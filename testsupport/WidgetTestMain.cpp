// Test entry for binaries that drive widgets: a QApplication exists before any test, as in the
// windowed application, so widgets can be built, shown offscreen and grabbed.
#include "TestRun.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The build lists the tests by running the binary, where no display may exist; the tests
    // themselves always run offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return TestRun::run<QApplication>(argc, argv);
}
