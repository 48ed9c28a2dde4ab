/*
 * Implements the shared text rules as stateless functions over UTF-16 text and, for two of them,
 * UTF-8 bytes. Several are thin layers over others: the copying trim uses the view trim,
 * parseInteger settles a plus sign and hands over to parseDecimal, and visibleControls walks the
 * text with firstScalar, showsAsCode and code. The character functions each create their own
 * boundary finder. Input that cannot be read gives an empty optional in the parsers and the strict
 * decoder.
 */
#include "text/Text.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <limits>

bool Text::isSpaceOrTab(QChar c)
{
    // Every space separator counts (no-break space, ideographic space ...): a name pasted from
    // a web page must not pass as filled in.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The view points into the caller's characters, so it is valid only while they are.
QStringView Text::trimmedSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text[start]))
        ++start;
    // For all-blank text the first loop has already moved start to end, so this one does nothing
    // and the result is an empty view.
    while (end > start && isSpaceOrTab(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

QString Text::sentence(QString text)
{
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

QString Text::trimSpacesAndTabs(QStringView text)
{
    return trimmedSpacesAndTabs(text).toString();
}

QCollator Text::naturalCollator(const QLocale &locale)
{
    QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

std::optional<qint64> Text::parseDecimal(QStringView text, bool allowMinus)
{
    bool negative = false;
    if (allowMinus && text.startsWith(u'-')) {
        negative = true;
        text = text.sliced(1);
    }
    // Comes after the sign is removed, so a lone "-" is refused here as well.
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate towards the negative side, which holds one more value than the positive side.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tests before multiplying, so the step below cannot overflow. Division rounds towards
        // zero: for digit 8 the bound is -922337203685477580, which lets value reach exactly the
        // lowest qint64; for digit 9 it is -922337203685477579, so the same value is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The lowest value has no positive counterpart, so negating it would overflow.
    // "9223372036854775808" without a minus ends here.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

QString Text::canonical(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool Text::canonicallyEqual(const QString &a, const QString &b)
{
    // Identical texts are settled without normalizing either one.
    return a == b || canonical(a) == canonical(b);
}

qsizetype Text::graphemeCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at 0 and each call moves to the end of one character, so the number of
    // successful calls is the count.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString Text::graphemePrefix(const QString &text, qsizetype count)
{
    if (count <= 0 || text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        position = finder.toNextBoundary();
        // The text ran out before count was reached: "ab" with count 5 gives 1, 2, then -1.
        if (position == -1)
            return text;
    }
    return text.left(position);
}

QString Text::fold(const QString &text)
{
    // Decomposing first splits "É" into "E" and U+0301, so the loop can drop the accent as a
    // character of its own. The result is not composed again, so compare it only with other folded
    // text.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            kept.append(c);
    }
    return kept.toCaseFolded().toLower();
}

bool Text::showsAsCode(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    // Only unassigned code points reach these ranges. U+E0100 lies inside the last one but is an
    // assigned variation selector, so it takes the default.
    case QChar::Other_NotAssigned:
        // Reserved as ignorable: a font has nothing to draw for them, whatever they come to mean.
        return codePoint == 0x2065 || (codePoint >= 0xFFF0 && codePoint <= 0xFFF8)
            || (codePoint >= 0xE0000 && codePoint <= 0xE0FFF);
    default:
        return false;
    }
}

QString Text::code(char32_t codePoint)
{
    return QStringLiteral("U+") + QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0');
}

QString Text::visibleControls(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char32_t codePoint = firstScalar(text.sliced(i));
        // Must match what firstScalar read. Advancing by one after a pair would meet its low half
        // again and show it as a lone surrogate.
        const qsizetype length = QChar::requiresSurrogates(codePoint) ? 2 : 1;
        if (showsAsCode(codePoint))
            shown += code(codePoint);
        else
            shown += text.sliced(i, length);
        i += length;
    }
    return shown;
}

std::optional<QString> Text::decodeUtf8Strictly(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of a remainder kept for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError means something only after
    // this line. With auto the decoding would still be pending.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

qsizetype Text::utf8Boundary(QByteArrayView bytes, qsizetype limit)
{
    if (limit <= 0)
        return 0;
    if (bytes.size() <= limit)
        return bytes.size();
    // Reading bytes[limit] is in range because shorter input has already returned.
    const auto continues = [&](qsizetype at) { return (uchar(bytes[at]) & 0xC0) == 0x80; };
    if (!continues(limit))
        return limit;
    // A character is at most four bytes: its lead is at most three bytes before `limit`.
    qsizetype lead = limit - 1;
    while (lead > 0 && limit - lead < 3 && continues(lead))
        --lead;
    const uchar first = uchar(bytes[lead]);
    const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    // Steps back only when a possible lead byte announces a character reaching past limit. For
    // "a\xc3\xa9" and limit 2, lead is 1 and 1 + 2 > 2, so 1 is returned. If the character ends by
    // limit, the byte there is a stray and the cut stays.
    return first >= 0xC0 && first <= 0xF4 && lead + length > limit ? lead : limit;
}

std::optional<qint64> Text::parseInteger(QStringView text)
{
    // A "+" sign is allowed once and must not be followed by a second sign.
    if (text.startsWith(u'+'))
        return parseDecimal(text.sliced(1), /*allowMinus=*/false);
    return parseDecimal(text, /*allowMinus=*/true);
}

QList<qsizetype> Text::graphemeBoundaries(const QString &text)
{
    QList<qsizetype> boundaries{0};
    if (text.isEmpty())
        return boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    while ((position = finder.toNextBoundary()) != -1) {
        // Never trust the finder to make progress on damaged text: a boundary that does not move
        // forward would make every walk over the characters loop for ever.
        if (position <= boundaries.last())
            continue;
        boundaries.append(position);
    }
    // Keeps the promise that the last entry is text.size(), even if the finder stopped early.
    if (boundaries.last() != text.size())
        boundaries.append(text.size());
    return boundaries;
}

char32_t Text::firstScalar(QStringView text)
{
    if (text.isEmpty())
        return 0;
    const QChar first = text[0];
    if (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[1]);
    return first.unicode();
}

bool Text::isLetterOrNumber(QStringView character)
{
    if (character.isEmpty())
        return false;
    return QChar::isLetterOrNumber(firstScalar(character));
}

bool Text::codePointLess(QStringView a, QStringView b)
{
    // Moving surrogates above the rest of the BMP makes code-unit order equal code-point order.
    const auto rank = [](char16_t unit) -> int {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            return unit + 0x2000;
        // U+E000..U+FFFF moves down to 0xD800..0xF7FF, making room for surrogates at
        // 0xF800..0xFFFF. So U+E000 ranks below the high surrogate 0xD83D, which becomes 0xF83D.
        if (unit >= 0xE000)
            return unit - 0x800;
        return unit;
    };
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return rank(a[i].unicode()) < rank(b[i].unicode());
    }
    return a.size() < b.size();
}
