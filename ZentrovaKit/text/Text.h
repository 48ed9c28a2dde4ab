#pragma once
/// Small text operations that several parts of the library share, written once so that every
/// reader agrees on what "trimmed", "a number", "the same text" and "a character" mean.
///
/// Example: Text::parseDecimal(u"0042") gives 42; Text::parseDecimal(u" 42") gives nothing.

#include <QByteArray>
#include <QByteArrayView>
#include <QCollator>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace Text {

/// Removes spaces (every Unicode space separator, U+0020, U+00A0, U+3000 ...) and tabs (U+0009)
/// at both ends, and nothing else: line breaks stay.
QString trimSpacesAndTabs(QStringView text);

/// The same trim as a view into `text`, for parsers that must not copy every line.
QStringView trimmedSpacesAndTabs(QStringView text);

/// A tab or a Unicode space separator: what the trims above remove.
bool isSpaceOrTab(QChar c);

/// `text` as a sentence that others follow: ending with a full stop, one added when it has none
/// (the system's descriptions of errors end without one).
QString sentence(QString text);

/// The order people expect for names in `locale`: case-insensitive, with numbers in text compared
/// by value ("job2" before "job10"). The C locale, which has no collation, sorts as US English.
QCollator naturalCollator(const QLocale &locale);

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

/// Ascending order by Unicode code point (QString's own order is by UTF-16 code unit, which puts
/// characters beyond U+FFFF before U+E000..U+FFFF).
bool codePointLess(QStringView a, QStringView b);

/// Whether a character is one that outside text must not get to use unseen, by its Unicode general
/// category: a control (Cc: U+0000 to U+001F, U+007F to U+009F), an invisible format character
/// (Cf: bidirectional controls, zero-width characters, the soft hyphen U+00AD, the tag characters
/// U+E0001 and U+E0020 to U+E007F ...), a line or paragraph separator (Zl U+2028, Zp U+2029),
/// which break the line they stand in, and a surrogate on its own (Cs: half of a character,
/// which cannot be drawn). The unassigned code points that Unicode reserves as ignorable (U+2065,
/// U+FFF0 to U+FFF8, U+E0000 to U+E0FFF), which text engines draw as nothing, count too. With
/// bidirectional controls a command can be drawn with part of what it runs looking like a comment.
bool showsAsCode(char32_t codePoint);

/// "U+" and the code point in upper-case hex, at least four digits: "U+000A", "U+E0041".
QString code(char32_t codePoint);

/// The text with every character for which showsAsCode holds written as its code, so that outside
/// text quoted in a message shows what it holds, cannot break the message's line and cannot
/// reorder it. The text is read by code point: a surrogate pair is one character, and a
/// surrogate without its partner shows as its own code. Example: visibleControls(u"a\nb") gives
/// "aU+000Ab"; visibleControls(u"a\u2067b") gives "aU+2067b"; visibleControls(u"a\U000E0041")
/// gives "aU+E0041".
QString visibleControls(QStringView text);

/// Strict UTF-8: nothing when the bytes are not valid UTF-8.
std::optional<QString> decodeUtf8Strictly(const QByteArray &bytes);

/// How many of the first bytes of UTF-8 text to keep so that at most `limit` are kept and no
/// character is split: `limit`, or less when the byte at `limit` continues a character that began
/// before it (then where that character begins). All of them when there are no more than `limit`;
/// 0 for a limit below 1. Bytes that are not valid UTF-8 there are cut at `limit`.
/// Example: utf8Boundary("a\xc3\xa9", 2) gives 1; utf8Boundary("a\xc3\xa9", 3) gives 3.
qsizetype utf8Boundary(QByteArrayView bytes, qsizetype limit);

/// A signed decimal integer as words in sentences are read: one optional leading "+" or "-",
/// then ASCII digits only. Empty text, a lone sign, any other character or a value outside
/// qint64 gives nothing. Example: parseInteger(u"+7") gives 7; parseInteger(u"7:30") nothing.
std::optional<qint64> parseInteger(QStringView text);

/// The positions where characters (extended grapheme clusters) begin, followed by text.size():
/// character k spans [b[k], b[k+1]). Empty text gives {0}. Lone surrogates are characters of
/// their own, so the list always covers the whole text.
QList<qsizetype> graphemeBoundaries(const QString &text);

/// The first Unicode scalar of the text; a lone surrogate stands for itself; 0 for empty text.
char32_t firstScalar(QStringView text);

/// Whether a character counts as a letter or a number in a sentence: its first Unicode scalar
/// has a letter or number general category ("é" written as e + U+0301 does; "1" does; an emoji,
/// a combining mark on its own and punctuation do not).
bool isLetterOrNumber(QStringView character);

} // namespace Text
