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

/// Makes the folder and writes every byte; false when any step fails. For helpers that report
/// failure to their caller rather than to the running test.
inline bool tryWrite(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline void write(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(tryWrite(path, bytes)) << path.toStdString();
}

} // namespace TestFiles
