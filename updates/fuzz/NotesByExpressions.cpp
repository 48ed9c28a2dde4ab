#include "updates/fuzz/NotesByExpressions.h"

#include "updates/UpdateBannerLogic.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <utility>

using namespace Qt::StringLiterals;

QString NotesByExpressions::notesText(const QString &description)
{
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
    text = UpdateBannerLogic::decodeEntities(text);
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');

    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        const QString cleaned = QString(line).replace(blanks, u" "_s).remove(edges);
        if (!cleaned.isEmpty())
            lines.append(cleaned);
    }
    return lines.join(u'\n');
}
