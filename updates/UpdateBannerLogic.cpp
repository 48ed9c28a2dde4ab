#include "updates/UpdateBannerLogic.h"

#include "text/Text.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>

using namespace Qt::StringLiterals;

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

// The case-insensitive comparison of the expressions: besides the ASCII pair, "s" matches the long
// s (U+017F) as Unicode case folding has it.
bool sameLetter(QChar c, char16_t lower)
{
    return c == lower || c.unicode() == lower - 32 || (lower == u's' && c.unicode() == 0x017F);
}

// Whether `word` (lower-case ASCII letters, digits or punctuation) stands at `at`, ignoring case.
bool wordAt(QStringView text, qsizetype at, QStringView word)
{
    if (at < 0 || text.size() - at < word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t w = word[i].unicode();
        const bool letter = w >= u'a' && w <= u'z';
        if (letter ? !sameLetter(text[at + i], w) : text[at + i] != w)
            return false;
    }
    return true;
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
        found = text.indexOf(u'>', at);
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
    const auto from = [&](qsizetype at) { return start.isNull() ? at : text.indexOf(start, at); };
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
        for (qsizetype i = text.indexOf(u'!'); i >= 0; i = text.indexOf(u'!', i + 1)) {
            if (i > 0 && text[i - 1] == u'<' && i + 1 < text.size() && text[i + 1] == u'[')
                return true;
        }
        for (qsizetype i = text.indexOf(u']'); i >= 0; i = text.indexOf(u']', i + 1)) {
            if (text.sliced(i).startsWith(u"]]>"))
                return true;
        }
        return false;
    };
    if (!hasMarker())
        return;
    replaceMatches(buffer, text, QChar(), [text](qsizetype at) {
        if (text[at] == u'<' && wordAt(text, at, u"<![cdata["))
            return Match{at + 9};
        if (text[at] == u']' && wordAt(text, at, u"]]>"))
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
        QStringView tag;
        qsizetype found = -1;
        qsizetype searchedFrom = -1;
    };
    Closing closings[] = {{u"</script>"}, {u"</style>"}};
    const auto closingFrom = [text](Closing &closing, qsizetype at) {
        if (closing.found != -1 && closing.found >= at)
            return closing.found;
        if (closing.found == -1 && closing.searchedFrom != -1 && closing.searchedFrom <= at)
            return qsizetype(-1);
        closing.searchedFrom = at;
        closing.found = -1;
        for (qsizetype i = text.indexOf(u"</", at); i >= 0; i = text.indexOf(u"</", i + 1)) {
            if (wordAt(text, i, closing.tag)) {
                closing.found = i;
                break;
            }
        }
        return closing.found;
    };
    replaceTags(buffer, text, {}, [&](qsizetype at) {
        Closing *closing = nullptr;
        qsizetype nameEnd = 0;
        if (wordAt(text, at + 1, u"script")) {
            closing = &closings[0];
            nameEnd = at + 7;
        } else if (wordAt(text, at + 1, u"style")) {
            closing = &closings[1];
            nameEnd = at + 6;
        } else {
            return noMatch;
        }
        const qsizetype opened = close.from(nameEnd);
        if (opened < 0)
            return noMoreMatches;
        const qsizetype closed = closingFrom(*closing, opened + 1);
        return closed < 0 ? noMatch : closed + closing->tag.size();
    });
}

// "<" + one of `names` + "[^>]*>", ignoring case, by `replacement`. A name may end in "#" for one
// digit 1 to 6 ("h#" is "h[1-6]").
void replaceOpeningTags(QString &buffer, std::initializer_list<QStringView> names, QStringView replacement)
{
    const QStringView text = writable(buffer);
    NextClose close(text);
    replaceTags(buffer, text, replacement, [&](qsizetype at) {
        for (const QStringView name : names) {
            const bool numbered = name.endsWith(u'#');
            const QStringView letters = numbered ? name.chopped(1) : name;
            if (!wordAt(text, at + 1, letters))
                continue;
            qsizetype end = at + 1 + letters.size();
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
        if (!wordAt(text, at + 1, u"br"))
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
        for (const QStringView name : {u"p>", u"li>", u"ul>", u"ol>", u"div>"}) {
            if (wordAt(text, at + 2, name))
                return at + 2 + name.size();
        }
        if (wordAt(text, at + 2, u"h") && at + 4 < text.size() && text[at + 3] >= u'1' && text[at + 3] <= u'6'
            && text[at + 4] == u'>')
            return at + 5;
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
// LF; the empty lines between the two are dropped with the others). No line grows, so each is
// written behind the scan.
void cleanLines(QString &buffer)
{
    const QStringView text = writable(buffer);
    QChar *out = buffer.data();
    qsizetype written = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n' && text[i] != u'\r')
            continue;
        // The line goes after a line break when one is already written; its own break (or the
        // start of the text) leaves room for that.
        const qsizetype lineStart = written > 0 ? written + 1 : written;
        qsizetype end = lineStart;
        bool inBlank = false;
        for (const QChar c : text.sliced(start, i - start)) {
            const bool blank = c == u' ' || c == u'\t' || c == u'\u00A0';
            if (!blank)
                out[end++] = c;
            else if (!inBlank)
                out[end++] = u' ';
            inBlank = blank;
        }
        const QStringView cleaned = Text::trimmedSpacesAndTabs(QStringView(out + lineStart, out + end));
        if (!cleaned.isEmpty()) {
            if (written > 0)
                out[written++] = u'\n';
            std::memmove(out + written, cleaned.data(), size_t(cleaned.size()) * sizeof(QChar));
            written += cleaned.size();
        }
        start = i + 1;
    }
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

// decodeEntities on the buffer itself: no reference is shorter than its character.
void decodeEntitiesInPlace(QString &decoded)
{
    static const std::pair<QStringView, QChar> named[] = {
        {u"&quot;", u'"'},       {u"&apos;", u'\''},      {u"&#39;", u'\''},       {u"&lt;", u'<'},
        {u"&gt;", u'>'},         {u"&nbsp;", u' '},        {u"&ndash;", u'\u2013'}, {u"&mdash;", u'\u2014'},
        {u"&hellip;", u'\u2026'}, {u"&rsquo;", u'\u2019'}, {u"&lsquo;", u'\u2018'}, {u"&rdquo;", u'\u201D'},
        {u"&ldquo;", u'\u201C'},
    };
    // One pass for the named and the numeric references: no named reference's character is part
    // of a numeric one, so this is what replacing the named ones everywhere first gives. "&amp;"
    // goes last, over the result, so that "&amp;lt;" stays "&lt;".
    const QStringView view = writable(decoded);
    char16_t units[2];
    replaceMatches(decoded, view, u'&', [&](qsizetype at) {
        const QStringView rest = view.sliced(at);
        for (const auto &[reference, replacement] : named) {
            if (rest.startsWith(reference)) {
                units[0] = replacement.unicode();
                return Match{at + reference.size(), QStringView(units, 1)};
            }
        }
        if (!rest.startsWith(u"&#"))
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
    replaceMatches(decoded, again, u'&', [again](qsizetype at) {
        return Match{again.sliced(at).startsWith(u"&amp;") ? at + 5 : noMatch, u"&"};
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
    replaceOpeningTags(text, {u"li"}, u"\n\u2022 ");
    replaceLineBreaks(text);
    replaceBlockEnds(text);
    replaceOpeningTags(text, {u"p", u"h#", u"div"}, u"\n");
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

