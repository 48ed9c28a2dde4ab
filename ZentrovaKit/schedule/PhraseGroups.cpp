/*
 * Numbers the parts in one walk over the tokens, then looks up each phrase's start token in that
 * table. It needs the final phrases, because a phrase that spans a possible break suppresses it.
 */
#include "schedule/PhraseGroups.h"

#include "schedule/ReadingState.h"
#include "schedule/SchedulePhrases.h"

void PhraseGroups::fill(ReadingState &state)
{
    static const QStringList joiningWords{QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("plus"),
                                          QStringLiteral("also"), QStringLiteral("then")};
    const QList<SchedulePhrases::Token> &tokens = state.tokens;
    const QList<SchedulePhrase> &phrases = state.reading.phrases;

    QList<qsizetype> partOfToken(tokens.size(), 0);
    qsizetype part = 0;
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        partOfToken[t] = part;
        if (t + 1 >= tokens.size())
            break;
        // Commas and semicolons are looked for in the raw text between two tokens. A comma
        // followed by "and" is one gap, so it starts one new part, not two.
        const QStringView between =
            QStringView(state.sentence).mid(tokens[t].range.end, tokens[t + 1].range.start - tokens[t].range.end);
        const bool breakAfter = between.contains(u',') || between.contains(u';')
            || joiningWords.contains(SchedulePhrases::word(t + 1, state.words));
        if (!breakAfter)
            continue;
        // The phrase must cover both the token before the gap and the one after it.
        const bool insidePhrase = std::any_of(phrases.cbegin(), phrases.cend(), [t](const SchedulePhrase &p) {
            return p.start <= t && t + 1 < p.end;
        });
        if (!insidePhrase)
            ++part;
    }

    for (const SchedulePhrase &phrase : phrases) {
        if (phrase.start >= 0 && phrase.start < partOfToken.size())
            state.reading.groups.insert(phrase.start, partOfToken[phrase.start]);
    }
}
