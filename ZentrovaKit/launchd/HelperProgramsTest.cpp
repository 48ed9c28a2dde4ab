#include "launchd/HelperPrograms.h"

#include <QFileInfo>

#include <gtest/gtest.h>

struct HelperCase {
    const char *programFolder;
    const char *name;
    const char *path;
};

constexpr HelperCase kHelperCases[] = {
    // The application in bin finds the helpers beside bin.
    {"/opt/p/bin", "launchctl", "/opt/p/libexec/pellimore/launchctl"},
    // The helpers find each other in their own folder.
    {"/opt/p/libexec/pellimore", "PellimoreAgent", "/opt/p/libexec/pellimore/PellimoreAgent"},
    {"/opt/p/libexec/pellimore/", "plutil", "/opt/p/libexec/pellimore/plutil"},
    // Only a whole folder name counts as the helpers' folder.
    {"/opt/xlibexec/pellimore", "plutil", "/opt/xlibexec/libexec/pellimore/plutil"},
};

TEST(HelperPrograms, pathFromAProgramsFolder)
{
    for (const HelperCase &c : kHelperCases) {
        SCOPED_TRACE(c.programFolder);
        EXPECT_EQ(HelperPrograms::pathFrom(QString::fromUtf8(c.programFolder), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.path));
    }
}

// Test programs sit in the build folder's bin, as the application does, and run the build's own
// stand-ins.
TEST(HelperPrograms, theBuildsStandInIsFoundFromItsTests)
{
#ifdef Q_OS_MACOS
    GTEST_SKIP() << "macOS runs its own launchctl";
#endif
    const QFileInfo launchctl(HelperPrograms::path(QStringLiteral("launchctl")));
    EXPECT_TRUE(launchctl.isFile() && launchctl.isExecutable()) << launchctl.filePath().toStdString();
}
