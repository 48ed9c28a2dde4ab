#pragma once
/// A half-open range of positions in a sentence, in UTF-16 code units of the QString (the index
/// QString itself uses). The sentence tokenizer and the negation finder both report positions of
/// this kind, so a position one of them gives can be looked up among the other's words.
///
/// Example: in "at 7pm" the word "7pm" has TextRange{3, 6}; sentence.mid(r.start, r.length()).

#include <QtGlobal>

struct TextRange {
    qsizetype start = 0;
    qsizetype end = 0;

    qsizetype length() const { return end - start; }
    bool isEmpty() const { return end <= start; }
    bool contains(qsizetype position) const { return start <= position && position < end; }

    bool operator==(const TextRange &) const = default;
};
