#pragma once
// Writing fixture files from tests: the folder is made first and every byte must reach the file,
// so a test never goes on with a fixture that isn't there.
//
// Example:
//     TestFiles::write(dir.filePath(u"History/x/1-2.run"_s), "pellimore-run 2\n");

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace TestFiles {

inline void write(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

} // namespace TestFiles
