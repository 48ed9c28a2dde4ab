#pragma once
/// Small text operations that several parts of the library share, written once so that every
/// reader agrees on what "trimmed", "a number", "the same text" and "a character" mean.
///
/// Example: Text::parseDecimal(u"0042") gives 42; Text::parseDecimal(u" 42") gives nothing.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace Text {

/// Removes spaces (every Unicode space separator, U+0020, U+00A0, U+3000 ...) and tabs (U+0009)
/// at both ends, and nothing else: line breaks stay.
QString trimSpacesAndTabs(QStringView text);

/// A strict decimal integer: ASCII digits only, with one leading "-" when `allowMinus`.
/// Empty text, any other character (blanks, "+", other scripts' digits) or a value outside
/// qint64 gives nothing.
std::optional<qint64> parseDecimal(QStringView text, bool allowMinus = false);

/// The canonical composed form (NFC) that texts are compared by; never written back to storage.
QString canonical(const QString &text);

/// True when both texts are the same by canonical equivalence ("é" equals "e" + U+0301).
bool canonicallyEqual(const QString &a, const QString &b);

/// The number of characters (extended grapheme clusters): "e" + U+0301 is one, "\r\n" is one.
qsizetype graphemeCount(const QString &text);

/// The first `count` characters of the text, never splitting a character; the whole text when it
/// is shorter; empty when `count` is zero or negative.
QString graphemePrefix(const QString &text, qsizetype count);

/// Case- and diacritic-insensitive form for matching words: decomposed, combining marks dropped,
/// case-folded. Letters without a decomposition (ß, æ, ø, ł) stay themselves, lower-cased.
QString fold(const QString &text);

/// Strict UTF-8: nothing when the bytes are not valid UTF-8.
std::optional<QString> decodeUtf8Strictly(const QByteArray &bytes);

} // namespace Text
