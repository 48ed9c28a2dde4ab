#pragma once
/// Clean-up of text taken from the user before it goes into a prompt. "Characters" are
/// user-perceived characters (grapheme clusters). None of these fails.
///
/// Example: AIText::clip(AIText::collapseWhitespace(AIText::neutralizeFences(sentence)), 240)

#include <QString>

namespace AIText {

/// The text split at every whitespace or line-break character, empty pieces dropped, joined with
/// one space: no whitespace at either end, only whitespace gives the empty text.
QString collapseWhitespace(const QString &text);

/// At most `limit` characters, cut at the last space (U+0020) of the first `limit` characters when
/// more than `limit` / 2 characters stand before it; otherwise those `limit` characters. A text
/// that fits comes back unchanged. No ellipsis is added.
QString clip(const QString &text, qsizetype limit);

/// Every run of three double quotes becomes one double quote, then every run of three back-ticks
/// one apostrophe (left to right, without overlap), so user text can neither open nor close a
/// triple-quoted or fenced block in a prompt.
QString neutralizeFences(const QString &text);

} // namespace AIText
