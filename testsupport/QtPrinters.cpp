/*
 * Writes Qt values to a stream as readable text, with a b prefix that tells byte arrays from
 * strings.
 */
#include "QtPrinters.h"

#include <ostream>

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << "b\"" << bytes.toStdString() << '"';
}

void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '[';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // The entries a and b print as ["a", "b"], and an empty list as [].
        if (i > 0)
            *out << ", ";
        PrintTo(texts[i], out);
    }
    *out << ']';
}

void PrintTo(const QDateTime &date, std::ostream *out)
{
    *out << date.toString(Qt::ISODateWithMs).toStdString() << " (" << date.timeZoneAbbreviation().toStdString() << ')';
}
