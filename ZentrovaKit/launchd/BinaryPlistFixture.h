#pragma once
// Test fixture: binary property lists written object by object, so tests can make exactly the
// (valid or damaged) bytes they need.

#include <QByteArray>
#include <QList>

/// A binary plist of the objects given in hex, the first one the top: two-byte offsets and
/// `referenceSize`-byte references.
inline QByteArray binaryPlist(const QList<QByteArray> &hexObjects, int referenceSize = 1)
{
    QByteArray bytes = "bplist00";
    QList<int> offsets;
    for (const QByteArray &object : hexObjects) {
        offsets.append(int(bytes.size()));
        bytes += QByteArray::fromHex(object);
    }
    const int table = int(bytes.size());
    for (int offset : offsets) {
        bytes += char(offset >> 8);
        bytes += char(offset & 0xFF);
    }
    QByteArray trailer(32, '\0');
    trailer[6] = 2;
    trailer[7] = char(referenceSize);
    trailer[14] = char(hexObjects.size() >> 8);
    trailer[15] = char(hexObjects.size() & 0xFF);
    trailer[30] = char(table >> 8);
    trailer[31] = char(table & 0xFF);
    return bytes + trailer;
}
