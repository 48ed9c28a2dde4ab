/*
 * Prepares user text for a prompt with three independent functions that keep no state: a single
 * scan that collapses whitespace, a cut measured in grapheme clusters, and a replacement of triple
 * quotes and back-ticks.
 */
#include "ondevice_model/AIText.h"

#include <QStringList>
#include <QTextBoundaryFinder>

QString AIText::collapseWhitespace(const QString &text)
{
    QStringList pieces;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The position one past the end counts as a space, so a last word with nothing after it is
        // still added.
        const bool space = i == text.size() || text[i].isSpace();
        if (space && start >= 0) {
            pieces.append(text.sliced(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return pieces.join(u' ');
}

QString AIText::clip(const QString &text, qsizetype limit)
{
    if (limit <= 0)
        return text.isEmpty() ? text : QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    qsizetype end = 0;
    qsizetype lastSpaceAt = -1;      // characters before the last plain space seen
    qsizetype lastSpaceOffset = -1;  // its position in code units
    while (characters < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        if (next - end == 1 && text[end] == u' ') {
            lastSpaceAt = characters;
            lastSpaceOffset = end;
        }
        end = next;
        ++characters;
    }
    // A text of exactly `limit` characters leaves the loop without meeting -1.
    if (end == text.size())
        return text;
    // With no space seen, -1 is never above limit / 2, so the cut falls at `end`, a cluster
    // boundary.
    if (lastSpaceAt > limit / 2)
        return text.left(lastSpaceOffset);
    return text.left(end);
}

QString AIText::neutralizeFences(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\"\"\""), QStringLiteral("\""));
    result.replace(QStringLiteral("```"), QStringLiteral("'"));
    return result;
}
