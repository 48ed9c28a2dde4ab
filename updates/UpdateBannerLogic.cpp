#include "updates/UpdateBannerLogic.h"

#include "text/Text.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

using namespace Qt::StringLiterals;
using namespace std::string_view_literals;

UpdateBannerRoute UpdateBannerLogic::route(bool userInitiated, bool critical, bool informationOnly, bool bannerEnabled,
                                           bool hasWindow)
{
    if (userInitiated || critical || informationOnly || !bannerEnabled || !hasWindow)
        return UpdateBannerRoute::Standard;
    return UpdateBannerRoute::Banner;
}

bool UpdateBannerLogic::isEligible(const UpdateWindowCandidate &candidate)
{
    return candidate.isVisible && !candidate.isMiniaturized && (candidate.isMain || candidate.canBecomeMain)
        && candidate.isNormalLevel && !candidate.isSheet && !candidate.isPanel && !candidate.isUpdaterWindow
        && candidate.width >= minWindowWidth && candidate.height >= minWindowHeight;
}

std::optional<qint64> UpdateBannerLogic::pickWindow(const QList<UpdateWindowCandidate> &frontToBack)
{
    const UpdateWindowCandidate *firstMain = nullptr;
    const UpdateWindowCandidate *first = nullptr;
    for (const UpdateWindowCandidate &candidate : frontToBack) {
        if (!isEligible(candidate))
            continue;
        if (candidate.isKey)
            return candidate.id;
        if (!firstMain && candidate.isMain)
            firstMain = &candidate;
        if (!first)
            first = &candidate;
    }
    if (firstMain)
        return firstMain->id;
    if (first)
        return first->id;
    return std::nullopt;
}

QList<UpdateBannerAction> UpdateBannerLogic::actions(UpdateBannerStage stage, bool hasNotes)
{
    QList<UpdateBannerAction> buttons;
    if (hasNotes)
        buttons.append(UpdateBannerAction::WhatsNew);
    // Once installing has begun, skipping the version no longer means anything.
    if (stage != UpdateBannerStage::Installing)
        buttons.append(UpdateBannerAction::Skip);
    buttons.append(UpdateBannerAction::Later);
    buttons.append(UpdateBannerAction::Install);
    return buttons;
}

UpdateBannerPlacement UpdateBannerLogic::placement(bool hasTitleBar)
{
    return hasTitleBar ? UpdateBannerPlacement::TitlebarAccessory : UpdateBannerPlacement::Overlay;
}

std::optional<QString> UpdateBannerLogic::badgeToSet(const std::optional<QString> &current, const QString &ours)
{
    if (!current || current->isEmpty() || *current == ours)
        return ours;
    return std::nullopt;
}

bool UpdateBannerLogic::mayClearBadge(const std::optional<QString> &current, const QString &ours, bool weSetIt)
{
    return current && weSetIt && *current == ours;
}

namespace {

// Release notes can be megabytes of hostile HTML, so the tag rules below are applied by hand-written
// scanners that only move forward: a regular expression such as "<script[^>]*>.*?</script>" looks
// for its end again from every unclosed opening, which takes minutes on a few hundred kilobytes.
// Each rule still finds exactly what that expression would (leftmost, without overlaps, in the same
// order as the others, each on the text the earlier ones leave), so a tag that an earlier rule
// changed is seen the same way.

constexpr qsizetype noMatch = -1;
constexpr qsizetype noMoreMatches = -2;

// The helpers that every scan calls at each character are always inlined: a call per character
// costs more than the comparisons themselves on notes with a "<" or an "&" at every character.

// The case-insensitive comparison of the expressions: besides the ASCII pair, "s" matches the long
// s (U+017F) as Unicode case folding has it.
Q_ALWAYS_INLINE bool sameLetter(QChar c, char16_t lower)
{
    return c == lower || c.unicode() == lower - 32 || (lower == u's' && c.unicode() == 0x017F);
}

// The character at `at` as the comparison above sees a letter: lower-case for an ASCII letter, "s"
// for the long s, any other character as it is; nothing past either end. The tag rules look at the
// character after a "<" first, so that a "<" that opens no name of theirs costs one look.
Q_ALWAYS_INLINE char16_t foldedAt(QStringView text, qsizetype at)
{
    if (at < 0 || at >= text.size())
        return 0;
    const char16_t c = text[at].unicode();
    if (c >= u'A' && c <= u'Z')
        return c + 32;
    return c == 0x017F ? u's' : c;
}

// Whether `word` (lower-case ASCII letters, digits or punctuation) stands at `at`, ignoring case.
Q_ALWAYS_INLINE bool wordAt(QStringView text, qsizetype at, std::u16string_view word)
{
    if (at < 0 || text.size() - at < qsizetype(word.size()))
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const char16_t w = word[i];
        const bool letter = w >= u'a' && w <= u'z';
        if (letter ? !sameLetter(text[at + i], w) : text[at + i] != w)
            return false;
    }
    return true;
}

// The first `c` at or after `from`, or -1. Hostile notes can have a "<" or an "&" at every
// character, and the library's search costs far more to set up than to run, so the next few
// characters are looked at here and only a longer stretch is handed to it.
Q_ALWAYS_INLINE qsizetype nextOf(QStringView text, QChar c, qsizetype from)
{
    const qsizetype near = std::min(text.size(), from + 16);
    for (qsizetype i = from; i < near; ++i) {
        if (text[i] == c)
            return i;
    }
    return near < text.size() ? text.indexOf(c, near) : -1;
}

// White space as "\s" has it without Unicode properties: tab, line feed, vertical tab, form feed,
// carriage return and space.
bool isExpressionSpace(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The first ">" at or after a position, remembered so that a run of tags never looks past the same
// text twice: positions asked for only grow within one scan.
class NextClose {
public:
    explicit NextClose(QStringView text) : text(text) {}
    qsizetype from(qsizetype at)
    {
        if (found != -1 && found >= at)
            return found;
        if (found == -1 && searchedFrom != -1 && searchedFrom <= at)
            return -1; // none is left
        searchedFrom = at;
        found = nextOf(text, u'>', at);
        return found;
    }

private:
    QStringView text;
    qsizetype found = -1;
    qsizetype searchedFrom = -1;
};

// The buffer's own characters, detached from any other string, to be rewritten in place.
QStringView writable(QString &buffer)
{
    return QStringView(buffer.data(), buffer.size());
}

// A match found at a position: where it ends (or noMatch, or noMoreMatches when none can start
// there or later) and what replaces it.
struct Match {
    qsizetype end = noMatch;
    QStringView replacement{};
};

// Replaces every match in `buffer` (whose characters `text` is, from writable()), leftmost first
// and without overlaps, as a global replacement does. `matchAt(i)` is called at each `start`
// character (at every character when `start` is null). No replacement is longer than its match, so
// the text is rewritten in place behind the scan, never touching what is still to be read.
template<typename MatchAt>
void replaceMatches(QString &buffer, QStringView text, QChar start, MatchAt matchAt)
{
    QChar *out = buffer.data();
    qsizetype written = 0;
    qsizetype copied = 0;
    const auto keep = [&](qsizetype until) {
        if (written != copied)
            std::memmove(out + written, out + copied, size_t(until - copied) * sizeof(QChar));
        written += until - copied;
    };
    const auto from = [&](qsizetype at) { return start.isNull() ? at : nextOf(text, start, at); };
    for (qsizetype at = from(0); at >= 0 && at < text.size();) {
        const Match match = matchAt(at);
        if (match.end == noMoreMatches)
            break;
        if (match.end == noMatch) {
            at = from(at + 1);
            continue;
        }
        keep(at);
        std::copy(match.replacement.begin(), match.replacement.end(), out + written);
        written += match.replacement.size();
        copied = match.end;
        at = from(match.end);
    }
    keep(text.size());
    buffer.truncate(written);
}

// A tag rule whose matches all have the same replacement: `endAt(i)` gives only the end.
template<typename EndAt>
void replaceTags(QString &buffer, QStringView text, QStringView replacement, EndAt endAt)
{
    replaceMatches(buffer, text, u'<', [&](qsizetype at) { return Match{endAt(at), replacement}; });
}

// "(?i)<!\[CDATA\[|\]\]>" by nothing.
void dropCdataMarkers(QString &buffer)
{
    const QStringView text = writable(buffer);
    // Most notes have neither marker: look for their rarer characters first.
    const auto hasMarker = [text] {
        for (qsizetype i = nextOf(text, u'!', 0); i >= 0; i = nextOf(text, u'!', i + 1)) {
            if (i > 0 && text[i - 1] == u'<' && i + 1 < text.size() && text[i + 1] == u'[')
                return true;
        }
        for (qsizetype i = nextOf(text, u']', 0); i >= 0; i = nextOf(text, u']', i + 1)) {
            if (wordAt(text, i, u"]]>"sv))
                return true;
        }
        return false;
    };
    if (!hasMarker())
        return;
    replaceMatches(buffer, text, QChar(), [text](qsizetype at) {
        if (text[at] == u'<' && wordAt(text, at, u"<![cdata["sv))
            return Match{at + 9};
        if (text[at] == u']' && wordAt(text, at, u"]]>"sv))
            return Match{at + 3};
        return Match{noMatch};
    });
}

// "(?is)<(script|style)[^>]*>.*?</\1>" by nothing: from an opening to the first closing of the same
// name, when both are complete.
void dropScriptsAndStyles(QString &buffer)
{
    const QStringView text = writable(buffer);
    NextClose close(text);
    // Per name, the first closing tag at or after a position, found by a scan that never goes back.
    struct Closing {
        std::u16string_view tag;
        qsizetype found = -1;
        qsizetype searchedFrom = -1;
    };
    Closing closings[] = {{u"</script>"sv}, {u"</style>"sv}};
    const auto closingFrom = [text](Closing &closing, qsizetype at) {
        if (closing.found != -1 && closing.found >= at)
            return closing.found;
        if (closing.found == -1 && closing.searchedFrom != -1 && closing.searchedFrom <= at)
            return qsizetype(-1);
        closing.searchedFrom = at;
        closing.found = -1;
        for (qsizetype i = nextOf(text, u'<', at); i >= 0; i = nextOf(text, u'<', i + 1)) {
            if (wordAt(text, i, closing.tag)) {
                closing.found = i;
                break;
            }
        }
        return closing.found;
    };
    replaceTags(buffer, text, {}, [&](qsizetype at) {
        if (foldedAt(text, at + 1) != u's')
            return noMatch;
        Closing *closing = nullptr;
        qsizetype nameEnd = 0;
        if (wordAt(text, at + 1, u"script"sv)) {
            closing = &closings[0];
            nameEnd = at + 7;
        } else if (wordAt(text, at + 1, u"style"sv)) {
            closing = &closings[1];
            nameEnd = at + 6;
        } else {
            return noMatch;
        }
        const qsizetype opened = close.from(nameEnd);
        if (opened < 0)
            return noMoreMatches;
        const qsizetype closed = closingFrom(*closing, opened + 1);
        return closed < 0 ? noMatch : closed + qsizetype(closing->tag.size());
    });
}

// A tag name as the opening-tag rules have it: its letters, then one digit 1 to 6 when numbered
// ("h[1-6]").
struct TagName {
    std::u16string_view letters;
    bool numbered = false;
};

// "<" + one of `names` + "[^>]*>", ignoring case, by `replacement`.
void replaceOpeningTags(QString &buffer, std::initializer_list<TagName> names, QStringView replacement)
{
    const QStringView text = writable(buffer);
    NextClose close(text);
    // The names' first letters, as bits from "a", to turn most "<" away at once.
    quint32 firstLetters = 0;
    for (const TagName &name : names)
        firstLetters |= 1u << (name.letters.front() - u'a');
    replaceTags(buffer, text, replacement, [&](qsizetype at) {
        const char16_t first = foldedAt(text, at + 1);
        if (first < u'a' || first > u'z' || !(firstLetters & (1u << (first - u'a'))))
            return noMatch;
        for (const auto &[letters, numbered] : names) {
            if (letters.front() != first || !wordAt(text, at + 1, letters))
                continue;
            qsizetype end = at + 1 + qsizetype(letters.size());
            if (numbered) {
                if (end >= text.size() || text[end] < u'1' || text[end] > u'6')
                    continue;
                ++end;
            }
            const qsizetype closed = close.from(end);
            return closed < 0 ? noMoreMatches : closed + 1;
        }
        return noMatch;
    });
}

// "(?i)<br\s*/?>" by a line break.
void replaceLineBreaks(QString &buffer)
{
    const QStringView text = writable(buffer);
    replaceTags(buffer, text, u"\n", [text](qsizetype at) {
        if (foldedAt(text, at + 1) != u'b' || !wordAt(text, at + 1, u"br"sv))
            return noMatch;
        qsizetype i = at + 3;
        while (i < text.size() && isExpressionSpace(text[i]))
            ++i;
        if (i < text.size() && text[i] == u'/')
            ++i;
        return i < text.size() && text[i] == u'>' ? i + 1 : noMatch;
    });
}

// "(?i)</(p|li|ul|ol|h[1-6]|div)>" by a line break.
void replaceBlockEnds(QString &buffer)
{
    const QStringView text = writable(buffer);
    replaceTags(buffer, text, u"\n", [text](qsizetype at) {
        if (at + 1 >= text.size() || text[at + 1] != u'/')
            return noMatch;
        const char16_t first = foldedAt(text, at + 2);
        if (first == u'h')
            return at + 4 < text.size() && text[at + 3] >= u'1' && text[at + 3] <= u'6' && text[at + 4] == u'>'
                ? at + 5
                : noMatch;
        for (const std::u16string_view name : {u"p>"sv, u"li>"sv, u"ul>"sv, u"ol>"sv, u"div>"sv}) {
            if (name.front() == first && wordAt(text, at + 2, name))
                return at + 2 + qsizetype(name.size());
        }
        return noMatch;
    });
}

// "<[^>]+>" by nothing.
void dropOtherTags(QString &buffer)
{
    const QStringView text = writable(buffer);
    NextClose close(text);
    replaceTags(buffer, text, {}, [&](qsizetype at) {
        if (at + 1 >= text.size() || text[at + 1] == u'>')
            return noMatch;
        const qsizetype closed = close.from(at + 2);
        return closed < 0 ? noMoreMatches : closed + 1;
    });
}

// Rewrites the text line by line in place: runs of spaces, tabs and no-break spaces as one space,
// each line trimmed of spaces and tabs, empty lines dropped, the others joined by line breaks. A
// line ends at a line feed or a carriage return (notes written on Windows end their lines with CR
// LF; the empty lines between the two are dropped with the others). One look at each character:
// no line grows, so each is written behind the scan. A run of blanks is written only once
// something follows it on its line, so that the trim is left only the other white space.
void cleanLines(QString &buffer)
{
    const QStringView text = writable(buffer);
    QChar *out = buffer.data();
    qsizetype written = 0;
    // The line being read goes after a line break when one is already written; its own break (or
    // the start of the text) leaves room for that.
    qsizetype lineStart = 0;
    qsizetype end = 0;
    bool blankPending = false;
    const auto endLine = [&] {
        QStringView cleaned(out + lineStart, out + end);
        // Whatever the trim removes is white space to QChar, whose test is quick; most lines
        // begin and end with neither.
        if (!cleaned.isEmpty() && (cleaned.front().isSpace() || cleaned.back().isSpace()))
            cleaned = Text::trimmedSpacesAndTabs(cleaned);
        if (!cleaned.isEmpty()) {
            if (written > 0)
                out[written++] = u'\n';
            // Most lines start with no blank to trim and so already stand where they go.
            if (cleaned.data() != out + written)
                std::memmove(out + written, cleaned.data(), size_t(cleaned.size()) * sizeof(QChar));
            written += cleaned.size();
        }
        lineStart = written > 0 ? written + 1 : written;
        end = lineStart;
        blankPending = false;
    };
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r') {
            endLine();
        } else if (c == u' ' || c == u'\t' || c == u'\u00A0') {
            blankPending = end > lineStart;
        } else {
            if (blankPending)
                out[end++] = u' ';
            blankPending = false;
            out[end++] = c;
        }
    }
    endLine();
    buffer.truncate(written);
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The character of a numeric reference's digits ("x" and hex digits, or decimal digits), when they
// name a Unicode scalar value that fits in 32 bits.
std::optional<char32_t> numericReference(QStringView digits, bool hex)
{
    quint64 value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (hex && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (hex && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + quint64(digit);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    if (value >= 0x110000 || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return char32_t(value);
}

// Whether `word` stands at `at`, exactly.
Q_ALWAYS_INLINE bool exactAt(QStringView text, qsizetype at, std::u16string_view word)
{
    return text.size() - at >= qsizetype(word.size()) && std::equal(word.begin(), word.end(), text.begin() + at);
}

struct NamedReference {
    std::u16string_view reference;
    char16_t character;
};

// The named reference that stands at `at` (an "&"), when it is one of the thirteen. They are told
// apart by the character after the "&" first, so that text of nothing but "&" costs one look each.
const NamedReference *namedReferenceAt(QStringView text, qsizetype at)
{
    static constexpr NamedReference quotation[] = {{u"&quot;"sv, u'"'}};
    static constexpr NamedReference apostrophe[] = {{u"&apos;"sv, u'\''}};
    static constexpr NamedReference numbered[] = {{u"&#39;"sv, u'\''}};
    static constexpr NamedReference lessThan[] = {{u"&lt;"sv, u'<'}, {u"&lsquo;"sv, u'\u2018'}, {u"&ldquo;"sv, u'\u201C'}};
    static constexpr NamedReference greaterThan[] = {{u"&gt;"sv, u'>'}};
    static constexpr NamedReference spaceAndDash[] = {{u"&nbsp;"sv, u' '}, {u"&ndash;"sv, u'\u2013'}};
    static constexpr NamedReference dash[] = {{u"&mdash;"sv, u'\u2014'}};
    static constexpr NamedReference ellipsis[] = {{u"&hellip;"sv, u'\u2026'}};
    static constexpr NamedReference right[] = {{u"&rsquo;"sv, u'\u2019'}, {u"&rdquo;"sv, u'\u201D'}};
    std::span<const NamedReference> candidates;
    switch (at + 1 < text.size() ? text[at + 1].unicode() : 0) {
    case u'q': candidates = quotation; break;
    case u'a': candidates = apostrophe; break;
    case u'#': candidates = numbered; break;
    case u'l': candidates = lessThan; break;
    case u'g': candidates = greaterThan; break;
    case u'n': candidates = spaceAndDash; break;
    case u'm': candidates = dash; break;
    case u'h': candidates = ellipsis; break;
    case u'r': candidates = right; break;
    default: return nullptr;
    }
    for (const NamedReference &named : candidates) {
        if (exactAt(text, at, named.reference))
            return &named;
    }
    return nullptr;
}

// decodeEntities on the buffer itself: no reference is shorter than its character.
void decodeEntitiesInPlace(QString &decoded)
{
    // One pass for the named and the numeric references: no named reference's character is part
    // of a numeric one, so this is what replacing the named ones everywhere first gives. "&amp;"
    // goes last, over the result, so that "&amp;lt;" stays "&lt;".
    const QStringView view = writable(decoded);
    char16_t units[2];
    replaceMatches(decoded, view, u'&', [&](qsizetype at) {
        if (const NamedReference *named = namedReferenceAt(view, at)) {
            units[0] = named->character;
            return Match{at + qsizetype(named->reference.size()), QStringView(units, 1)};
        }
        const QStringView rest = view.sliced(at);
        if (!exactAt(rest, 0, u"&#"sv))
            return Match{noMatch};
        // "&#(x?)([0-9A-Fa-f]+);": an "x" belongs to the reference only when digits follow it.
        const bool hex = rest.size() > 3 && rest[2] == u'x' && isHexDigit(rest[3]);
        const qsizetype digitsStart = hex ? 3 : 2;
        qsizetype end = digitsStart;
        while (end < rest.size() && isHexDigit(rest[end]))
            ++end;
        if (end == digitsStart || end == rest.size() || rest[end] != u';')
            return Match{noMatch};
        // A reference that names no character stays as written.
        const std::optional<char32_t> character = numericReference(rest.sliced(digitsStart, end - digitsStart), hex);
        if (!character)
            return Match{noMatch};
        if (QChar::requiresSurrogates(*character)) {
            units[0] = QChar::highSurrogate(*character);
            units[1] = QChar::lowSurrogate(*character);
            return Match{at + end + 1, QStringView(units, 2)};
        }
        units[0] = char16_t(*character);
        return Match{at + end + 1, QStringView(units, 1)};
    });
    const QStringView again = writable(decoded);
    static constexpr QStringView ampersand(u"&");
    replaceMatches(decoded, again, u'&', [again](qsizetype at) {
        return Match{exactAt(again, at, u"&amp;"sv) ? at + 5 : noMatch, ampersand};
    });
}

} // namespace

QString UpdateBannerLogic::notesText(const std::optional<QString> &description, const std::optional<QString> &format)
{
    if (!description || description->isEmpty())
        return QString();
    if (format && format->toLower() != u"html")
        return description->trimmed();

    QString text = *description;
    dropCdataMarkers(text);
    dropScriptsAndStyles(text);
    replaceOpeningTags(text, {{u"li"sv}}, u"\n\u2022 ");
    replaceLineBreaks(text);
    replaceBlockEnds(text);
    replaceOpeningTags(text, {{u"p"sv}, {u"h"sv, /*numbered=*/true}, {u"div"sv}}, u"\n");
    dropOtherTags(text);
    decodeEntitiesInPlace(text);

    cleanLines(text);
    return text;
}

QString UpdateBannerLogic::decodeEntities(const QString &text)
{
    QString decoded = text;
    decodeEntitiesInPlace(decoded);
    return decoded;
}

