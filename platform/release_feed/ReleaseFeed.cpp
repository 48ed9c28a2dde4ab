/*
 * Turns an RSS document into a list of releases and decides which of them, if any, is an update.
 * Parsing walks the XML once, forwards, handing each item to a reader that consumes exactly that
 * element; the outcome is either the complete list or one error, not a partial list. Versions stay
 * text throughout and are compared by splitting them into runs of digits and letters. Choosing the
 * newest release rests entirely on that comparison, so the order of items in the feed matters only
 * between equal versions.
 */
#include "platform/release_feed/ReleaseFeed.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// An address from the feed, kept only when it is a web address: the application opens these.
std::optional<QUrl> webAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return url;
}

// Lets callers tell an absent or empty text from a real one; text of only spaces counts as present
// unless the caller trims it.
std::optional<QString> present(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool isFeedElement(const QXmlStreamReader &xml, QStringView name)
{
    // Matches the namespace address, not the prefix, so a feed may bind any prefix to it.
    return xml.namespaceUri() == QStringView(ReleaseFeed::namespaceUri) && xml.name() == name;
}

bool isRssElement(const QXmlStreamReader &xml, QStringView name)
{
    // Requiring no namespace keeps a same-named element of another vocabulary, such as a
    // namespaced "link", from being taken for the RSS one.
    return xml.namespaceUri().isEmpty() && xml.name() == name;
}

// Expects the reader on the item's start tag and leaves it on the end tag. Every branch must
// consume its whole element, or the loop would step into children or stop early. A repeated
// element overwrites the earlier value. An XML error just ends the loop; parse checks for it
// afterwards.
ReleaseFeed::Release readItem(QXmlStreamReader &xml)
{
    ReleaseFeed::Release release;
    while (xml.readNextStartElement()) {
        if (isRssElement(xml, u"title")) {
            release.title = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (isRssElement(xml, u"link")) {
            release.link = webAddress(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (isRssElement(xml, u"description")) {
            // Attributes must be read before readElementText, which moves the reader off the start
            // tag.
            const QString format = xml.attributes().value(u"format"_s).toString().trimmed();
            release.descriptionFormat = present(format);
            release.description = present(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (isFeedElement(xml, u"version")) {
            release.version = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (isFeedElement(xml, u"shortVersion")) {
            release.shortVersion = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (isFeedElement(xml, u"releaseNotes")) {
            release.releaseNotes = webAddress(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (isFeedElement(xml, u"critical")) {
            // The element's presence is enough: an empty one marks the release critical, and only
            // the exact text "false" does not.
            release.isCritical = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed() != u"false";
        } else {
            xml.skipCurrentElement();
        }
    }
    if (release.shortVersion.isEmpty())
        release.shortVersion = release.version;
    return release;
}

ReleaseFeed::ParseError errorAt(const QXmlStreamReader &xml, const QString &message)
{
    return {u"line %1, column %2: %3"_s.arg(xml.lineNumber()).arg(xml.columnNumber()).arg(message)};
}

// One piece of a version text: a run of digits or a run of letters.
struct Token {
    bool isNumber = false;
    QStringView text;
};

// Splits "1.0-beta2" into 1, 0, beta, 2. Separators are dropped, so "1.2" and "1-2" give the same
// list. The tokens are views into the given text, which must outlive them.
QList<Token> tokens(QStringView version)
{
    QList<Token> list;
    qsizetype i = 0;
    while (i < version.size()) {
        const QChar c = version[i];
        // Only ASCII digits count, because compareNumbers relies on character order matching
        // numeric order; other digits act as separators.
        const bool digit = c.isDigit() && c.unicode() < 128;
        if (!digit && !c.isLetter()) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < version.size()) {
            const QChar next = version[end];
            const bool nextDigit = next.isDigit() && next.unicode() < 128;
            // A change between digits and letters ends a run even without a separator, so "2b3" is
            // three tokens.
            if (digit ? !nextDigit : (nextDigit || !next.isLetter()))
                break;
            ++end;
        }
        list.append({digit, version.mid(i, end - i)});
        i = end;
    }
    return list;
}

// Numbers of any length by value: without leading zeros, the longer is larger, else the text.
int compareNumbers(QStringView a, QStringView b)
{
    // One digit is always kept, so "000" becomes "0". "007" against "10" is then "7" against "10",
    // and the shorter is smaller; nothing is converted to an integer, so long numbers cannot
    // overflow.
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

bool isZero(const Token &token)
{
    return token.isNumber && compareNumbers(token.text, u"0") == 0;
}

// How the rest of a longer version compares with nothing: newer from a non-zero number, older
// from a word, the same when only zeros follow.
int compareRest(const QList<Token> &rest, qsizetype from)
{
    // Zeros are passed over until something decides: after "1", the rest of "1.0.1" gives 1, of
    // "1.0b" gives -1 and of "1.0.0" gives 0.
    for (qsizetype i = from; i < rest.size(); ++i) {
        if (isZero(rest[i]))
            continue;
        return rest[i].isNumber ? 1 : -1;
    }
    return 0;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

std::variant<QList<ReleaseFeed::Release>, ReleaseFeed::ParseError> ReleaseFeed::parse(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    QList<Release> releases;
    if (!xml.readNextStartElement())
        return errorAt(xml, xml.errorString());
    if (!isRssElement(xml, u"rss"))
        return errorAt(xml, u"The feed is not an RSS document."_s);
    bool sawChannel = false;
    while (xml.readNextStartElement()) {
        if (!isRssElement(xml, u"channel")) {
            // Skipping the whole subtree keeps the loop at the root's direct children.
            xml.skipCurrentElement();
            continue;
        }
        sawChannel = true;
        while (xml.readNextStartElement()) {
            if (!isRssElement(xml, u"item")) {
                xml.skipCurrentElement();
                continue;
            }
            Release release = readItem(xml);
            // An item without a version cannot be compared, so it is left out without failing the
            // feed. Items of several channels end up in one list.
            if (!release.version.isEmpty())
                releases.append(std::move(release));
        }
    }
    // Anything after the root element, or a root that never closes, is an error as well.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    // The loops above also stop on malformed XML, so this check is what discards the releases
    // gathered before the error.
    if (xml.hasError())
        return errorAt(xml, xml.errorString());
    if (!sawChannel)
        return ParseError{u"The feed has no channel."_s};
    return releases;
}

// Returns -1, 0 or 1 for older, same or newer. Tokens are compared pairwise, and the first
// difference decides.
int ReleaseFeed::compareVersions(QStringView a, QStringView b)
{
    const QList<Token> left = tokens(a);
    const QList<Token> right = tokens(b);
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const Token &l = left[i];
        const Token &r = right[i];
        // A number beats a word in the same place, so "1.0.1" is newer than "1.0.beta".
        if (l.isNumber != r.isNumber)
            return l.isNumber ? 1 : -1;
        const int order = l.isNumber ? compareNumbers(l.text, r.text) : l.text.compare(r.text, Qt::CaseInsensitive);
        if (order != 0)
            return sign(order);
    }
    if (left.size() > common)
        return compareRest(left, common);
    if (right.size() > common)
        return -compareRest(right, common);
    return 0;
}

std::optional<ReleaseFeed::Release> ReleaseFeed::newest(const QList<Release> &releases, const QString &current,
                                                        const std::optional<QString> &skipped)
{
    std::optional<Release> best;
    for (const Release &release : releases) {
        if (compareVersions(release.version, current) <= 0)
            continue;
        // Skipping a version also hides everything older than it: with 1.0 current and 1.2
        // skipped, 1.1 and 1.2 are passed over and 1.3 is offered.
        if (skipped && compareVersions(release.version, *skipped) <= 0)
            continue;
        // Strictly newer, so the first of several equal versions is kept.
        if (!best || compareVersions(release.version, best->version) > 0)
            best = release;
    }
    return best;
}
