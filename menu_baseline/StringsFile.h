#pragma once
/// Reads the platform's strings-table format: lines of `"key" = "value";` with C-style comments,
/// and the escapes \" \\ \n \t and \Uxxxx inside the quotes. The localised texts of the packages
/// are kept in this format so that the tables read the same everywhere.
///
/// Example: StringsFile::parse(R"("Close Window" = "Cerrar ventana";)") gives
///          {"Close Window": "Cerrar ventana"}.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace StringsFile {

/// The key-value pairs of a table, in UTF-8 (a UTF-16 table with its byte-order mark is read too).
/// Never fails: a damaged entry and everything after it is dropped, the entries before it kept.
QHash<QString, QString> parse(const QByteArray &data);

/// `format` with each "%@" replaced by the next of `arguments` in order ("%%" gives "%");
/// a "%@" without an argument left stays as it is.
QString fill(const QString &format, const QStringList &arguments);

} // namespace StringsFile
