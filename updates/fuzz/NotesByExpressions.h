#pragma once
/// Release notes cleaned by the rule list as regular expressions, one global replacement after the
/// other: the reference that UpdateBannerLogic::notesText, which applies the same rules by forward
/// scans, is checked against in the tests and the fuzz target. Quadratic on unclosed tags, so only
/// for short texts.

#include <QString>

namespace NotesByExpressions {

/// The HTML notes as plain lines, as UpdateBannerLogic::notesText gives them for a description
/// without a format.
QString notesText(const QString &description);

} // namespace NotesByExpressions
