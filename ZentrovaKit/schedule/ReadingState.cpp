/*
 * Splits the sentence into tokens first, because the lower-case words derive from them.
 */
#include "schedule/ReadingState.h"

ReadingState ReadingState::start(const QString &sentence)
{
    ReadingState state;
    state.sentence = sentence;
    state.tokens = SchedulePhrases::tokens(sentence);
    state.words = SchedulePhrases::lowerWords(state.tokens);
    return state;
}
