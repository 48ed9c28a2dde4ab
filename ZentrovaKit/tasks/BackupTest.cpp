/*
 * Runs Backup::fromFile over one temporary folder and checks the path, label and date that come
 * back. The folder is first filled with a valid plist, two damaged ones, a pipe and a link to a
 * device; then a table of names is walked, two of which have no file at all.
 */
#include "tasks/Backup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(Backup, fromFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A failed ASSERT_TRUE in this lambda leaves only the lambda: the failure is recorded, but the
    // test runs on.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Closed and reopened so that the bytes are flushed before the date is set. ReadWrite
        // keeps the content, where WriteOnly alone would truncate it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc()),
                                     QFileDevice::FileModificationTime));
    };
    write(QStringLiteral("local.a 2024-01-02 150405.plist"),
          "<plist version=\"1.0\"><dict><key>Label</key><string>local.real</string></dict></plist>");
    write(QStringLiteral("local.b 2024-01-02 150405.plist"), "not a plist");
    write(QStringLiteral("nospace.plist"), "not a plist");
    // Neither waited on nor read without end: named by their file names.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("local.pipe 1.plist"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder.filePath(QStringLiteral("local.zero 1.plist"))));

    // The pipe and the link keep dates of their own, which this test does not set.
    enum class Dated { Written, Never, Unset };
    struct Case {
        const char *name;
        const char *label;
        Dated dated;
    };
    const Case cases[] = {
        {"local.a 2024-01-02 150405.plist", "local.real", Dated::Written}, // the plist's own label
        {"local.b 2024-01-02 150405.plist", "local.b", Dated::Written},    // the name's first piece
        {"nospace.plist", "nospace.plist", Dated::Written},                // the whole name
        {"local.pipe 1.plist", "local.pipe", Dated::Unset},
        {"local.zero 1.plist", "local.zero", Dated::Unset},
        {"  gone  x.plist", "gone", Dated::Never},                         // unreadable: no date either
        {"   ", "", Dated::Never},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const Backup backup = Backup::fromFile(folder.path(), name);
        // The name enters the path unchanged: "  gone  x.plist" keeps its leading blanks here,
        // though its label is "gone".
        EXPECT_EQ(backup.path, folder.path() + QLatin1Char('/') + name);
        EXPECT_EQ(backup.label, QString::fromUtf8(c.label));
        // Unset rows match neither branch, so only their path and label are checked.
        if (c.dated == Dated::Written) {
            EXPECT_EQ(backup.saved, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc()));
        } else if (c.dated == Dated::Never) {
            EXPECT_EQ(backup.saved, QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));
        }
    }
}
