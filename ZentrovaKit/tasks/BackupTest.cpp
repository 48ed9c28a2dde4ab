#include "tasks/Backup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

TEST(Backup, fromFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc()),
                                     QFileDevice::FileModificationTime));
    };
    write(QStringLiteral("local.a 2024-01-02 150405.plist"),
          "<plist version=\"1.0\"><dict><key>Label</key><string>local.real</string></dict></plist>");
    write(QStringLiteral("local.b 2024-01-02 150405.plist"), "not a plist");
    write(QStringLiteral("nospace.plist"), "not a plist");

    struct Case {
        const char *name;
        const char *label;
        bool dated;
    };
    const Case cases[] = {
        {"local.a 2024-01-02 150405.plist", "local.real", true},   // the plist's own label
        {"local.b 2024-01-02 150405.plist", "local.b", true},      // the name's first piece
        {"nospace.plist", "nospace.plist", true},                  // the whole name
        {"  gone  x.plist", "gone", false},                        // unreadable: no date either
        {"   ", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const Backup backup = Backup::fromFile(folder.path(), name);
        EXPECT_EQ(backup.path, folder.path() + QLatin1Char('/') + name);
        EXPECT_EQ(backup.label, QString::fromUtf8(c.label));
        EXPECT_EQ(backup.saved, c.dated ? QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc())
                                        : QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));
    }
}
