#pragma once
/// Reading and writing property lists. The readers accept the three formats a launchd job may be
/// stored in: XML, binary ("bplist00") and the old text (OpenStep) format; the one writer produces
/// XML in the platform's layout (tab indentation, the standard header and DOCTYPE, keys in their
/// dictionary order). This is the only code that uses libplist, and it uses it for binary only.
///
/// Example:
///     const auto result = Plist::read(bytes);
///     if (const auto *error = std::get_if<PlistError>(&result)) show(error->message);
///     else save(Plist::toXml(std::get<PlistValue>(result)));

#include "launchd/PlistValue.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <variant>

/// Why bytes are not a readable property list: a sentence for the user, with the line and column
/// where the text formats supply one ("line 3, column 9: Duplicate key “Label”.").
struct PlistError
{
    QString message;
    bool operator==(const PlistError &) const = default;
};

namespace Plist {

/// The deepest nesting of dictionaries and arrays any reader accepts; deeper input is an error,
/// so that hostile bytes cannot exhaust the stack.
inline constexpr int maximumDepth = 256;

/// Reads any of the three formats, told apart by their first bytes: "bplist" is binary, "<"
/// (after an optional byte-order mark and blanks) is XML, anything else is the old text format.
/// Empty or blank input is an error.
[[nodiscard]] std::variant<PlistValue, PlistError> read(const QByteArray &bytes);

/// Which top-level keys of a dictionary a caller reads the values of.
using KeyFilter = std::function<bool(const QString &key)>;

/// Reads as read() does, with the same result for every input that is not a dictionary and the
/// same error for every input that is not readable, but the values of top-level keys that
/// `wanted` refuses may read as empty dictionaries: they are checked as read() checks them, and
/// not decoded. A launchd job's Mach services, launch events and the like are most of a large
/// binary plist, and the job record only notes that they are there.
[[nodiscard]] std::variant<PlistValue, PlistError> readKeeping(const QByteArray &bytes, const KeyFilter &wanted);

/// XML: strict where the platform is strict. Unknown elements, text that is not an integer in
/// <integer> (or not a real, a date, base64), a duplicate key, a key without a value, a value
/// without a key, entity declarations and anything after the root are errors with line and column.
[[nodiscard]] std::variant<PlistValue, PlistError> readXml(const QByteArray &bytes);

/// Binary "bplist00". Offsets, object references, nesting and the size of the expanded tree are
/// checked before the bytes are decoded, so damaged or hostile data gives an error, never a crash.
/// Integers above the signed range keep their two's-complement bits; a UID reads as its integer.
[[nodiscard]] std::variant<PlistValue, PlistError> readBinary(const QByteArray &bytes);

/// The old text (OpenStep) format: { key = value; }, ( a, b ), quoted or bare strings, <hex data>
/// and comments. Every scalar is a string (there are no numbers or booleans in this format); a
/// key given twice keeps its last value. A file of bare "key = value;" lines reads as a dictionary.
/// The text must be UTF-8.
[[nodiscard]] std::variant<PlistValue, PlistError> readOpenStep(const QByteArray &bytes);

/// The XML form of `value`, ending in a line feed. Dates are written to the second in UTC, data as
/// base64 in lines of 68 characters, reals in their shortest exact form.
QByteArray toXml(const PlistValue &value);

} // namespace Plist
