/*
 * Checks ZentrovaPaths against real folders in temporary homes. The first test builds each layout
 * of the support folder from a table, then constructs the paths and compares the folder and
 * wrapper picked. The second starts from an empty home, shows that construction leaves it empty,
 * and checks the paths joined from the defaults.
 */
#include "tasks/ZentrovaPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct SupportCase {
    const char *what;
    bool current;      // "Pellimore" exists
    bool former;       // "Zentrova" exists
    // Read only when former is set.
    bool formerIsFile; // the former one is a plain file, not a folder
    const char *folder;
    const char *wrapper;
};

// Current wins whenever it exists, as in "both". "Former as a file" expects the former names too,
// because the constructor asks whether the path exists and not whether it is a folder.
constexpr SupportCase kSupportCases[] = {
    {"neither", false, false, false, "Pellimore", "pellimore-run"},
    {"only former", false, true, false, "Zentrova", "zentrova-run"},
    {"former as a file", false, true, true, "Zentrova", "zentrova-run"},
    {"both", true, true, false, "Pellimore", "pellimore-run"},
    {"only current", true, false, false, "Pellimore", "pellimore-run"},
};

} // namespace

TEST(ZentrovaPaths, choosesSupportFolder)
{
    for (const SupportCase &c : kSupportCases) {
        SCOPED_TRACE(c.what);
        // A fresh home for each row, so no folder from an earlier row can decide this one.
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString appSupport = home.path() + QStringLiteral("/Library/Application Support");
        ASSERT_TRUE(QDir().mkpath(appSupport));
        if (c.current) {
            ASSERT_TRUE(QDir().mkpath(appSupport + QStringLiteral("/Pellimore")));
        }
        if (c.former && c.formerIsFile) {
            QFile file(appSupport + QStringLiteral("/Zentrova"));
            // Opening for writing is what creates the file; it can stay empty.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else if (c.former) {
            ASSERT_TRUE(QDir().mkpath(appSupport + QStringLiteral("/Zentrova")));
        }

        // Built after the layout is in place, because the constructor looks at the disk once and
        // keeps the result.
        const ZentrovaPaths paths(home.path());
        EXPECT_EQ(paths.support, appSupport + QLatin1Char('/') + QString::fromUtf8(c.folder));
        EXPECT_EQ(paths.wrapperName, QString::fromUtf8(c.wrapper));
        EXPECT_EQ(paths.launchAgents, home.path() + QStringLiteral("/Library/LaunchAgents"));
    }
}

TEST(ZentrovaPaths, createsNothingAndDerivesLocations)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ZentrovaPaths paths(home.path());
    // Hidden is asked for as well, since AllEntries alone would pass over dot files.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());

    const QString support = home.path() + QStringLiteral("/Library/Application Support/Pellimore");
    EXPECT_EQ(paths.plistURL(QStringLiteral("local.pellimore.x")),
              home.path() + QStringLiteral("/Library/LaunchAgents/local.pellimore.x.plist"));
    EXPECT_EQ(paths.binFolder(), support + QStringLiteral("/bin"));
    EXPECT_EQ(paths.historyFolder(), support + QStringLiteral("/History"));
    EXPECT_EQ(paths.backupsFolder(), support + QStringLiteral("/Backups"));
    EXPECT_EQ(paths.eventsFile(), support + QStringLiteral("/events.json"));
}
