#pragma once
/// Release notes cleaned by the rule list as regular expressions, one global replacement after the
/// other, and references decoded by one plain replacement per name and the numeric expression: the
/// reference that UpdateBannerLogic::notesText, which applies the same rules by forward scans, is
/// checked against in the tests and the fuzz target. Quadratic on unclosed tags, so only for short
/// texts.

#include <QString>

namespace NotesByExpressions {

/// The HTML notes as plain lines, as UpdateBannerLogic::notesText gives them for a description
/// without a format.
QString notesText(const QString &description);

/// The references decoded as UpdateBannerLogic::decodeEntities decodes them.
QString decodeEntities(const QString &text);

} // namespace NotesByExpressions
