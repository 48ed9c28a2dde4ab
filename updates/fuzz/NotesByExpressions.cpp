/*
 * Turns HTML release notes into plain lines in three stages: tags are replaced or dropped,
 * character references are decoded, and the result is split into tidied lines. Decoding waits
 * until the tags are gone, so an escaped &lt;b&gt; survives as visible text. The pattern and name
 * tables are constant and built on first use.
 */
#include "updates/fuzz/NotesByExpressions.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <utility>

using namespace Qt::StringLiterals;

QString NotesByExpressions::notesText(const QString &description)
{
    // Order matters: script and style blocks must go with their content before the last pattern,
    // which strips just the tags and would leave the code as text.
    static const QList<std::pair<QRegularExpression, QString>> replacements = {
        {QRegularExpression(u"(?i)<!\\[CDATA\\[|\\]\\]>"_s), QString()},
        {QRegularExpression(u"(?is)<(script|style)[^>]*>.*?</\\1>"_s), QString()},
        {QRegularExpression(u"(?i)<li[^>]*>"_s), u"\n\u2022 "_s},
        {QRegularExpression(u"(?i)<br\\s*/?>"_s), u"\n"_s},
        {QRegularExpression(u"(?i)</(p|li|ul|ol|h[1-6]|div)>"_s), u"\n"_s},
        {QRegularExpression(u"(?i)<(p|h[1-6]|div)[^>]*>"_s), u"\n"_s},
        {QRegularExpression(u"<[^>]+>"_s), QString()},
    };
    static const QRegularExpression blanks(u"[ \\t\\x{00A0}]+"_s);
    static const QRegularExpression edges(u"^[\\t\\p{Zs}]+|[\\t\\p{Zs}]+$"_s);

    QString text = description;
    for (const auto &[pattern, replacement] : replacements)
        text.replace(pattern, replacement);
    text = decodeEntities(text);
    // Runs after decoding because &#13; yields a carriage return too.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');

    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        // A line of nothing but blanks becomes empty here and is dropped below.
        const QString cleaned = QString(line).replace(blanks, u" "_s).remove(edges);
        if (!cleaned.isEmpty())
            lines.append(cleaned);
    }
    return lines.join(u'\n');
}

QString NotesByExpressions::decodeEntities(const QString &text)
{
    static const QList<std::pair<QString, QString>> named = {
        {u"&quot;"_s, u"\""_s},       {u"&apos;"_s, u"'"_s},         {u"&#39;"_s, u"'"_s},
        {u"&lt;"_s, u"<"_s},          {u"&gt;"_s, u">"_s},           {u"&nbsp;"_s, u" "_s},
        {u"&ndash;"_s, u"\u2013"_s},  {u"&mdash;"_s, u"\u2014"_s},   {u"&hellip;"_s, u"\u2026"_s},
        {u"&rsquo;"_s, u"\u2019"_s},  {u"&lsquo;"_s, u"\u2018"_s},   {u"&rdquo;"_s, u"\u201D"_s},
        {u"&ldquo;"_s, u"\u201C"_s},
    };
    static const QRegularExpression numeric(u"&#(x?)([0-9A-Fa-f]+);"_s);

    QString namedDecoded = text;
    for (const auto &[reference, character] : named)
        namedDecoded.replace(reference, character);

    QString decoded;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch &match : numeric.globalMatch(namedDecoded)) {
        decoded += QStringView(namedDecoded).sliced(copied, match.capturedStart() - copied);
        bool ok = false;
        // Fails on overflow and on hex digits without the x, as in &#4A;, so such references stay
        // as written, like surrogates and values above 0x10FFFF.
        const char32_t value = match.capturedView(2).toUInt(&ok, match.capturedView(1) == u"x" ? 16 : 10);
        if (ok && value < 0x110000 && (value < 0xD800 || value > 0xDFFF))
            decoded += QString::fromUcs4(&value, 1);
        else
            decoded += match.capturedView();
        copied = match.capturedEnd();
    }
    decoded += QStringView(namedDecoded).sliced(copied);
    // Comes last so that &amp;lt; ends as &lt; and is not decoded twice.
    return decoded.replace(u"&amp;"_s, u"&"_s);
}
