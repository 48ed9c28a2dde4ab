#pragma once
// What a test may tell of another process from /proc.
//
// Example:
//     ASSERT_EVENTUALLY(TestProcesses::hasEnded(pid));

#include <QFile>
#include <QString>

namespace TestProcesses {

/// Whether process `pid` has ended: gone, or a zombie waiting to be reaped. One reaped between
/// the open and the read reads as nothing, and has ended too.
inline bool hasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    return fields.isEmpty() || fields.contains(") Z ");
}

} // namespace TestProcesses
