/*
 * Picks a reader for property-list bytes by how they begin, and writes a value tree back as XML.
 * `formatOf` makes the choice for both `read` and `readKeeping`; the second tries a quick,
 * filtered reader before the full one. Writing is one recursive pass in which the helpers append
 * to a single byte array, and `toXml` puts the document's header before it and the end tag after.
 */
#include "launchd/Plist.h"

#include "launchd/PlistBinary.h"
#include "launchd/PlistXml.h"

#include <QLocale>
#include <QTimeZone>
#include <cmath>

namespace {

enum class Format { Binary, Xml, OpenStep, Empty };

Format formatOf(const QByteArray &bytes)
{
    // Tested without the version digits, so a bplist of another version reaches the binary reader
    // and gets its version error instead of being taken for old text.
    if (bytes.startsWith("bplist"))
        return Format::Binary;
    // Only `start` moves past the mark and blanks; the chosen reader is still given the bytes
    // whole.
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\n' || bytes[start] == '\r'))
        ++start;
    // Must come before `bytes[start]` is looked at, since a file of blanks leaves no byte there.
    if (start == bytes.size())
        return Format::Empty;
    // A UTF-16 byte-order mark can only start an XML document here; the XML reader decodes it.
    if (bytes[start] == '<' || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return Format::Xml;
    return Format::OpenStep;
}

} // namespace

std::variant<PlistValue, PlistError> Plist::read(const QByteArray &bytes)
{
    switch (formatOf(bytes)) {
    case Format::Binary:
        return readBinary(bytes);
    case Format::Xml:
        return readXml(bytes);
    case Format::OpenStep:
        return readOpenStep(bytes);
    case Format::Empty:
        break;
    }
    return PlistError{QStringLiteral("The file is empty.")};
}

std::variant<PlistValue, PlistError> Plist::readKeeping(const QByteArray &bytes, const KeyFilter &wanted)
{
    // Every part is checked either way; only the values the caller keeps are built. Whatever the
    // quick readers leave, the full readers read whole, as read() does.
    switch (formatOf(bytes)) {
    case Format::Binary:
        // No value here can mean damaged input or an object the quick reader leaves alone; the
        // full reader then settles which. It takes no filter, so refused keys come back with their
        // real values.
        if (auto value = PlistBinary::readQuickly(bytes, &wanted))
            return std::move(*value);
        return PlistBinary::readFully(bytes);
    case Format::Xml:
        if (auto value = PlistXml::readQuickly(bytes, &wanted))
            return std::move(*value);
        return PlistXml::readFully(bytes);
    case Format::OpenStep:
    case Format::Empty:
        break;
    }
    return read(bytes);
}

namespace {

void escapeInto(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size());
    // Going byte by byte works in UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above, so none can equal the ASCII characters escaped here.
    for (const char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A raw carriage return would read back as a line feed.
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

QByteArray realText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "+infinity" : "-infinity";
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void writeValue(QByteArray &out, const PlistValue &value, int indent)
{
    const QByteArray tabs(indent, '\t');
    out += tabs;
    switch (value.type()) {
    case PlistValue::Type::Dictionary: {
        const PlistDictionary &dictionary = *value.asDictionary();
        if (dictionary.isEmpty()) {
            out += "<dict/>\n";
            break;
        }
        out += "<dict>\n";
        for (const auto &[key, item] : dictionary.entries()) {
            // Key and value are siblings, both one level deeper than the dictionary: at indent 0
            // each starts after one tab and the closing tag after none.
            out += tabs + "\t<key>";
            escapeInto(out, key);
            out += "</key>\n";
            writeValue(out, item, indent + 1);
        }
        out += tabs + "</dict>\n";
        break;
    }
    case PlistValue::Type::Array: {
        const PlistArray &array = *value.asArray();
        if (array.isEmpty()) {
            out += "<array/>\n";
            break;
        }
        out += "<array>\n";
        for (const PlistValue &item : array)
            writeValue(out, item, indent + 1);
        out += tabs + "</array>\n";
        break;
    }
    case PlistValue::Type::String:
        out += "<string>";
        escapeInto(out, *value.asString());
        out += "</string>\n";
        break;
    case PlistValue::Type::Integer:
        out += "<integer>" + QByteArray::number(*value.asInteger()) + "</integer>\n";
        break;
    case PlistValue::Type::Real:
        out += "<real>" + realText(*value.asReal()) + "</real>\n";
        break;
    case PlistValue::Type::Boolean:
        out += *value.asBoolean() ? "<true/>\n" : "<false/>\n";
        break;
    case PlistValue::Type::Date:
        // Converted before formatting because the Z is literal text: 14:30 at UTC+2 must become
        // 12:30:00Z. Fractions of a second are dropped.
        out += "<date>" + value.asDate()->toTimeZone(QTimeZone::utc()).toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'").toLatin1()
            + "</date>\n";
        break;
    case PlistValue::Type::Data: {
        out += "<data>\n";
        const QByteArray encoded = value.asData()->toBase64();
        constexpr qsizetype lineLength = 68;
        // The last line may be shorter: 60 bytes encode to 80 characters, written as 68 and 12.
        // Empty data writes no line between the tags.
        for (qsizetype at = 0; at < encoded.size(); at += lineLength)
            out += tabs + encoded.mid(at, lineLength) + '\n';
        out += tabs + "</data>\n";
        break;
    }
    }
}

} // namespace

QByteArray Plist::toXml(const PlistValue &value)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n";
    writeValue(out, value, 0);
    out += "</plist>\n";
    return out;
}
