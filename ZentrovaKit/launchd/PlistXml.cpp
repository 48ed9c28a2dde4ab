// The XML property-list reader. libplist also reads XML, but it gives no diagnostic and accepts
// what the platform refuses (an <integer> of letters reads as 0, a duplicate key silently wins),
// so a job that launchd would reject could look fine here. QXmlStreamReader says where and what.
#include "launchd/PlistXml.h"
#include "text/Text.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

// At most 40 characters of the text, its control characters shown as their codes.
QString quoted(const QString &text)
{
    const QString shown = Text::graphemePrefix(text, 40);
    return QChar(0x201C) + Text::visibleControls(shown) + (shown.size() < text.size() ? QStringLiteral("…") : QString())
        + QChar(0x201D);
}

bool isXmlBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

QString trimXmlBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isXmlBlank(text[start]))
        ++start;
    while (end > start && isXmlBlank(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

// An <integer>: optional sign, then decimal digits or "0x" and hex digits. Values above the
// signed range up to 2^64 - 1 keep their two's-complement bits, as binary plists do.
std::optional<qint64> integerFrom(const QString &text, bool *outOfRange)
{
    *outOfRange = false;
    QStringView rest(text);
    bool negative = false;
    if (rest.startsWith(u'-') || rest.startsWith(u'+')) {
        negative = rest.front() == u'-';
        rest = rest.sliced(1);
    }
    int base = 10;
    if (rest.startsWith(u"0x") || rest.startsWith(u"0X")) {
        base = 16;
        rest = rest.sliced(2);
    }
    if (rest.isEmpty())
        return std::nullopt;
    quint64 magnitude = 0;
    for (const QChar c : rest) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        if (magnitude > (std::numeric_limits<quint64>::max() - quint64(digit)) / quint64(base)) {
            *outOfRange = true;
            return std::nullopt;
        }
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    if (negative) {
        if (magnitude > quint64(1) << 63) {
            *outOfRange = true;
            return std::nullopt;
        }
        return qint64(0 - magnitude);
    }
    return qint64(magnitude);
}

// A <real>, already trimmed: a decimal number, or infinity or nan in any case.
std::optional<double> realFrom(const QString &text)
{
    const QString lowered = text.toLower();
    if (lowered == u"+infinity" || lowered == u"infinity" || lowered == u"inf" || lowered == u"+inf")
        return std::numeric_limits<double>::infinity();
    if (lowered == u"-infinity" || lowered == u"-inf")
        return -std::numeric_limits<double>::infinity();
    if (lowered == u"nan")
        return std::numeric_limits<double>::quiet_NaN();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && !text.isEmpty())
        return value;
    return std::nullopt;
}

// A <date>, already trimmed: "2024-06-01T08:30:00Z", in UTC.
std::optional<QDateTime> dateFrom(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})Z$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

// A <data>'s text: base64, blanks anywhere.
std::optional<QByteArray> dataFrom(const QString &text)
{
    QByteArray encoded;
    encoded.reserve(text.size());
    for (const QChar c : text) {
        if (!isXmlBlank(c))
            encoded.append(c.unicode() < 128 ? char(c.unicode()) : '!');
    }
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

class XmlReader
{
public:
    explicit XmlReader(const QByteArray &bytes)
        : m_xml(bytes)
    {
    }

    std::variant<PlistValue, PlistError> read()
    {
        if (!nextElement())
            return error(m_xml.hasError() ? QString() : QStringLiteral("No property list found."));
        std::optional<PlistValue> root;
        if (m_xml.name() == u"plist") {
            if (!nextElementInside())
                return error(m_xml.hasError() ? QString() : QStringLiteral("The <plist> element is empty."));
            root = readValue(1);
            if (!root)
                return error();
            if (nextElementInside())
                return error(QStringLiteral("The <plist> element holds more than one value."));
            if (m_xml.hasError())
                return error();
        } else {
            root = readValue(1);
            if (!root)
                return error();
        }
        // Let the reader see the rest, so that text or a second root after the value is an error.
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            return error();
        return std::move(*root);
    }

private:
    PlistError error(const QString &message = {})
    {
        if (!message.isEmpty() && !m_xml.hasError())
            m_xml.raiseError(message);
        return PlistError{QStringLiteral("line %1, column %2: %3")
                              .arg(m_xml.lineNumber())
                              .arg(m_xml.columnNumber() + 1) // the reader counts columns from 0
                              .arg(m_xml.errorString())};
    }

    // Advances to the first start element of the document, past the prolog.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::DTD:
                // Only the five predefined entities and character references: declared entities
                // could expand a small file into a huge text.
                if (!m_xml.entityDeclarations().isEmpty() || !m_xml.notationDeclarations().isEmpty()) {
                    m_xml.raiseError(QStringLiteral("Entity declarations are not allowed."));
                    return false;
                }
                break;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace()) {
                    m_xml.raiseError(QStringLiteral("Unexpected text."));
                    return false;
                }
                break;
            default:
                break;
            }
        }
        return false;
    }

    // Inside a container: true at the next child element, false at the container's end tag or
    // on an error (text that is not blank is one).
    bool nextElementInside()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace()) {
                    m_xml.raiseError(QStringLiteral("Unexpected text %1.").arg(quoted(trimXmlBlanks(m_xml.text().toString()))));
                    return false;
                }
                break;
            case QXmlStreamReader::EntityReference:
                m_xml.raiseError(QStringLiteral("Unknown entity “&%1;”.").arg(m_xml.name().toString()));
                return false;
            default:
                break;
            }
        }
        return false;
    }

    // The text of a text element, through its end tag. An entity the document does not define is
    // an error: under a DOCTYPE the stream reader reports it and reads on, and dropping it
    // silently would turn "/bin/&evil;sh" into "/bin/sh".
    std::optional<QString> elementText()
    {
        QString text;
        for (bool done = false; !done;) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
                text += m_xml.text();
                break;
            case QXmlStreamReader::EntityReference:
                m_xml.raiseError(QStringLiteral("Unknown entity “&%1;”.").arg(m_xml.name().toString()));
                return std::nullopt;
            case QXmlStreamReader::EndElement:
                done = true;
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            default:
                if (!m_xml.hasError())
                    m_xml.raiseError(QStringLiteral("Expected character data."));
                return std::nullopt;
            }
        }
        // A declared encoding such as UTF-7 can smuggle in a lone surrogate, which no plist can
        // hold: written out again it would come back as other text.
        if (!QStringView(text).isValidUtf16()) {
            m_xml.raiseError(QStringLiteral("The text isn't valid Unicode."));
            return std::nullopt;
        }
        return text;
    }

    // Called at a start element; leaves the reader at its end element.
    std::optional<PlistValue> readValue(int depth)
    {
        if (depth > Plist::maximumDepth) {
            m_xml.raiseError(QStringLiteral("The property list is nested too deeply."));
            return std::nullopt;
        }
        const QString name = m_xml.name().toString();
        if (name == u"dict")
            return readDictionary(depth);
        if (name == u"array")
            return readArray(depth);
        if (name == u"string") {
            if (auto text = elementText())
                return PlistValue(std::move(*text));
            return std::nullopt;
        }
        if (name == u"true" || name == u"false") {
            const auto text = elementText();
            if (!text)
                return std::nullopt;
            if (!trimXmlBlanks(*text).isEmpty()) {
                m_xml.raiseError(QStringLiteral("<%1> must be empty.").arg(name));
                return std::nullopt;
            }
            return PlistValue::boolean(name == u"true");
        }
        if (name == u"integer")
            return readInteger();
        if (name == u"real")
            return readReal();
        if (name == u"date")
            return readDate();
        if (name == u"data")
            return readData();
        if (name == u"key")
            m_xml.raiseError(QStringLiteral("A <key> outside a <dict>."));
        else
            m_xml.raiseError(QStringLiteral("Unknown element <%1>.").arg(name));
        return std::nullopt;
    }

    std::optional<PlistValue> readDictionary(int depth)
    {
        PlistDictionary dictionary;
        while (nextElementInside()) {
            if (m_xml.name() != u"key") {
                m_xml.raiseError(QStringLiteral("A value without a <key> in a <dict>."));
                return std::nullopt;
            }
            const auto key = elementText();
            if (!key)
                return std::nullopt;
            if (dictionary.contains(*key)) {
                m_xml.raiseError(QStringLiteral("Duplicate key %1.").arg(quoted(*key)));
                return std::nullopt;
            }
            if (!nextElementInside() || m_xml.name() == u"key") {
                if (!m_xml.hasError())
                    m_xml.raiseError(QStringLiteral("The key %1 has no value.").arg(quoted(*key)));
                return std::nullopt;
            }
            auto value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            dictionary.insert(*key, std::move(*value));
        }
        if (m_xml.hasError())
            return std::nullopt;
        return PlistValue(std::move(dictionary));
    }

    std::optional<PlistValue> readArray(int depth)
    {
        PlistArray array;
        while (nextElementInside()) {
            auto value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            array.append(std::move(*value));
        }
        if (m_xml.hasError())
            return std::nullopt;
        return PlistValue(std::move(array));
    }

    std::optional<PlistValue> readInteger()
    {
        const auto raw = elementText();
        if (!raw)
            return std::nullopt;
        const QString text = trimXmlBlanks(*raw);
        if (text.isEmpty()) {
            m_xml.raiseError(QStringLiteral("An empty <integer>."));
            return std::nullopt;
        }
        bool outOfRange = false;
        if (const auto value = integerFrom(text, &outOfRange))
            return PlistValue::integer(*value);
        m_xml.raiseError(outOfRange ? QStringLiteral("The integer %1 is out of range.").arg(quoted(text))
                                    : QStringLiteral("%1 is not an integer.").arg(quoted(text)));
        return std::nullopt;
    }

    std::optional<PlistValue> readReal()
    {
        const auto raw = elementText();
        if (!raw)
            return std::nullopt;
        const QString text = trimXmlBlanks(*raw);
        if (const auto value = realFrom(text))
            return PlistValue::real(*value);
        m_xml.raiseError(QStringLiteral("%1 is not a real number.").arg(quoted(text)));
        return std::nullopt;
    }

    std::optional<PlistValue> readDate()
    {
        const auto raw = elementText();
        if (!raw)
            return std::nullopt;
        const QString text = trimXmlBlanks(*raw);
        if (auto value = dateFrom(text))
            return PlistValue::date(std::move(*value));
        m_xml.raiseError(QStringLiteral("%1 is not a date.").arg(quoted(text)));
        return std::nullopt;
    }

    std::optional<PlistValue> readData()
    {
        const auto raw = elementText();
        if (!raw)
            return std::nullopt;
        if (auto decoded = dataFrom(*raw))
            return PlistValue::data(std::move(*decoded));
        m_xml.raiseError(QStringLiteral("The <data> is not valid base64."));
        return std::nullopt;
    }

    QXmlStreamReader m_xml;
};

// Reads the common shape of a plist straight from its bytes (see PlistXml::readQuickly). Every
// check below gives up rather than decide: anything unusual or wrong goes to the full reader, so
// the two can never disagree on what is valid or on what an error says.
class QuickReader
{
public:
    explicit QuickReader(const QByteArray &bytes, const Plist::KeyFilter *wanted = nullptr)
        : m_at(bytes.constData())
        , m_end(bytes.constData() + bytes.size())
        , m_wanted(wanted)
    {
    }

    std::optional<PlistValue> read()
    {
        // Control characters are errors, carriage returns are normalized and "]]>" may not
        // appear in text: all the full reader's business.
        const QByteArrayView all(m_at, m_end - m_at);
        for (const char c : all) {
            if (uchar(c) < 0x20 && c != '\t' && c != '\n')
                return std::nullopt;
        }
        if (all.contains("]]>"))
            return std::nullopt;

        // The declaration can only open the document; the DOCTYPE only follows it.
        skipAnyOf(declarations);
        skipBlanks();
        if (skipAnyOf(doctypes))
            skipBlanks();

        QByteArrayView name;
        Tag kind = Tag::Close;
        if (!readTag(name, kind) || kind == Tag::Close)
            return std::nullopt;
        std::optional<PlistValue> root;
        if (name == "plist") {
            if (kind == Tag::Empty || !nextTag(name, kind) || kind == Tag::Close)
                return std::nullopt;
            root = readValue(name, kind, 1);
            if (!root || !nextTag(name, kind) || kind != Tag::Close || name != "plist")
                return std::nullopt;
        } else {
            root = readValue(name, kind, 1);
        }
        skipBlanks();
        if (m_at != m_end)
            return std::nullopt;
        return root;
    }

private:
    enum class Tag { Open, Empty, Close };

    static constexpr QByteArrayView declarations[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
        "<?xml version=\"1.0\"?>",
    };
    static constexpr QByteArrayView doctypes[] = {
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
        "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
    };

    bool startsWith(QByteArrayView text) const { return QByteArrayView(m_at, m_end - m_at).startsWith(text); }

    template<size_t count>
    bool skipAnyOf(const QByteArrayView (&texts)[count])
    {
        for (const QByteArrayView text : texts) {
            if (startsWith(text)) {
                m_at += text.size();
                return true;
            }
        }
        return false;
    }

    void skipBlanks()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n'))
            ++m_at;
    }

    // At "<": a start, empty-element or end tag whose name is ASCII letters. Only <plist> may
    // carry an attribute, the standard version="1.0".
    bool readTag(QByteArrayView &name, Tag &kind)
    {
        if (m_at == m_end || *m_at != '<')
            return false;
        ++m_at;
        kind = Tag::Open;
        if (m_at != m_end && *m_at == '/') {
            kind = Tag::Close;
            ++m_at;
        }
        const char *start = m_at;
        while (m_at != m_end && ((*m_at >= 'a' && *m_at <= 'z') || (*m_at >= 'A' && *m_at <= 'Z')))
            ++m_at;
        name = QByteArrayView(start, m_at - start);
        if (name.isEmpty())
            return false;
        constexpr QByteArrayView version = " version=\"1.0\"";
        if (kind == Tag::Open && name == "plist" && startsWith(version))
            m_at += version.size();
        skipBlanks();
        if (kind == Tag::Open && startsWith("/>")) {
            kind = Tag::Empty;
            m_at += 2;
            return true;
        }
        if (m_at == m_end || *m_at != '>')
            return false;
        ++m_at;
        return true;
    }

    // Inside a container: blanks, then the next tag.
    bool nextTag(QByteArrayView &name, Tag &kind)
    {
        skipBlanks();
        return readTag(name, kind);
    }

    // Called after the start tag of a text element: its bytes as they stand, through its end tag.
    std::optional<QByteArrayView> readRawText(QByteArrayView name, Tag kind)
    {
        if (kind == Tag::Empty)
            return QByteArrayView();
        const char *start = m_at;
        while (m_at != m_end && *m_at != '<')
            ++m_at;
        const QByteArrayView raw(start, m_at - start);
        QByteArrayView endName;
        if (!readTag(endName, kind) || kind != Tag::Close || endName != name)
            return std::nullopt;
        return raw;
    }

    // Called after the start tag of a text element: its text, through its end tag.
    std::optional<QString> readText(QByteArrayView name, Tag kind)
    {
        const std::optional<QByteArrayView> raw = readRawText(name, kind);
        if (!raw)
            return std::nullopt;
        return decoded(*raw);
    }

    // Text that decoded() reads as it stands: ASCII below DEL without a reference. The document
    // holds no control character but tab and line feed, which read() checked first.
    static bool isPlainText(QByteArrayView raw)
    {
        for (const char c : raw) {
            if (uchar(c) >= 0x7F || c == '&')
                return false;
        }
        return true;
    }

    // Characters the full reader refuses, or that this reader leaves to it: C1 controls and
    // the two noncharacters XML excludes.
    static bool isPlainCharacter(char32_t c)
    {
        return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r' || (c > 0x9F && c < 0xD800)
            || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    }

    static std::optional<QString> decoded(QByteArrayView raw)
    {
        bool ascii = true;
        for (const char c : raw)
            ascii = ascii && uchar(c) < 0x7F;
        std::optional<QString> text;
        if (ascii) {
            text = QString::fromLatin1(raw);
        } else {
            // A byte-order mark inside the document is a character (U+FEFF) like any other.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            text = decoder.decode(raw);
            if (decoder.hasError())
                return std::nullopt;
            for (const char32_t c : QStringView(*text).toUcs4()) {
                if (!isPlainCharacter(c))
                    return std::nullopt;
            }
        }
        if (!text->contains(u'&'))
            return text;
        return withEntitiesReplaced(*text);
    }

    // The five predefined entities and character references; any other reference is left to
    // the full reader.
    static std::optional<QString> withEntitiesReplaced(QStringView text)
    {
        QString result;
        result.reserve(text.size());
        while (!text.isEmpty()) {
            const qsizetype ampersand = text.indexOf(u'&');
            if (ampersand < 0) {
                result += text;
                break;
            }
            result += text.first(ampersand);
            text = text.sliced(ampersand + 1);
            const qsizetype semicolon = text.indexOf(u';');
            if (semicolon < 0)
                return std::nullopt;
            const QStringView reference = text.first(semicolon);
            text = text.sliced(semicolon + 1);
            if (reference == u"lt")
                result += u'<';
            else if (reference == u"gt")
                result += u'>';
            else if (reference == u"amp")
                result += u'&';
            else if (reference == u"quot")
                result += u'"';
            else if (reference == u"apos")
                result += u'\'';
            else if (const auto code = characterReference(reference))
                result += QStringView(QChar::fromUcs4(*code));
            else
                return std::nullopt;
        }
        return result;
    }

    // "#65" or "#x41" (at most six hex or seven decimal digits) naming an allowed character.
    static std::optional<char32_t> characterReference(QStringView reference)
    {
        if (!reference.startsWith(u'#'))
            return std::nullopt;
        reference = reference.sliced(1);
        int base = 10;
        qsizetype longest = 7;
        if (reference.startsWith(u'x')) {
            base = 16;
            longest = 6;
            reference = reference.sliced(1);
        }
        if (reference.isEmpty() || reference.size() > longest)
            return std::nullopt;
        char32_t code = 0;
        for (const QChar c : reference) {
            const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - u'0'
                : base == 16 && c >= u'a' && c <= u'f'         ? c.unicode() - u'a' + 10
                : base == 16 && c >= u'A' && c <= u'F'         ? c.unicode() - u'A' + 10
                                                               : -1;
            if (digit < 0)
                return std::nullopt;
            code = code * char32_t(base) + char32_t(digit);
        }
        if (!isPlainCharacter(code))
            return std::nullopt;
        return code;
    }

    // Called after a value's start tag; reads through its end tag.
    std::optional<PlistValue> readValue(QByteArrayView name, Tag kind, int depth)
    {
        if (depth > Plist::maximumDepth)
            return std::nullopt;
        if (name == "dict")
            return readDictionary(kind, depth);
        if (name == "array")
            return readArray(kind, depth);
        const bool isTrue = name == "true";
        if (!isTrue && name != "false" && name != "string" && name != "integer" && name != "real" && name != "date"
            && name != "data")
            return std::nullopt;
        const std::optional<QString> text = readText(name, kind);
        if (!text)
            return std::nullopt;
        if (name == "string")
            return PlistValue(*text);
        if (name == "data") {
            if (auto bytes = dataFrom(*text))
                return PlistValue::data(std::move(*bytes));
            return std::nullopt;
        }
        const QString trimmed = trimXmlBlanks(*text);
        if (isTrue || name == "false") {
            if (!trimmed.isEmpty())
                return std::nullopt;
            return PlistValue::boolean(isTrue);
        }
        if (name == "integer") {
            bool outOfRange = false;
            if (const auto value = integerFrom(trimmed, &outOfRange))
                return PlistValue::integer(*value);
            return std::nullopt;
        }
        if (name == "real") {
            if (const auto value = realFrom(trimmed))
                return PlistValue::real(*value);
            return std::nullopt;
        }
        if (auto value = dateFrom(trimmed))
            return PlistValue::date(std::move(*value));
        return std::nullopt;
    }

    std::optional<PlistValue> readDictionary(Tag kind, int depth)
    {
        PlistDictionary dictionary;
        if (kind == Tag::Empty)
            return PlistValue(std::move(dictionary));
        QByteArrayView name;
        while (nextTag(name, kind)) {
            if (kind == Tag::Close)
                return name == "dict" ? std::optional(PlistValue(std::move(dictionary))) : std::nullopt;
            if (name != "key")
                return std::nullopt;
            std::optional<QString> key = readText(name, kind);
            if (!key || dictionary.contains(*key) || !nextTag(name, kind) || kind == Tag::Close || name == "key")
                return std::nullopt;
            // The top dictionary's values that the caller does not read are checked, not built.
            if (depth == 1 && m_wanted && !(*m_wanted)(*key)) {
                if (!skipValue(name, kind, depth + 1))
                    return std::nullopt;
                dictionary.insert(*key, PlistValue(PlistDictionary()));
                continue;
            }
            auto value = readValue(name, kind, depth + 1);
            if (!value)
                return std::nullopt;
            dictionary.insert(*key, std::move(*value));
        }
        return std::nullopt;
    }

    // Called after a value's start tag: whether readValue() would read it, checked through its
    // end tag without building what a skipped value does not need.
    bool skipValue(QByteArrayView name, Tag kind, int depth)
    {
        if (depth > Plist::maximumDepth)
            return false;
        if (name == "dict")
            return skipDictionary(kind, depth);
        if (name == "array")
            return skipArray(kind, depth);
        if (name == "string") {
            const std::optional<QByteArrayView> raw = readRawText(name, kind);
            return raw && (isPlainText(*raw) || decoded(*raw));
        }
        return readValue(name, kind, depth).has_value();
    }

    bool skipDictionary(Tag kind, int depth)
    {
        if (kind == Tag::Empty)
            return true;
        // Plain keys are the same text exactly when they are the same bytes; any other key is
        // compared by its text, with the plain ones too.
        std::vector<QByteArrayView> plainKeys;
        QStringList otherKeys;
        QByteArrayView name;
        while (nextTag(name, kind)) {
            if (kind == Tag::Close)
                return name == "dict" && hasDistinctKeys(std::move(plainKeys), otherKeys);
            if (name != "key")
                return false;
            const std::optional<QByteArrayView> raw = readRawText(name, kind);
            if (!raw)
                return false;
            if (isPlainText(*raw)) {
                plainKeys.push_back(*raw);
            } else if (const std::optional<QString> key = decoded(*raw)) {
                otherKeys.append(*key);
            } else {
                return false;
            }
            if (!nextTag(name, kind) || kind == Tag::Close || name == "key" || !skipValue(name, kind, depth + 1))
                return false;
        }
        return false;
    }

    static bool hasDistinctKeys(std::vector<QByteArrayView> plainKeys, QStringList otherKeys)
    {
        if (otherKeys.isEmpty()) {
            std::sort(plainKeys.begin(), plainKeys.end());
            return std::adjacent_find(plainKeys.begin(), plainKeys.end()) == plainKeys.end();
        }
        for (const QByteArrayView key : plainKeys)
            otherKeys.append(QString::fromLatin1(key));
        std::sort(otherKeys.begin(), otherKeys.end());
        return std::adjacent_find(otherKeys.begin(), otherKeys.end()) == otherKeys.end();
    }

    bool skipArray(Tag kind, int depth)
    {
        if (kind == Tag::Empty)
            return true;
        QByteArrayView name;
        while (nextTag(name, kind)) {
            if (kind == Tag::Close)
                return name == "array";
            if (!skipValue(name, kind, depth + 1))
                return false;
        }
        return false;
    }

    std::optional<PlistValue> readArray(Tag kind, int depth)
    {
        PlistArray array;
        if (kind == Tag::Empty)
            return PlistValue(std::move(array));
        QByteArrayView name;
        while (nextTag(name, kind)) {
            if (kind == Tag::Close)
                return name == "array" ? std::optional(PlistValue(std::move(array))) : std::nullopt;
            auto value = readValue(name, kind, depth + 1);
            if (!value)
                return std::nullopt;
            array.append(std::move(*value));
        }
        return std::nullopt;
    }

    const char *m_at;
    const char *m_end;
    const Plist::KeyFilter *m_wanted;
};

} // namespace

std::optional<PlistValue> PlistXml::readQuickly(const QByteArray &bytes, const Plist::KeyFilter *wanted)
{
    return QuickReader(bytes, wanted).read();
}

std::variant<PlistValue, PlistError> PlistXml::readFully(const QByteArray &bytes)
{
    return XmlReader(bytes).read();
}

std::variant<PlistValue, PlistError> Plist::readXml(const QByteArray &bytes)
{
    // QXmlStreamReader spends most of a plist's reading time on its own buffers; the quick
    // reader takes the common files in a fraction of that.
    if (auto value = PlistXml::readQuickly(bytes))
        return std::move(*value);
    return PlistXml::readFully(bytes);
}
