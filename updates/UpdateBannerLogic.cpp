#include "updates/UpdateBannerLogic.h"

#include "text/Text.h"

#include <QRegularExpression>
#include <initializer_list>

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

// Copies the text with every match replaced, leftmost first and without overlaps, as a global
// replacement does. `matchAt(i)` is called at each "<" (or each character when `anyStart`) and
// gives the end of the match that starts there, noMatch, or noMoreMatches when none can start
// there or later.
template<typename MatchAt>
QString replaceMatches(QStringView text, QStringView replacement, MatchAt matchAt, bool anyStart = false)
{
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    qsizetype at = anyStart ? 0 : text.indexOf(u'<');
    while (at >= 0 && at < text.size()) {
        const qsizetype end = matchAt(at);
        if (end == noMoreMatches)
            break;
        qsizetype next = at + 1;
        if (end != noMatch) {
            out += text.sliced(copied, at - copied);
            out += replacement;
            copied = end;
            next = end;
        }
        at = anyStart ? next : text.indexOf(u'<', next);
    }
    out += text.sliced(copied);
    return out;
}

// "(?i)<!\[CDATA\[|\]\]>" by nothing.
QString dropCdataMarkers(QStringView text)
{
    if (!text.contains(u"]]>") && !text.contains(u"<![", Qt::CaseInsensitive))
        return text.toString();
    return replaceMatches(text, {}, [text](qsizetype at) {
        if (text[at] == u'<' && wordAt(text, at, u"<![cdata["))
            return at + 9;
        if (text[at] == u']' && wordAt(text, at, u"]]>"))
            return at + 3;
        return noMatch;
    }, /*anyStart=*/true);
}

// "(?is)<(script|style)[^>]*>.*?</\1>" by nothing: from an opening to the first closing of the same
// name, when both are complete.
QString dropScriptsAndStyles(QStringView text)
{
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
    return replaceMatches(text, {}, [&](qsizetype at) {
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
QString replaceOpeningTags(QStringView text, std::initializer_list<QStringView> names, QStringView replacement)
{
    NextClose close(text);
    return replaceMatches(text, replacement, [&](qsizetype at) {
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
QString replaceLineBreaks(QStringView text)
{
    return replaceMatches(text, u"\n", [text](qsizetype at) {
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
QString replaceBlockEnds(QStringView text)
{
    return replaceMatches(text, u"\n", [text](qsizetype at) {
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
QString dropOtherTags(QStringView text)
{
    NextClose close(text);
    return replaceMatches(text, {}, [&](qsizetype at) {
        if (at + 1 >= text.size() || text[at + 1] == u'>')
            return noMatch;
        const qsizetype closed = close.from(at + 2);
        return closed < 0 ? noMoreMatches : closed + 1;
    });
}

// One line of the notes: runs of spaces, tabs and no-break spaces as one space, then trimmed of
// spaces and tabs.
QString cleanLine(QStringView line)
{
    QString out;
    out.reserve(line.size());
    bool inBlank = false;
    for (const QChar c : line) {
        const bool blank = c == u' ' || c == u'\t' || c == u'\u00A0';
        if (!blank)
            out += c;
        else if (!inBlank)
            out += u' ';
        inBlank = blank;
    }
    return Text::trimSpacesAndTabs(out);
}

} // namespace

QString UpdateBannerLogic::notesText(const std::optional<QString> &description, const std::optional<QString> &format)
{
    if (!description || description->isEmpty())
        return QString();
    if (format && format->toLower() != u"html")
        return description->trimmed();

    QString text = dropCdataMarkers(*description);
    text = dropScriptsAndStyles(text);
    text = replaceOpeningTags(text, {u"li"}, u"\n\u2022 ");
    text = replaceLineBreaks(text);
    text = replaceBlockEnds(text);
    text = replaceOpeningTags(text, {u"p", u"h#", u"div"}, u"\n");
    text = dropOtherTags(text);
    text = decodeEntities(text);
    // Notes written on Windows end their lines with CR LF; a lone CR would otherwise survive as a
    // line of its own.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');

    QString joined;
    joined.reserve(text.size());
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        const QString cleaned = cleanLine(line);
        if (cleaned.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += u'\n';
        joined += cleaned;
    }
    return joined;
}

QString UpdateBannerLogic::decodeEntities(const QString &text)
{
    static const std::pair<QString, QString> named[] = {
        {u"&quot;"_s, u"\""_s},        {u"&apos;"_s, u"'"_s},        {u"&#39;"_s, u"'"_s},
        {u"&lt;"_s, u"<"_s},           {u"&gt;"_s, u">"_s},          {u"&nbsp;"_s, u" "_s},
        {u"&ndash;"_s, u"\u2013"_s},   {u"&mdash;"_s, u"\u2014"_s},  {u"&hellip;"_s, u"\u2026"_s},
        {u"&rsquo;"_s, u"\u2019"_s},   {u"&lsquo;"_s, u"\u2018"_s},  {u"&rdquo;"_s, u"\u201D"_s},
        {u"&ldquo;"_s, u"\u201C"_s},
    };
    static const QRegularExpression numeric(u"&#(x?)([0-9A-Fa-f]+);"_s);

    QString decoded = text;
    for (const auto &[reference, character] : named)
        decoded.replace(reference, character);

    QString rebuilt;
    qsizetype copied = 0;
    for (auto it = numeric.globalMatch(decoded); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        rebuilt += QStringView(decoded).mid(copied, match.capturedStart() - copied);
        bool ok = false;
        const uint value = match.captured(2).toUInt(&ok, match.captured(1) == u"x" ? 16 : 10);
        const bool isScalar = ok && value < 0x110000 && (value < 0xD800 || value > 0xDFFF);
        if (isScalar) {
            const char32_t scalar = value;
            rebuilt += QString::fromUcs4(&scalar, 1);
        } else {
            rebuilt += match.captured(0);
        }
        copied = match.capturedEnd();
    }
    rebuilt += QStringView(decoded).mid(copied);

    rebuilt.replace(u"&amp;"_s, u"&"_s);
    return rebuilt;
}
