/*
 * Compares the answers of SystemFileQueries with a real temporary folder. The test makes a plain
 * file, an executable one and a dangling link, then runs three queries on each path of a table.
 * The home path is checked against Qt's own.
 */
#include "checks/FileQueries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SystemFileQueries, answersForFilesFoldersAndExecutables)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain"));
    const QString tool = dir.filePath(QStringLiteral("tool"));
    for (const QString &path : {plain, tool}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The two files differ just in the owner's execute bit, so that bit decides the executable
    // answer.
    ASSERT_TRUE(QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString link = dir.filePath(QStringLiteral("dangling"));
    // The target is never created. The link's row expects exists to be false, so existence is
    // judged by the target, not by the link.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), link));

    const SystemFileQueries files;
    struct Case {
        QString path;
        bool exists;
        bool folder;
        bool executable;
    };
    const Case cases[] = {
        {plain, true, false, false},
        {tool, true, false, true},
        {dir.path(), true, true, false}, // a folder is never an executable file
        {dir.filePath(QStringLiteral("missing")), false, false, false},
        {link, false, false, false},
        {QString(), false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(files.exists(c.path), c.exists);
        EXPECT_EQ(files.isFolder(c.path), c.folder);
        EXPECT_EQ(files.isExecutableFile(c.path), c.executable);
    }
    EXPECT_EQ(files.homePath(), QDir::homePath());
}
