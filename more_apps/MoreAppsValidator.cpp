/*
 * Decides whether a downloaded or stored feed may be used: size first, then JSON, then the rules
 * for the feed and for each entry. The first broken rule ends the check and becomes the error.
 * Entry URLs go through a strict RFC 3986 parser written here, and isAllowedURL() then narrows the
 * result to plain https addresses on the given hosts. parsesAsURL() and hostOf() use the same
 * parser without that narrowing.
 */
#include "MoreAppsValidator.h"

#include "text/Text.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Calls `test` with every Unicode scalar of the text; a lone surrogate is passed as itself, so
// category tests see it as a surrogate (Cs).
template<typename Test>
bool everyScalar(QStringView text, Test test)
{
    // An empty text passes without a call of the test, so callers that need at least one character
    // check the length themselves.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t scalar = text[i].unicode();
        if (QChar::isHighSurrogate(scalar) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
            // Steps over the low half of the pair: D83D DE00 reaches the test once, as U+1F600.
            ++i;
        }
        if (!test(scalar))
            return false;
    }
    return true;
}

// ASCII only, unlike QChar's own tests, so "é" and digits of other scripts fail.
bool isLowerAlphanumeric(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isAsciiLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char32_t c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A letter outside ASCII is not in the set, so in a URL it has to be percent-escaped.
bool isUnreserved(char32_t c)
{
    return isAsciiLetter(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelimiter(char32_t c)
{
    return c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ','
        || c == ';' || c == '=';
}

// Every character is one of the RFC 3986 set (`extra` adds to unreserved and sub-delimiters) or a
// percent escape with two hex digits.
bool isComponent(QStringView part, QStringView extra)
{
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char32_t c = part[i].unicode();
        if (c == '%') {
            // The length is tested first so that both indexes stay inside the text: "%4" has size
            // 2 and fails at 0 + 2 >= 2, while "%41" goes on to the digit tests.
            if (i + 2 >= part.size() || !isHexDigit(part[i + 1].unicode()) || !isHexDigit(part[i + 2].unicode()))
                return false;
            // Together with the loop's own step this passes all three characters of the escape.
            i += 2;
            continue;
        }
        if (!isUnreserved(c) && !isSubDelimiter(c) && !extra.contains(QChar(c)))
            return false;
    }
    return true;
}

// An absent part differs from an empty one: the authority "h:" has a port that is empty, "h" has
// none. An empty scheme means a relative reference. The path is checked by the parser but not
// kept.
struct UrlParts {
    QString scheme;
    std::optional<QString> userInfo;
    std::optional<QString> host; ///< as written; present only with an authority
    std::optional<QString> port; ///< the digits after ":" (possibly none)
    std::optional<QString> query;
    std::optional<QString> fragment;
};

// RFC 3986: URI = scheme ":" ["//" authority] path ["?" query] ["#" fragment], or a relative
// reference without the scheme.
std::optional<UrlParts> parseURL(QStringView text)
{
    UrlParts parts;
    QStringView rest = text;
    // Whichever delimiter comes first decides: in "a:b/c" the colon ends a scheme, in "a/b:c" the
    // slash shows that there is none.
    const auto delimiter = std::find_if(rest.begin(), rest.end(),
                                        [](QChar c) { return c == u':' || c == u'/' || c == u'?' || c == u'#'; });
    if (delimiter != rest.end() && *delimiter == u':') {
        const qsizetype firstDelimiter = delimiter - rest.begin();
        const QStringView scheme = rest.first(firstDelimiter);
        if (scheme.isEmpty() || !isAsciiLetter(scheme[0].unicode()))
            return std::nullopt;
        for (const QChar c : scheme) {
            const char32_t u = c.unicode();
            if (!isAsciiLetter(u) && !isDigit(u) && u != '+' && u != '-' && u != '.')
                return std::nullopt;
        }
        parts.scheme = scheme.toString();
        rest = rest.sliced(firstDelimiter + 1);
    }
    // The fragment has to be cut off before the query, because it may itself contain "?":
    // "p?a#b?c" has the query "a" and the fragment "b?c". A second "#" is refused, as
    // isComponent() does not accept it.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
        parts.fragment = rest.sliced(hash + 1).toString();
        rest = rest.first(hash);
        if (!isComponent(*parts.fragment, u":@/?"))
            return std::nullopt;
    }
    // Cut before the authority is read, so that a slash in the query is not taken for the start of
    // the path: "//h?a/b" has the host "h" and no path.
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        parts.query = rest.sliced(question + 1).toString();
        rest = rest.first(question);
        if (!isComponent(*parts.query, u":@/?"))
            return std::nullopt;
    }
    if (rest.startsWith(u"//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf(u'/');
        QStringView authority = slash < 0 ? rest : rest.first(slash);
        rest = slash < 0 ? QStringView() : rest.sliced(slash);
        // Splits at the first "@"; a second one ends up in the host or port, where it is refused.
        if (const qsizetype at = authority.indexOf(u'@'); at >= 0) {
            parts.userInfo = authority.first(at).toString();
            authority = authority.sliced(at + 1);
            if (!isComponent(*parts.userInfo, u":"))
                return std::nullopt;
        }
        QStringView host = authority;
        QStringView afterHost;
        // Brackets let a host contain colons: "[a::b]:80" splits into the host "[a::b]" and ":80".
        // Only the characters between them are checked, not their grouping.
        if (authority.startsWith(u'[')) {
            const qsizetype close = authority.indexOf(u']');
            if (close < 0)
                return std::nullopt;
            host = authority.first(close + 1);
            afterHost = authority.sliced(close + 1);
            if (!isComponent(host.sliced(1, host.size() - 2), u":"))
                return std::nullopt;
        } else {
            const qsizetype colon = authority.indexOf(u':');
            host = colon < 0 ? authority : authority.first(colon);
            afterHost = colon < 0 ? QStringView() : authority.sliced(colon);
            if (!isComponent(host, u""))
                return std::nullopt;
        }
        if (!afterHost.isEmpty()) {
            if (afterHost[0] != u':')
                return std::nullopt;
            // No digits at all also pass, and leave an empty port.
            const QStringView port = afterHost.sliced(1);
            if (!std::all_of(port.begin(), port.end(), [](QChar c) { return isDigit(c.unicode()); }))
                return std::nullopt;
            parts.port = port.toString();
        }
        parts.host = host.toString();
    } else if (parts.scheme.isEmpty()) {
        // A relative path's first segment cannot hold ":", or it would read as a scheme.
        const qsizetype slash = rest.indexOf(u'/');
        if ((slash < 0 ? rest : rest.first(slash)).contains(u':'))
            return std::nullopt;
    }
    // With scheme, fragment, query and authority removed, what remains is the path.
    if (!isComponent(rest, u":@/"))
        return std::nullopt;
    return parts;
}

} // namespace

// A name added here also needs a colour in MoreAppsRow::tintColor(), or its tile is drawn in the
// default blue.
const QStringList &MoreAppsValidator::tintNames()
{
    static const QStringList names{u"red"_s,  u"orange"_s, u"yellow"_s, u"green"_s,  u"mint"_s,  u"teal"_s, u"cyan"_s,
                                   u"blue"_s, u"indigo"_s, u"purple"_s, u"pink"_s, u"brown"_s, u"gray"_s};
    return names;
}

std::variant<MoreAppsFeed, MoreAppsError> MoreAppsValidator::decode(const QByteArray &data, qint64 maxApps,
                                                                    const MoreAppsHosts &hosts)
{
    // Comes before parsing, so an oversized body costs no JSON work. Exactly sizeLimit bytes are
    // still accepted.
    if (data.size() > sizeLimit)
        return MoreAppsError::tooLarge();
    std::optional<MoreAppsFeed> feed = MoreAppsFeed::fromJson(data);
    if (!feed)
        return MoreAppsError::notJSON();
    if (std::optional<MoreAppsError> error = validate(*feed, maxApps, hosts))
        return *error;
    return std::move(*feed);
}

// Gives the text for the first rule the entry breaks, or nothing. It also adds the entry's id to
// `earlierIds`, so the caller must pass the same set for all entries of a feed. The id is checked
// first because the later messages quote it.
static std::optional<QString> firstBrokenRule(const MoreAppsEntry &entry, QSet<QString> &earlierIds,
                                              const MoreAppsHosts &hosts)
{
    using namespace MoreAppsValidator;
    // A refused id can have any length, so the message quotes only its first idLimit graphemes.
    if (!isSlug(entry.id))
        return u"id "_s + Text::graphemePrefix(entry.id, idLimit);
    if (earlierIds.contains(entry.id))
        return u"duplicate id "_s + entry.id;
    earlierIds.insert(entry.id);
    // A missing bundleId is fine, but one that is present and empty fails on length.
    if (entry.bundleId) {
        const qsizetype length = Text::graphemeCount(*entry.bundleId);
        const bool allowed = everyScalar(*entry.bundleId, [](char32_t c) {
            return isAsciiLetter(c) || isDigit(c) || c == '.' || c == '-';
        });
        if (length < 1 || length > bundleIdLimit || !allowed)
            return u"bundleId of "_s + entry.id;
    }
    if (!passesTextRule(entry.name, nameLimit))
        return u"name of "_s + entry.id;
    if (!passesTextRule(entry.detail, detailLimit))
        return u"detail of "_s + entry.id;
    // Only the form is checked here: a well-formed name that MoreAppsSymbols does not know passes
    // and is shown as "app.fill".
    const qsizetype symbolLength = Text::graphemeCount(entry.symbol);
    if (symbolLength < 1 || symbolLength > symbolLimit
        || !everyScalar(entry.symbol, [](char32_t c) { return isLowerAlphanumeric(c) || c == '.'; }))
        return u"symbol of "_s + entry.id;
    if (!tintNames().contains(entry.tint))
        return u"tint of "_s + entry.id;
    if (!isAllowedURL(entry.url, hosts))
        return u"url of "_s + entry.id;
    if (entry.localized) {
        for (auto it = entry.localized->cbegin(); it != entry.localized->cend(); ++it) {
            const QString &code = it.key();
            // Accepts "es" but not "ES" or "es-MX". size() counts UTF-16 units, so a single emoji
            // can also have size 2; the letter test refuses it.
            if (code.size() != 2 || !everyScalar(code, [](char32_t c) { return c >= 'a' && c <= 'z'; }))
                return u"language of "_s + entry.id;
            if (it->name && !passesTextRule(*it->name, nameLimit))
                return code + u" name of "_s + entry.id;
            if (it->detail && !passesTextRule(*it->detail, detailLimit))
                return code + u" detail of "_s + entry.id;
        }
    }
    return std::nullopt;
}

std::optional<MoreAppsError> MoreAppsValidator::validate(const MoreAppsFeed &feed, qint64 maxApps, const MoreAppsHosts &hosts)
{
    if (feed.schema != 1)
        return MoreAppsError::schema(feed.schema);
    // A limit of zero or less counts as 1, so a feed with one app can still pass.
    const qint64 allowed = maxApps >= 1 ? maxApps : 1;
    if (feed.apps.isEmpty() || feed.apps.size() > allowed)
        return MoreAppsError::count(feed.apps.size());
    QSet<QString> earlierIds;
    for (const MoreAppsEntry &entry : feed.apps) {
        if (std::optional<QString> message = firstBrokenRule(entry, earlierIds, hosts))
            return MoreAppsError::invalid(*message);
    }
    return std::nullopt;
}

// Runs the cheap text tests first and parses only what is left. The host is lowercased before the
// comparison but the values in `hosts` are used as they stand, so they must be given in lower
// case.
bool MoreAppsValidator::isAllowedURL(const QString &text, const MoreAppsHosts &hosts)
{
    if (Text::graphemeCount(text) > urlLimit)
        return false;
    if (text.contains(u'?') || text.contains(u'#'))
        return false;
    // QChar::isSpace is exactly the White_Space property: the Z categories and the ASCII and
    // Latin-1 blanks (tab to carriage return, U+0085).
    if (!everyScalar(text, [](char32_t c) { return c >= 0x20 && !QChar::isSpace(c); }))
        return false;
    const std::optional<UrlParts> parts = parseURL(text);
    // The scheme is compared as written, so "HTTPS" is refused although the host may be in any
    // case.
    if (!parts || parts->scheme != u"https" || !parts->host || parts->host->isEmpty())
        return false;
    // Even the port 443 is refused when spelled out; a bare ":" with no digits passes.
    if (parts->userInfo || (parts->port && !parts->port->isEmpty()) || parts->query || parts->fragment)
        return false;
    const QString host = parts->host->toLower();
    // The leading dot keeps the match on whole labels. With the store host "shop.test" the suffix
    // is ".shop.test", 10 characters: "a.shop.test" passes with 11, "myshop.test" does not end in
    // it, and ".shop.test" alone fails the size test.
    const QString storeSuffix = u'.' + hosts.storeHost;
    return host == hosts.siteHost || host == u"www."_s + hosts.siteHost || host == hosts.appStoreHost
        || host == hosts.storeHost || (host.endsWith(storeSuffix) && host.size() > storeSuffix.size());
}

// Only a leading hyphen is refused; "a--b-" is a valid slug.
bool MoreAppsValidator::isSlug(const QString &text)
{
    if (text.isEmpty() || text.startsWith(u'-') || Text::graphemeCount(text) > idLimit)
        return false;
    return everyScalar(text, [](char32_t c) { return isLowerAlphanumeric(c) || c == '-'; });
}

bool MoreAppsValidator::passesTextRule(const QString &text, qsizetype limit)
{
    // The limit counts graphemes and is inclusive. A text of nothing but spaces and tabs counts as
    // empty.
    if (Text::graphemeCount(text) > limit || Text::trimmedSpacesAndTabs(text).isEmpty())
        return false;
    return everyScalar(text, [](char32_t c) {
        // Refuses characters that are invisible or break the line, tabs and newlines included. The
        // joiner U+200D is a format character, so an emoji sequence built with it fails while a
        // single emoji passes. Which characters count as unassigned depends on the Unicode tables
        // of the Qt in use.
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            return true;
        }
    });
}

// Relative references count as well, so "a/b" and even an empty text give true.
bool MoreAppsValidator::parsesAsURL(const QString &text)
{
    return parseURL(text).has_value();
}

// User info and port are dropped: "//Me@Host:80/x" gives "host". A text without an authority, such
// as "a/b", gives nothing, just like one that does not parse.
std::optional<QString> MoreAppsValidator::hostOf(const QString &text)
{
    const std::optional<UrlParts> parts = parseURL(text);
    if (!parts || !parts->host || parts->host->isEmpty())
        return std::nullopt;
    return parts->host->toLower();
}
