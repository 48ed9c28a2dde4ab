// Test entry for binaries that drive widgets: a QApplication exists before any test, as in the
// windowed application, so widgets can be built, shown offscreen and grabbed.
#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
