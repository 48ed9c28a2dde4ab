#pragma once
/// The two halves of Plist::readXml, apart for the tests that hold them to each other. Everyone
/// else calls Plist::readXml, which tries the quick reader and falls back to the full one.
///
/// Example:
///     if (auto value = PlistXml::readQuickly(bytes)) use(*value);
///     else report(PlistXml::readFully(bytes));

#include "launchd/Plist.h"

#include <QByteArray>
#include <optional>
#include <variant>

namespace PlistXml {

/// Reads the shape nearly every plist file has, straight from its bytes: UTF-8, the standard XML
/// declaration and DOCTYPE (or none), <plist version="1.0"> (or no <plist>), elements without
/// attributes, line feeds, text with the predefined entities and character references. Gives
/// nothing for anything else (comments, CDATA, carriage returns, other encodings ...) and for
/// every error, so that the full reader decides and explains; what it does read, it reads as
/// the full reader does.
/// With `wanted`, the values of the top dictionary's keys it refuses are checked as they would
/// be read, and read as empty dictionaries.
std::optional<PlistValue> readQuickly(const QByteArray &bytes, const Plist::KeyFilter *wanted = nullptr);

/// The full reader behind Plist::readXml: any well-formed XML, strict, with line and column on errors.
std::variant<PlistValue, PlistError> readFully(const QByteArray &bytes);

} // namespace PlistXml
