/*
 * Translates failure kinds to their stored texts and back through one table, so the two directions
 * agree as long as each kind and each text has a single row. Both searches take the first match.
 */
#include "ondevice_model/AIFailure.h"

namespace {

struct KindRow {
    AIFailure::Kind kind;
    const char16_t *text;
};

constexpr KindRow kKinds[] = {
    {AIFailure::Kind::Refusal, u"refusal"},
    {AIFailure::Kind::Guardrail, u"guardrail"},
    {AIFailure::Kind::Context, u"context"},
    {AIFailure::Kind::RateLimited, u"rateLimited"},
    {AIFailure::Kind::Unavailable, u"unavailable"},
    {AIFailure::Kind::Language, u"language"},
    {AIFailure::Kind::Decoding, u"decoding"},
    {AIFailure::Kind::Timeout, u"timeout"},
    {AIFailure::Kind::Cancelled, u"cancelled"},
    {AIFailure::Kind::Error, u"error"},
};

} // namespace

AIFailure AIFailure::cancelled()
{
    return {Kind::Cancelled, QString()};
}

QString AIFailure::kindText(Kind kind)
{
    for (const KindRow &row : kKinds) {
        if (row.kind == kind)
            return QString::fromUtf16(row.text);
    }
    // Reached only by a kind without a row; its text then reads back as Error.
    return QStringLiteral("error");
}

std::optional<AIFailure::Kind> AIFailure::kindFromText(QStringView text)
{
    // The comparison is case-sensitive, so "RateLimited" finds no row and the caller gets nothing
    // instead of Error.
    for (const KindRow &row : kKinds) {
        if (text == QStringView(row.text))
            return row.kind;
    }
    return std::nullopt;
}

bool AIFailure::isTransient(Kind kind)
{
    return kind == Kind::RateLimited || kind == Kind::Timeout || kind == Kind::Unavailable;
}
