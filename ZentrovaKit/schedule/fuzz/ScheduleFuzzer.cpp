// Feeds arbitrary text to the sentence tokenizer, its word operations, the time, date and day
// stage and the negation finder. Input is read as UTF-8 (what a paste normally is); input that
// starts with a zero byte is read after it as raw UTF-16 code units instead, which reaches lone
// surrogates and every control character.
#include "ondevice_model/Negation.h"
#include "schedule/PhraseReader.h"
#include "schedule/ProposalBuilder.h"
#include "schedule/ReadingState.h"
#include "schedule/SchedulePhrases.h"
#include "schedule/TimePhrases.h"

#include <QString>
#include <QTimeZone>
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

// The whole reader, then the builder with candidate kinds and model picks chosen by the input's last
// byte, so that picks naming listed phrases, unlisted ones and every kind are all reached.
static void readAndPropose(const QString &sentence, const ReadingState &state, uint8_t choice)
{
    static const QTimeZone zone("Europe/Berlin");
    static const QDateTime now(QDate(2026, 12, 31), QTime(12, 0), zone);
    const ScheduleReading reading = SchedulePhrases::read(sentence, now, zone);

    // Phrases are ordered by start, cover existing tokens, and each has its sentence part.
    qsizetype previousStart = 0;
    for (const SchedulePhrase &phrase : reading.phrases) {
        if (phrase.start < previousStart || phrase.start >= phrase.end || phrase.end > state.tokens.size())
            std::abort();
        if (!reading.unsupported && !reading.groups.contains(phrase.start))
            std::abort();
        previousStart = phrase.start;
    }

    const QList<Trigger::Kind> all = Trigger::allKinds();
    QList<Trigger::Kind> kinds;
    for (qsizetype i = 0; i < (choice >> 4) % 4; ++i)
        kinds.append(all[(choice + i) % all.size()]);
    const auto lastLabel = [](const QList<SchedulePhrase> &phrases) -> std::optional<QString> {
        const QStringList labels = ProposalBuilder::labels(phrases);
        return labels.isEmpty() ? std::nullopt : std::optional<QString>(labels.last());
    };
    ProposalBuilder::Picks picks;
    if (choice & 1)
        picks.time = lastLabel(reading.times());
    if (choice & 2)
        picks.days = lastLabel(reading.days());
    if (choice & 4)
        picks.every = lastLabel(reading.durations()); // need not be a repeat: must then be ignored
    if (choice & 8)
        picks.idle = lastLabel(reading.durations());
    if (choice & 16)
        picks.between = lastLabel(reading.ranges());
    if (choice & 32)
        picks.kind = Trigger::title(all[choice % all.size()]);

    const ScheduleProposal proposal = ProposalBuilder::propose(reading, kinds, picks);
    if (proposal.everyMinutes && (*proposal.everyMinutes < 1 || *proposal.everyMinutes > 1440))
        std::abort();
    if (proposal.idleMinutes && (*proposal.idleMinutes < 1 || *proposal.idleMinutes > 240))
        std::abort();
    if (proposal.trigger() && !proposal.missing.isEmpty())
        std::abort();
    if (proposal.summary().isEmpty())
        std::abort();
    const QList<QDateTime> runs = proposal.nextRuns(now, 3, zone);
    QDateTime previous = now;
    for (const QDateTime &run : runs) {
        if (run <= previous)
            std::abort();
        previous = run;
    }
    if (runs.size() > 3)
        std::abort();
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
    readAndPropose(sentence, state, size > 0 ? data[size - 1] : 0);
    return 0;
}
