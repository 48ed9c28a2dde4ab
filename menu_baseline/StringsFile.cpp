/*
 * Turns a strings table into a hash and fills placeholders in its texts. Parsing decodes the bytes
 * to a string, then a forward-only reader takes key, equals sign, value and semicolon in turn, and
 * the first piece that does not fit ends the loop with the entries gathered so far.
 */
#include "StringsFile.h"

#include <QStringDecoder>

namespace {

// Holds one position that only moves forward. A failed read does not put it back, so the caller
// has to stop and not try another reading of the same text.
class Reader {
public:
    explicit Reader(const QString &text) : m_text(text) {}

    bool atEnd() { skipBlanksAndComments(); return m_pos >= m_text.size(); }

    // A quoted string, or nothing when the text at the position is not one.
    std::optional<QString> quoted()
    {
        skipBlanksAndComments();
        if (m_pos >= m_text.size() || m_text[m_pos] != u'"')
            return std::nullopt;
        ++m_pos;
        QString value;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == u'"')
                return value;
            if (c != u'\\') {
                value += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return std::nullopt;
            const QChar escaped = m_text[m_pos++];
            switch (escaped.unicode()) {
            case 'n': value += u'\n'; break;
            case 't': value += u'\t'; break;
            case 'r': value += u'\r'; break;
            case 'U':
            case 'u': {
                bool ok = false;
                // Four hex digits give one UTF-16 unit: \U00E9 becomes 0xE9, "é". A character
                // beyond that range takes two escapes, one for each surrogate. The length check
                // refuses an escape cut short by the end of the text, such as \UE9.
                const uint code = m_text.mid(m_pos, 4).toUInt(&ok, 16);
                if (!ok || m_pos + 4 > m_text.size())
                    return std::nullopt;
                m_pos += 4;
                value += QChar(char16_t(code));
                break;
            }
            // Covers \" and \\, and any unknown escape, which loses its backslash and keeps its
            // character.
            default: value += escaped; break;
            }
        }
        return std::nullopt;
    }

    bool expect(QChar c)
    {
        skipBlanksAndComments();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

private:
    void skipBlanksAndComments()
    {
        while (m_pos < m_text.size()) {
            if (m_text[m_pos].isSpace()) {
                ++m_pos;
            } else if (m_text.mid(m_pos, 2) == u"//") {
                const qsizetype end = m_text.indexOf(u'\n', m_pos);
                m_pos = end < 0 ? m_text.size() : end + 1;
            } else if (m_text.mid(m_pos, 2) == u"/*") {
                const qsizetype end = m_text.indexOf(u"*/", m_pos + 2);
                m_pos = end < 0 ? m_text.size() : end + 2;
            } else {
                return;
            }
        }
    }

    QString m_text;
    qsizetype m_pos = 0;
};

QString decode(const QByteArray &data)
{
    // Either byte-order mark selects UTF-16; the decoder reads the byte order from it and leaves
    // it out of the text.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16);
        return utf16(data);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    return utf8(data);
}

} // namespace

QHash<QString, QString> StringsFile::parse(const QByteArray &data)
{
    QHash<QString, QString> table;
    Reader reader(decode(data));
    while (!reader.atEnd()) {
        const std::optional<QString> key = reader.quoted();
        if (!key || !reader.expect(u'='))
            break;
        const std::optional<QString> value = reader.quoted();
        if (!value || !reader.expect(u';'))
            break;
        // Reached only after the semicolon, so a half-read entry is never stored. A repeated key
        // keeps its last value.
        table.insert(*key, *value);
    }
    return table;
}

QString StringsFile::fill(const QString &format, const QStringList &arguments)
{
    QString result;
    result.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size()) {
            // Tested before "%@", so "%%@" gives a literal "%@" and uses up no argument.
            if (format[i + 1] == u'%') {
                result += u'%';
                ++i;
                continue;
            }
            if (format[i + 1] == u'@' && next < arguments.size()) {
                // Arguments go straight to the result and are not scanned again. Any left over are
                // ignored.
                result += arguments[next++];
                ++i;
                continue;
            }
        }
        result += format[i];
    }
    return result;
}
