/*
 * Drives PlistLint::lint in two ways. Some tests run the default tool on fixtures and on files
 * made in a temporary folder; others pass a shell script as the tool, which lets the test choose
 * output, exit status and running time. A pass is an empty optional, and a failure is an optional
 * holding the message, even when that message is empty.
 */
#include "checks/PlistLint.h"

#include "launchd/LaunchJob.h"

#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

// TESTDATA has to be defined as a string literal, because it is joined with "/" at compile time.
static QString fixture(const char *name)
{
    return QStringLiteral(TESTDATA "/") + QString::fromUtf8(name);
}

TEST(PlistLint, validPlistsPass)
{
    EXPECT_EQ(PlistLint::lint(fixture("valid-xml.plist")), std::nullopt);
    EXPECT_EQ(PlistLint::lint(fixture("valid-binary.plist")), std::nullopt);
}

TEST(PlistLint, brokenPlistGivesTheReasonWithoutThePath)
{
    const std::optional<QString> message = PlistLint::lint(fixture("broken.plist"));
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->isEmpty());
    EXPECT_FALSE(message->contains(fixture("broken.plist")));
    EXPECT_TRUE(message->contains(QStringLiteral("line 8"))) << message->toStdString();
}

// The linter reads of a plist what the catalog reads and nothing else, judged by what it opened:
// a pipe nobody writes to is not waited on, a link to one is no way round, and a file far larger
// than any plist is refused without reading it.
TEST(PlistLint, onlyRegularFilesUpToTheCatalogsLimitAreLinted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile valid(fixture("valid-xml.plist"));
    ASSERT_TRUE(valid.open(QIODevice::ReadOnly));
    // Newlines after the end of the XML keep it valid while filling the file to exactly the limit.
    // One more byte then makes the smallest file that is refused. leftJustified doesn't shorten a
    // longer fixture, so the size is asserted next.
    const QByteArray exact = valid.readAll().leftJustified(LaunchJob::fileSizeLimit, '\n');
    ASSERT_EQ(exact.size(), LaunchJob::fileSizeLimit);
    TestFiles::write(dir.filePath(QStringLiteral("exact.plist")), exact);
    TestFiles::write(dir.filePath(QStringLiteral("over.plist")), exact + '\n');
    const QString huge = dir.filePath(QStringLiteral("huge.plist"));
    TestFiles::write(huge, exact);
    // 3 shifted left by 30 is 3221225472 bytes, or 3 GiB, which doesn't fit a signed 32-bit int;
    // hence the qint64.
    ASSERT_TRUE(QFile::resize(huge, qint64(3) << 30)); // sparse: nothing is written
    const QString pipe = dir.filePath(QStringLiteral("pipe.plist"));
    // A plain blocking open of a pipe for reading waits until a writer opens it, so a linter that
    // opened it that way would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(pipe, dir.filePath(QStringLiteral("link.plist"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.plist")));

    const QString tooLarge
        = QStringLiteral("The file is larger than 4 MiB, more than any launchd job needs, so it isn't read.");
    const QString notRegular = QStringLiteral("Only regular files are linted: Not a regular file.");
    struct Case {
        const char *name;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {"exact.plist", std::nullopt},
        {"over.plist", tooLarge},
        {"huge.plist", tooLarge},
        {"pipe.plist", notRegular},
        {"link.plist", notRegular},
        {"folder.plist", QStringLiteral("Only regular files are linted: Is a directory.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlistLint::lint(dir.filePath(QString::fromUtf8(c.name))), c.message);
    }
}

TEST(PlistLint, missingFileIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.plist"));
    const std::optional<QString> message = PlistLint::lint(path);
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->isEmpty());
    EXPECT_FALSE(message->startsWith(path));
}

// The platform tool's exact wording is its own: these cases drive the message rules with a tool
// whose output the test chooses.
TEST(PlistLint, messageRules)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *what;
        const char *path;
        const char *script; // the tool's body; $2 is the path
        std::optional<QString> message;
    };
    // The second row shows why trimming comes first: the tool prints a newline and two spaces
    // before "/x/a.plist: bad tag", and the prefix matches once these are gone, leaving "bad tag".
    // In the fifth row the path is printed twice and one copy stays. QString() in the blank row is
    // a present but empty message, which differs from std::nullopt.
    const Case cases[] = {
        {"status 0 passes whatever it says", "/x/a.plist", "echo 'noise'; exit 0", std::nullopt},
        {"leading path removed", "/x/a.plist", "printf '\\n  %s: bad tag  \\n' \"$2\"; exit 1", QStringLiteral("bad tag")},
        {"other output kept whole", "/x/a.plist", "echo ' something else: a.plist '; exit 2",
         QStringLiteral("something else: a.plist")},
        {"blank output is an empty message", "/x/a.plist", "echo '   '; exit 1", QString()},
        {"only the exact leading copy of a path with \": \"", "/x/a: b.plist", "echo \"$2: $2: oops\"; exit 1",
         QStringLiteral("/x/a: b.plist: oops")},
        {"error output counts", "/x/a.plist", "echo \"$2: on stderr\" >&2; exit 1", QStringLiteral("on stderr")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString tool = dir.filePath(QStringLiteral("tool"));
        QFile::remove(tool);
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
        // Closing writes out the buffered script and ends the write access; Linux refuses to
        // execute a file that is still open for writing.
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The paths in the table needn't exist, as the scripts print the path without opening it.
        EXPECT_EQ(PlistLint::lint(QString::fromUtf8(c.path), tool), c.message);
    }
}

// Whatever the tool wrote before it was stopped, the message says it did not finish.
TEST(PlistLint, aToolThatHangsIsStoppedAndSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // In the first script exec replaces the shell, so the process to stop is sleep itself. The
    // second writes output first and ignores SIGTERM, which its sleep inherits, so that signal
    // alone can't end it.
    for (const char *script : {"exec sleep 60", "echo \"$2: partial\"; trap '' TERM; sleep 60"}) {
        SCOPED_TRACE(script);
        const QString tool = dir.filePath(QStringLiteral("tool"));
        TestFiles::write(tool, QByteArray("#!/bin/sh\n") + script + "\n");
        ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(PlistLint::lint(QStringLiteral("/x/a.plist"), tool, 1),
                  QStringLiteral("plutil didn't finish within 1 s, so the plist couldn't be checked."));
        // 30 seconds lies between the limit of 1 second and the sleep of 60: a slow machine still
        // passes, but waiting for the script to end does not.
        EXPECT_LT(clock.elapsed(), 30000);
    }
}

TEST(PlistLint, toolThatCannotStartGivesItsError)
{
    const std::optional<QString> message = PlistLint::lint(QStringLiteral("/x.plist"), QStringLiteral("/nonexistent/plutil"));
    // No process ran, yet there must be a message: a failed start must not look like a pass.
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->isEmpty());
}
