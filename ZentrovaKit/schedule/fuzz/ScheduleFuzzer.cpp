// Feeds arbitrary text to the sentence tokenizer, its word operations, the time, date and day
// stage and the negation finder. Input is read as UTF-8 (what a paste normally is); input that
// starts with a zero byte is read after it as raw UTF-16 code units instead, which reaches lone
// surrogates and every control character.
#include "ondevice_model/Negation.h"
#include "schedule/ReadingState.h"
#include "schedule/SchedulePhrases.h"
#include "schedule/TimePhrases.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

static QString sentenceFrom(const uint8_t *data, size_t size)
{
    if (size == 0 || data[0] != 0)
        return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Copied, not cast: the fuzzer's buffer need not be aligned for 16-bit units.
    QString units(qsizetype((size - 1) / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data + 1, size_t(units.size()) * sizeof(QChar));
    return units;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sentence = sentenceFrom(data, size);
    ReadingState state = ReadingState::start(sentence);
    qsizetype previousEnd = 0;
    for (qsizetype i = 0; i < state.tokens.size(); ++i) {
        const SchedulePhrases::Token &token = state.tokens[i];
        // Tokens are non-empty, in order, inside the sentence, and found again by position.
        if (token.range.isEmpty() || token.range.start < previousEnd || token.range.end > sentence.size())
            std::abort();
        if (SchedulePhrases::tokenIndex(token.range.start, state.tokens) != i)
            std::abort();
        previousEnd = token.range.end;
        (void)SchedulePhrases::leadingDigits(token.lower);
        (void)SchedulePhrases::meridiem(i, state.words);
    }

    // Times, dates, windows and days: every phrase covers existing tokens and has its text.
    TimePhrases::read(state, QDateTime(QDate(2025, 12, 31), QTime(23, 30), QTimeZone::utc()),
                      QTimeZone("Asia/Tokyo"));
    for (const SchedulePhrase &phrase : state.reading.phrases) {
        if (phrase.start < 0 || phrase.end <= phrase.start || phrase.end > state.tokens.size()
            || phrase.text != SchedulePhrases::phraseText(phrase.start, phrase.end, state.tokens, sentence))
            std::abort();
    }

    // Cues are ordered, never overlap, and every cue's first and last character lie on a token,
    // which is how the reader maps them.
    const QList<Negation::Word> words = Negation::words(sentence);
    qsizetype cueEnd = 0;
    for (const Negation::Cue &cue : Negation::cues(sentence)) {
        if (cue.range.isEmpty() || cue.range.start < cueEnd || cue.first < 0 || cue.last >= words.size())
            std::abort();
        if (!SchedulePhrases::tokenIndex(cue.range.start, state.tokens)
            || !SchedulePhrases::tokenIndex(cue.range.end - 1, state.tokens))
            std::abort();
        cueEnd = cue.range.end;
    }
    for (const qsizetype index : Negation::scopes(words, sentence, 3, 3, size % 2 == 0)) {
        if (index < 0 || index >= words.size())
            std::abort();
    }
    return 0;
}
