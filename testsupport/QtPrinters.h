#pragma once
// GoogleTest printers for Qt values, so a failed expectation shows the text itself.
// Included into every test file by the build.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <iosfwd>

void PrintTo(const QString &text, std::ostream *out);
void PrintTo(const QByteArray &bytes, std::ostream *out);
void PrintTo(const QStringList &texts, std::ostream *out);
void PrintTo(const QDateTime &date, std::ostream *out);
