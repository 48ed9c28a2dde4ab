// The XML property-list reader. libplist also reads XML, but it gives no diagnostic and accepts
// what the platform refuses (an <integer> of letters reads as 0, a duplicate key silently wins),
// so a job that launchd would reject could look fine here. QXmlStreamReader says where and what.
#include "launchd/Plist.h"
#include "text/Text.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <limits>

namespace {

QString quoted(const QString &text)
{
    const QString shown = Text::graphemePrefix(text, 40);
    return QChar(0x201C) + shown + (shown.size() < text.size() ? QStringLiteral("…") : QString()) + QChar(0x201D);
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

    std::optional<QString> elementText()
    {
        QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            return std::nullopt;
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
        const QString lowered = text.toLower();
        if (lowered == u"+infinity" || lowered == u"infinity" || lowered == u"inf" || lowered == u"+inf")
            return PlistValue::real(std::numeric_limits<double>::infinity());
        if (lowered == u"-infinity" || lowered == u"-inf")
            return PlistValue::real(-std::numeric_limits<double>::infinity());
        if (lowered == u"nan")
            return PlistValue::real(std::numeric_limits<double>::quiet_NaN());
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok && !text.isEmpty())
            return PlistValue::real(value);
        m_xml.raiseError(QStringLiteral("%1 is not a real number.").arg(quoted(text)));
        return std::nullopt;
    }

    std::optional<PlistValue> readDate()
    {
        const auto raw = elementText();
        if (!raw)
            return std::nullopt;
        const QString text = trimXmlBlanks(*raw);
        static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})Z$"));
        const QRegularExpressionMatch match = form.match(text);
        if (match.hasMatch()) {
            const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
            const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
            if (date.isValid() && time.isValid())
                return PlistValue::date(QDateTime(date, time, QTimeZone::utc()));
        }
        m_xml.raiseError(QStringLiteral("%1 is not a date.").arg(quoted(text)));
        return std::nullopt;
    }

    std::optional<PlistValue> readData()
    {
        const auto raw = elementText();
        if (!raw)
            return std::nullopt;
        QByteArray encoded;
        encoded.reserve(raw->size());
        for (const QChar c : *raw) {
            if (!isXmlBlank(c))
                encoded.append(c.unicode() < 128 ? char(c.unicode()) : '!');
        }
        auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return PlistValue::data(std::move(*decoded));
        m_xml.raiseError(QStringLiteral("The <data> is not valid base64."));
        return std::nullopt;
    }

    QXmlStreamReader m_xml;
};

} // namespace

std::variant<PlistValue, PlistError> Plist::readXml(const QByteArray &bytes)
{
    return XmlReader(bytes).read();
}
