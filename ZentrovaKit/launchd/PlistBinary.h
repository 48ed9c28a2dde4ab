#pragma once
/// The two halves of Plist::readBinary, apart for the tests that hold them to each other. Everyone
/// else calls Plist::readBinary, which tries the quick decoder and falls back to libplist.
///
/// Example:
///     if (auto value = PlistBinary::readQuickly(bytes)) use(*value);
///     else report(PlistBinary::readFully(bytes));

#include "launchd/Plist.h"

#include <QByteArray>
#include <optional>
#include <variant>

namespace PlistBinary {

/// Decodes, once the object graph has passed the same checks as readFully, the objects nearly
/// every binary plist holds straight from the bytes: booleans, integers up to 64 bits, reals,
/// data, ASCII and UTF-16 text without surrogates, arrays, dictionaries with distinct keys. Gives
/// nothing for anything else (dates, UIDs, 128-bit integers, other text, repeated keys) and for
/// every error, so that libplist decodes it or the error is worded as usual; what it does decode,
/// it decodes as libplist does, except that a zero character stays part of its text where
/// libplist cuts ASCII text at it.
/// With `wanted`, the values of the top dictionary's keys it refuses read as empty dictionaries.
std::optional<PlistValue> readQuickly(const QByteArray &bytes, const Plist::KeyFilter *wanted = nullptr);

/// The full reader behind Plist::readBinary: the graph checks, then libplist. ASCII text holding
/// a zero character is an error here, since libplist would cut it short.
std::variant<PlistValue, PlistError> readFully(const QByteArray &bytes);

} // namespace PlistBinary
