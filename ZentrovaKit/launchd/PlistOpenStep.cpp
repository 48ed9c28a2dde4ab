// The old text (OpenStep) format, which launchd still reads: { Label = "x"; ProgramArguments =
// ( "/bin/ls", "-l" ); }. libplist does not read it. Every scalar is a string here; the launchd
// record turns strings where it wants numbers or booleans into its defaults.
#include "launchd/Plist.h"
#include "text/Text.h"

namespace {

// A cursor, m_at, moves forward through the decoded text, and each read method takes over where
// the last one stopped. On failure a method stores a message, leaves m_at at the offending place
// and returns false or nothing, and its callers pass that straight up. read() then turns m_at into
// a line and column, so m_at must not move between the failure and error().
class OpenStepReader
{
public:
    explicit OpenStepReader(QString text)
        : m_text(std::move(text))
    {
    }

    // Reads one value, then expects the end of the text, blanks and comments aside. Text made only
    // of blanks and comments counts as empty.
    std::variant<PlistValue, PlistError> read()
    {
        if (!skipBlanks())
            return error();
        if (atEnd())
            return fail(QStringLiteral("The file is empty."));
        const qsizetype start = m_at;
        // The root is level 1, so Plist::maximumDepth nested containers fit only if the innermost
        // is empty: a scalar takes a level too.
        auto root = readValue(1);
        if (!root)
            return error();
        if (!skipBlanks())
            return error();
        if (atEnd())
            return std::move(*root);
        // A strings file: bare "key = value;" pairs with no braces around them.
        if (root->asString() && peek() == u'=') {
            // In “a = b;” the first pass took “a” as the root value and stopped at the “=”. Going
            // back to the start lets readEntries() see that key.
            m_at = start;
            auto dictionary = readEntries(1, /*closing=*/std::nullopt);
            if (!dictionary)
                return error();
            return PlistValue(std::move(*dictionary));
        }
        return fail(QStringLiteral("Unexpected text after the value."));
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    // Needs !atEnd(), so callers test for the end first.
    QChar peek() const { return m_text[m_at]; }

    PlistError fail(const QString &message)
    {
        m_message = message;
        return error();
    }

    PlistError error() const
    {
        qsizetype line = 1;
        qsizetype column = 1;
        const qsizetype end = std::min(m_at, m_text.size());
        for (qsizetype i = 0; i < end; ++i) {
            if (m_text[i] == u'\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        // The message goes in last because it can quote a “%” from the text, which a later arg()
        // would look at again.
        return PlistError{QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(m_message)};
    }

    // Returns false so that skipBlanks() can fail in one statement; the methods that return an
    // optional ignore the result.
    bool setError(const QString &message)
    {
        m_message = message;
        return false;
    }

    // Skips white space and comments; false on a comment that never ends.
    bool skipBlanks()
    {
        while (!atEnd()) {
            const QChar c = peek();
            if (c.isSpace()) {
                ++m_at;
            } else if (c == u'/' && m_at + 1 < m_text.size() && m_text[m_at + 1] == u'/') {
                // Stops on the line feed, which the next turn takes as white space.
                while (!atEnd() && peek() != u'\n')
                    ++m_at;
            } else if (c == u'/' && m_at + 1 < m_text.size() && m_text[m_at + 1] == u'*') {
                const qsizetype end = m_text.indexOf(u"*/", m_at + 2);
                if (end < 0)
                    return setError(QStringLiteral("A comment is not closed."));
                m_at = end + 2;
            } else {
                // A lone “/” ends up here too, since it can start a bare path such as /bin/ls.
                return true;
            }
        }
        return true;
    }

    // What a string may hold without quotes: paths and options such as -l pass, but a space, a “+”
    // or a letter outside ASCII needs quotes. “//” within a bare string is text; at the start of a
    // token skipBlanks() has already taken it as a comment.
    static bool isBareCharacter(QChar c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
            || c == u'$' || c == u'/' || c == u':' || c == u'.' || c == u'-';
    }

    std::optional<PlistValue> readValue(int depth)
    {
        // Tested before going any deeper, so heavily nested input ends in an error instead of
        // using up the stack.
        if (depth > Plist::maximumDepth) {
            setError(QStringLiteral("The property list is nested too deeply."));
            return std::nullopt;
        }
        if (atEnd()) {
            setError(QStringLiteral("A value is missing at the end of the file."));
            return std::nullopt;
        }
        const QChar c = peek();
        if (c == u'{') {
            // The brace is taken here because readEntries() also serves text without braces.
            ++m_at;
            auto dictionary = readEntries(depth, u'}');
            if (!dictionary)
                return std::nullopt;
            return PlistValue(std::move(*dictionary));
        }
        if (c == u'(')
            return readArray(depth);
        if (c == u'<')
            return readData();
        if (auto text = readString())
            return PlistValue(std::move(*text));
        return std::nullopt;
    }

    // Entries up to `closing` (or to the end of the text when there is none).
    std::optional<PlistDictionary> readEntries(int depth, std::optional<QChar> closing)
    {
        PlistDictionary dictionary;
        for (;;) {
            if (!skipBlanks())
                return std::nullopt;
            if (atEnd()) {
                // With no closing brace to wait for, the end of the text is the normal end.
                if (!closing)
                    return dictionary;
                setError(QStringLiteral("A dictionary is not closed with “}”."));
                return std::nullopt;
            }
            if (closing && peek() == *closing) {
                ++m_at;
                return dictionary;
            }
            auto key = readString();
            if (!key)
                return std::nullopt;
            if (!skipBlanks())
                return std::nullopt;
            if (atEnd() || peek() != u'=') {
                setError(QStringLiteral("Expected “=” after a key."));
                return std::nullopt;
            }
            ++m_at;
            if (!skipBlanks())
                return std::nullopt;
            auto value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            if (!skipBlanks())
                return std::nullopt;
            // Needed after the last entry too: “{ a = b }” fails at the brace.
            if (atEnd() || peek() != u';') {
                setError(QStringLiteral("Expected “;” after a value."));
                return std::nullopt;
            }
            ++m_at;
            // A repeated key is accepted and its last value wins: “{ k = 1; k = 2; }” gives “2”.
            dictionary.insert(*key, std::move(*value));
        }
    }

    std::optional<PlistValue> readArray(int depth)
    {
        ++m_at; // (
        PlistArray array;
        for (;;) {
            if (!skipBlanks())
                return std::nullopt;
            if (atEnd()) {
                setError(QStringLiteral("An array is not closed with “)”."));
                return std::nullopt;
            }
            // Also reached right after a comma, so “( a, )” is accepted and holds one element.
            if (peek() == u')') {
                ++m_at;
                return PlistValue(std::move(array));
            }
            auto value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            array.append(std::move(*value));
            if (!skipBlanks())
                return std::nullopt;
            // A “)” is left unread here for the top of the loop to take.
            if (!atEnd() && peek() == u',') {
                ++m_at;
            } else if (atEnd() || peek() != u')') {
                setError(QStringLiteral("Expected “,” or “)” in an array."));
                return std::nullopt;
            }
        }
    }

    // Two digits make one byte. White space may stand anywhere, even between the two digits, but
    // comments are not skipped here.
    std::optional<PlistValue> readData()
    {
        ++m_at; // <
        QByteArray bytes;
        // The first digit of a byte that still waits for its second. -1 means none, since 0 is a
        // digit itself.
        int pending = -1;
        while (!atEnd() && peek() != u'>') {
            const QChar c = peek();
            ++m_at;
            if (c.isSpace())
                continue;
            int digit = -1;
            if (c >= u'0' && c <= u'9')
                digit = c.unicode() - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c.unicode() - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c.unicode() - u'A' + 10;
            if (digit < 0) {
                // Back onto the bad character, so the error points at it: column 3 for “<0g>”.
                --m_at;
                setError(QStringLiteral("Data may hold only hexadecimal digits."));
                return std::nullopt;
            }
            if (pending < 0) {
                pending = digit;
            } else {
                bytes.append(char(pending * 16 + digit));
                pending = -1;
            }
        }
        // Tested before the odd digit, so “<012” is reported as not closed.
        if (atEnd()) {
            setError(QStringLiteral("Data is not closed with “>”."));
            return std::nullopt;
        }
        if (pending >= 0) {
            setError(QStringLiteral("Data has an odd number of hexadecimal digits."));
            return std::nullopt;
        }
        ++m_at; // >
        return PlistValue::data(std::move(bytes));
    }

    std::optional<QString> readString()
    {
        if (atEnd()) {
            setError(QStringLiteral("A string is missing at the end of the file."));
            return std::nullopt;
        }
        const QChar c = peek();
        if (c == u'"' || c == u'\'')
            return readQuoted(c);
        const qsizetype start = m_at;
        while (!atEnd() && isBareCharacter(peek()))
            ++m_at;
        // Nothing was taken, so this character cannot start a string. m_at stays on it for the
        // error.
        if (m_at == start) {
            // The whole character, a surrogate pair included, as the user typed it.
            const QStringView rest = QStringView(m_text).sliced(m_at);
            const QStringView character = rest.first(QChar::requiresSurrogates(Text::firstScalar(rest)) ? 2 : 1);
            setError(QStringLiteral("Unexpected character “%1”.").arg(Text::visibleControls(character)));
            return std::nullopt;
        }
        return m_text.sliced(start, m_at - start);
    }

    static int hexValue(QChar c)
    {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - u'0';
        if (c >= u'a' && c <= u'f')
            return c.unicode() - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c.unicode() - u'A' + 10;
        return -1;
    }

    // Starts on the opening quote. The other kind of quote and raw line breaks are plain text
    // inside.
    std::optional<QString> readQuoted(QChar quote)
    {
        ++m_at;
        QString text;
        while (!atEnd()) {
            QChar c = peek();
            ++m_at;
            if (c == quote)
                return text;
            if (c != u'\\') {
                text.append(c);
                continue;
            }
            // A backslash at the very end leaves the loop for the error below it.
            if (atEnd())
                break;
            c = peek();
            ++m_at;
            switch (c.unicode()) {
            case 'a': text.append(u'\a'); break;
            case 'b': text.append(u'\b'); break;
            case 'f': text.append(u'\f'); break;
            case 'n': text.append(u'\n'); break;
            case 'r': text.append(u'\r'); break;
            case 't': text.append(u'\t'); break;
            case 'v': text.append(u'\v'); break;
            case 'U':
            case 'u': {
                char16_t code = 0;
                int digits = 0;
                while (digits < 4 && !atEnd() && hexValue(peek()) >= 0) {
                    code = char16_t(code * 16 + hexValue(peek()));
                    ++m_at;
                    ++digits;
                }
                text.append(QChar(code));
                break;
            }
            default:
                if (c >= u'0' && c <= u'7') {
                    // One to three octal digits, the first already in c: “\101” is (1 * 8 + 0) * 8
                    // + 1 = 65, an “A”. In “\1012” the final 2 is plain text.
                    int code = c.unicode() - u'0';
                    for (int digits = 1; digits < 3 && !atEnd() && peek() >= u'0' && peek() <= u'7'; ++digits) {
                        code = code * 8 + (peek().unicode() - u'0');
                        ++m_at;
                    }
                    text.append(QChar(char16_t(code)));
                } else {
                    // \" \' \\ and any other escaped character stand for themselves.
                    text.append(c);
                }
            }
        }
        setError(QStringLiteral("A quoted string is not closed."));
        return std::nullopt;
    }

    QString m_text;
    // Index, in UTF-16 units, of the next unread character.
    qsizetype m_at = 0;
    QString m_message;
};

} // namespace

std::variant<PlistValue, PlistError> Plist::readOpenStep(const QByteArray &bytes)
{
    // The byte-order mark is cut off first, so columns count from the first real character.
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    // Decoding comes before there is a reader, so this error carries no line or column.
    std::optional<QString> text = Text::decodeUtf8Strictly(body);
    if (!text)
        return PlistError{QStringLiteral("The text is not valid UTF-8.")};
    return OpenStepReader(std::move(*text)).read();
}
