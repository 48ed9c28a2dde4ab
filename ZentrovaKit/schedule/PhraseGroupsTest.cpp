/*
 * Checks the part numbers for hand-placed phrases, keyed by start token. The sentences cover
 * punctuation, joining words, a joining word inside a phrase and a sentence with no phrases.
 */
#include "schedule/PhraseGroups.h"

#include "schedule/ReadingState.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct GroupedSpan {
    qsizetype start;
    qsizetype end;
};

QMap<qsizetype, qsizetype> groupsOf(const QString &sentence, const QList<GroupedSpan> &spans)
{
    ReadingState state = ReadingState::start(sentence);
    // The kind of phrase does not matter here, since PhraseGroups::fill reads just the start and
    // end; one value serves for all spans.
    for (const GroupedSpan &span : spans)
        SchedulePhrases::addPhrase(span.start, span.end, SchedulePhrase::EveryDay{}, state);
    PhraseGroups::fill(state);
    return state.reading.groups;
}

} // namespace

TEST(PhraseGroups, partsSplitAtPunctuationAndJoiningWords)
{
    struct Case {
        const char *sentence;
        QList<GroupedSpan> spans;
        QMap<qsizetype, qsizetype> groups;
    };
    // In "daily; then at login" the semicolon and "then" share one gap, so "login" at token 3 is
    // in part 1, not 2.
    const Case cases[] = {
        {"at 9 on weekdays, at 11 on weekends", {{1, 2}, {3, 4}, {5, 6}, {7, 8}}, {{1, 0}, {3, 0}, {5, 1}, {7, 1}}},
        // The "and" inside one phrase splits nothing.
        {"between 9 and 5 on Mondays", {{0, 4}, {5, 6}}, {{0, 0}, {5, 0}}},
        {"daily; then at login", {{0, 1}, {3, 4}}, {{0, 0}, {3, 1}}},
        {"at 9 plus at 10 or 11 also 12", {{1, 2}, {4, 5}, {6, 7}, {8, 9}}, {{1, 0}, {4, 1}, {6, 2}, {8, 3}}},
        {"at 9 on weekdays", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(groupsOf(QString::fromUtf8(c.sentence), c.spans), c.groups);
    }
}
