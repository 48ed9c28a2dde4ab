// Test entry: a Qt application object exists before any test, as in both programs.
#include "TestRun.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    return TestRun::run<QCoreApplication>(argc, argv);
}
