#pragma once
/// The sentence reader's working state for one sentence, shared by all of its stages: the
/// reading being built, the tokens with their lower forms, the sentence and the tokens that a
/// recorded phrase has used. It lives for one reading.
///
/// Example:
///   ReadingState state = ReadingState::start(sentence);
///   SchedulePhrases::addPhrase(0, 1, SchedulePhrase::EveryDay{}, state);

#include "schedule/SchedulePhrases.h"
#include "schedule/ScheduleReading.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct ReadingState {
    ScheduleReading reading;
    QList<SchedulePhrases::Token> tokens;
    /// SchedulePhrases::lowerWords(tokens).
    QStringList words;
    QString sentence;
    /// Indexes of tokens that a recorded phrase covers; they only ever grow.
    QSet<qsizetype> used;

    /// A fresh state for the sentence: its tokens and lower forms, an empty reading, nothing used.
    static ReadingState start(const QString &sentence);
};
