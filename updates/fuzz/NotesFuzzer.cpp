// Feeds arbitrary text to the release-notes cleaner as HTML notes (UTF-8, as the feed reader
// hands it on) and checks what the bar relies on: plain lines, none empty or blank at either end,
// no carriage return left; and, for texts short enough for the quadratic reference, exactly what
// the rule list as regular expressions gives.
#include "updates/UpdateBannerLogic.h"
#include "updates/fuzz/NotesByExpressions.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

// The reference looks for the end of every unclosed tag again from each one, so only texts this
// short are compared with it.
static constexpr size_t referenceLimit = 4096;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString description = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString notes = UpdateBannerLogic::notesText(description, std::nullopt);

    if (notes.contains(u'\r') || notes.startsWith(u'\n') || notes.endsWith(u'\n') || notes.contains(u"\n\n"))
        std::abort();
    for (const QStringView line : QStringView(notes).tokenize(u'\n', Qt::SkipEmptyParts)) {
        const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
        if (blank(line.front()) || blank(line.back()))
            std::abort();
    }
    if (size <= referenceLimit && notes != NotesByExpressions::notesText(description))
        std::abort();
    // Any other format only trims.
    if (UpdateBannerLogic::notesText(description, u"plain"_s) != description.trimmed())
        std::abort();
    return 0;
}
