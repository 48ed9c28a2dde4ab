/*
 * Splits a schedule sentence into tokens and supplies the lookups that work on them. The text is
 * cut into grapheme clusters, the clusters are gathered into tokens, and lowerWords turns those
 * into the word list that meridiem, isEvery and hasEveningWord take. Spans of tokens are
 * half-open: addPhrase turns one back into typed text through phraseText, then adds to the phrases
 * and the used tokens held in ReadingState. The tokens in that state must therefore belong to its
 * own sentence. Words are compared exactly, so callers pass lower forms.
 */
#include "schedule/SchedulePhrases.h"

#include "schedule/ReadingState.h"
#include "text/Text.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// One character of the sentence: the grapheme cluster between two boundaries.
class Characters {
public:
    // Keeps a reference to the text, so the string must outlive this object and every view that
    // at() returns.
    explicit Characters(const QString &text)
        : m_text(text)
        , m_boundaries(Text::graphemeBoundaries(text))
    {
    }

    // The boundaries include both the start and the end of the text, so there is one more of them
    // than there are characters.
    qsizetype count() const { return m_boundaries.size() - 1; }
    qsizetype start(qsizetype k) const { return m_boundaries[k]; }
    QStringView at(qsizetype k) const
    {
        // Reads boundary k + 1 as well, so k must be below count().
        return QStringView(m_text).sliced(m_boundaries[k], m_boundaries[k + 1] - m_boundaries[k]);
    }
    // A position past the end reads as "no letter", which lets the tokenizer look one character
    // ahead without its own check.
    bool isLetterOrNumber(qsizetype k) const { return k < count() && Text::isLetterOrNumber(at(k)); }

private:
    const QString &m_text;
    QList<qsizetype> m_boundaries;
};

bool isWordJoiner(QStringView character)
{
    return character == u":" || character == u"'" || character == u"\u2019";
}

} // namespace

QList<SchedulePhrases::Token> SchedulePhrases::tokens(const QString &sentence)
{
    QList<Token> found;
    if (sentence.isEmpty())
        return found;
    // Working on whole clusters keeps a base letter and its combining marks in the same token.
    const Characters characters(sentence);
    const qsizetype count = characters.count();
    qsizetype k = 0;
    while (k < count) {
        const QStringView character = characters.at(k);
        if (characters.isLetterOrNumber(k)) {
            qsizetype past = k + 1;
            while (past < count) {
                if (characters.isLetterOrNumber(past)) {
                    ++past;
                } else if (isWordJoiner(characters.at(past)) && characters.isLetterOrNumber(past + 1)) {
                    // Takes the joiner and the character after it together: in "7:30" the colon at
                    // 1 is followed by "3", so past goes from 1 to 3. In "7::30" a second colon
                    // follows, and the word ends at "7".
                    past += 2;
                } else {
                    break;
                }
            }
            // When the word reaches the last character, there is no next one to ask for a start,
            // so the sentence's size closes the range.
            const qsizetype end = past < count ? characters.start(past) : sentence.size();
            const QString text = sentence.sliced(characters.start(k), end - characters.start(k));
            found.append(Token{text, text.toLower().replace(u'\u2019', u'\''), TextRange{characters.start(k), end}});
            k = past;
            continue;
        }
        // A cluster may hold several UTF-16 units, so its size is added rather than 1.
        const TextRange range{characters.start(k), characters.start(k) + character.size()};
        if (character == u"-")
            found.append(Token{u"-"_s, u"-"_s, range});
        else if (character == u"\u2013")
            found.append(Token{u"\u2013"_s, u"-"_s, range});
        else if (character == u"&")
            found.append(Token{u"&"_s, u"and"_s, range});
        ++k;
    }
    return found;
}

// Marks get an entry like words do, so index i means the same token in both lists.
QStringList SchedulePhrases::lowerWords(const QList<Token> &tokens)
{
    QStringList words;
    words.reserve(tokens.size());
    for (const Token &token : tokens)
        words.append(token.lower);
    return words;
}

// Lets callers look at neighbours without bounds checks: isEvery reads index - 2 and meridiem
// reads index + 1.
QString SchedulePhrases::word(qsizetype index, const QStringList &words)
{
    if (index < 0 || index >= words.size())
        return {};
    return words[index];
}

bool SchedulePhrases::isOneOf(const QString &word, std::initializer_list<const char16_t *> choices)
{
    return std::any_of(choices.begin(), choices.end(), [&](const char16_t *choice) { return word == choice; });
}

QString SchedulePhrases::phraseText(qsizetype start, qsizetype end, const QList<Token> &tokens,
                                    const QString &sentence)
{
    if (start < 0 || end <= start || end > tokens.size())
        return {};
    const qsizetype from = tokens[start].range.start;
    const qsizetype to = tokens[end - 1].range.end;
    // Guards the slice against a token list whose ranges do not fit this sentence.
    if (from < 0 || to > sentence.size() || to < from)
        return {};
    return sentence.sliced(from, to - from);
}

void SchedulePhrases::addPhrase(qsizetype start, qsizetype end, const SchedulePhrase::Value &value,
                                ReadingState &state)
{
    // Repeats phraseText's span check, since an empty text alone would not stop the phrase and its
    // indexes from being recorded.
    if (start < 0 || end <= start || end > state.tokens.size())
        return;
    const QString text = phraseText(start, end, state.tokens, state.sentence);
    if (const auto *date = std::get_if<SchedulePhrase::Date>(&value)) {
        const std::optional<int> longest = longestDayOfMonth(date->month);
        // The missing month is tested first, so longest is read only when it holds a value. For
        // June 31 the longest day is 30, and 31 is above it.
        if ((!longest || date->day > *longest) && !state.reading.impossibleDate)
            state.reading.impossibleDate = text;
    }
    // Phrases are kept in the order of the calls, which need not be sentence order; sortByStart
    // restores that.
    state.reading.phrases.append(SchedulePhrase{text, value, start, end});
    for (qsizetype i = start; i < end; ++i)
        state.used.insert(i);
}

std::optional<SchedulePhrases::Meridiem> SchedulePhrases::meridiem(qsizetype index, const QStringList &words)
{
    const QString first = word(index, words);
    if (first == u"am")
        return Meridiem{false, 1};
    if (first == u"pm")
        return Meridiem{true, 1};
    // "a.m." arrives as two tokens, "a" and "m", because a full stop only separates.
    if (word(index + 1, words) == u"m") {
        if (first == u"a")
            return Meridiem{false, 2};
        if (first == u"p")
            return Meridiem{true, 2};
    }
    return std::nullopt;
}

int SchedulePhrases::twelveHourConversion(int hour, bool pm)
{
    // The hour is not checked here: 7 with pm gives 19, but 13 would give 25, so callers must pass
    // 1 to 12.
    if (pm)
        return hour == 12 ? 12 : hour + 12;
    return hour == 12 ? 0 : hour;
}

std::optional<int> SchedulePhrases::unitMinutes(QStringView word)
{
    if (word == u"minute" || word == u"minutes" || word == u"min" || word == u"mins")
        return 1;
    if (word == u"hour" || word == u"hours" || word == u"hr" || word == u"hrs")
        return 60;
    return std::nullopt;
}

bool SchedulePhrases::isEvery(qsizetype index, const QStringList &words)
{
    if (isRepeatWord(word(index - 1, words)))
        return true;
    // Allows one word between the repeat word and the number, as in "every few 15 minutes".
    return isRepeatWord(word(index - 2, words)) && word(index - 1, words) != u"day";
}

std::optional<qsizetype> SchedulePhrases::tokenIndex(qsizetype position, const QList<Token> &tokens)
{
    // Tokens stand in sentence order without overlapping, so their ends ascend.
    const auto it = std::upper_bound(tokens.begin(), tokens.end(), position,
                                     [](qsizetype p, const Token &token) { return p < token.range.end; });
    // The search finds the first token that ends after the position, which may still lie in the
    // gap before it. In "at  7:30" position 2 finds the second token, whose range starts at 4, so
    // the answer is nothing.
    if (it == tokens.end() || !it->range.contains(position))
        return std::nullopt;
    return it - tokens.begin();
}

// Returns a UTF-16 length, which both callers cut at, so prefix and rest always join up to the
// whole text. Any Unicode number character counts, not just 0 to 9.
static qsizetype leadingDigitsLength(QStringView text)
{
    if (text.isEmpty())
        return 0;
    const QString copy = text.toString();
    const QList<qsizetype> boundaries = Text::graphemeBoundaries(copy);
    qsizetype k = 0;
    // Stops before the last boundary, which is the end of the text, so boundaries[k] below is
    // valid even when every character is a number. For "15th" k stops at 2.
    while (k + 1 < boundaries.size()
           && QChar::isNumber(Text::firstScalar(QStringView(copy).sliced(boundaries[k]))))
        ++k;
    return boundaries[k];
}

QString SchedulePhrases::leadingDigits(QStringView text)
{
    return text.first(leadingDigitsLength(text)).toString();
}

QString SchedulePhrases::afterLeadingDigits(QStringView text)
{
    return text.sliced(leadingDigitsLength(text)).toString();
}

bool SchedulePhrases::hasEveningWord(const QStringList &words)
{
    const QSet<QString> &evening = eveningWords();
    return std::any_of(words.begin(), words.end(), [&](const QString &w) { return evening.contains(w); });
}

void SchedulePhrases::sortByStart(QList<SchedulePhrase> &phrases)
{
    // A stable sort is needed because the comparison looks at start alone, and equal starts must
    // keep their recorded order.
    std::stable_sort(phrases.begin(), phrases.end(),
                     [](const SchedulePhrase &a, const SchedulePhrase &b) { return a.start < b.start; });
}

// The tables are function-local statics: built once, on first use, and C++ makes that first
// construction safe when several threads arrive at once; afterwards they are only read.

const QHash<QString, int> &SchedulePhrases::weekdays()
{
    // Holds the ambiguous abbreviations too, so a match here does not by itself prove that a day
    // was meant.
    static const QHash<QString, int> table{
        {u"sunday"_s, 0},   {u"sundays"_s, 0},   {u"monday"_s, 1},    {u"mondays"_s, 1},    {u"mon"_s, 1},
        {u"tuesday"_s, 2},  {u"tuesdays"_s, 2},  {u"tue"_s, 2},       {u"tues"_s, 2},       {u"wednesday"_s, 3},
        {u"wednesdays"_s, 3}, {u"wed"_s, 3},     {u"thursday"_s, 4},  {u"thursdays"_s, 4},  {u"thu"_s, 4},
        {u"thur"_s, 4},     {u"thurs"_s, 4},     {u"friday"_s, 5},    {u"fridays"_s, 5},    {u"fri"_s, 5},
        {u"saturday"_s, 6}, {u"saturdays"_s, 6}, {u"sat"_s, 6},       {u"sun"_s, 0},
    };
    return table;
}

const QHash<QString, int> &SchedulePhrases::months()
{
    static const QHash<QString, int> table{
        {u"january"_s, 1},   {u"jan"_s, 1},  {u"february"_s, 2}, {u"feb"_s, 2},      {u"march"_s, 3},
        {u"mar"_s, 3},       {u"april"_s, 4}, {u"apr"_s, 4},     {u"may"_s, 5},      {u"june"_s, 6},
        {u"jun"_s, 6},       {u"july"_s, 7}, {u"jul"_s, 7},      {u"august"_s, 8},   {u"aug"_s, 8},
        {u"september"_s, 9}, {u"sep"_s, 9},  {u"sept"_s, 9},     {u"october"_s, 10}, {u"oct"_s, 10},
        {u"november"_s, 11}, {u"nov"_s, 11}, {u"december"_s, 12}, {u"dec"_s, 12},
    };
    return table;
}

const QHash<QString, int> &SchedulePhrases::numberWords()
{
    // "fortyfive" matches only when typed as one word; "forty-five" becomes three tokens.
    static const QHash<QString, int> table{
        {u"a"_s, 1},      {u"an"_s, 1},      {u"one"_s, 1},       {u"two"_s, 2},      {u"three"_s, 3},
        {u"four"_s, 4},   {u"five"_s, 5},    {u"six"_s, 6},       {u"seven"_s, 7},    {u"eight"_s, 8},
        {u"nine"_s, 9},   {u"ten"_s, 10},    {u"eleven"_s, 11},   {u"twelve"_s, 12},  {u"fifteen"_s, 15},
        {u"twenty"_s, 20}, {u"thirty"_s, 30}, {u"forty"_s, 40},   {u"fortyfive"_s, 45}, {u"sixty"_s, 60},
        {u"ninety"_s, 90},
    };
    return table;
}

const QHash<QString, int> &SchedulePhrases::ordinalWords()
{
    static const QHash<QString, int> table{
        {u"first"_s, 1},    {u"second"_s, 2},    {u"third"_s, 3},      {u"fourth"_s, 4},
        {u"fifth"_s, 5},    {u"sixth"_s, 6},     {u"seventh"_s, 7},    {u"eighth"_s, 8},
        {u"ninth"_s, 9},    {u"tenth"_s, 10},    {u"eleventh"_s, 11},  {u"twelfth"_s, 12},
        {u"fifteenth"_s, 15}, {u"twentieth"_s, 20},
    };
    return table;
}

const QSet<QString> &SchedulePhrases::ambiguousDayAbbreviations()
{
    static const QSet<QString> table{u"sat"_s, u"sun"_s, u"wed"_s, u"mon"_s};
    return table;
}

const QSet<QString> &SchedulePhrases::eveningWords()
{
    static const QSet<QString> table{u"evening"_s, u"evenings"_s,  u"night"_s,     u"nights"_s,
                                     u"tonight"_s, u"afternoon"_s, u"afternoons"_s};
    return table;
}

const QSet<QString> &SchedulePhrases::morningWords()
{
    static const QSet<QString> table{u"morning"_s, u"mornings"_s};
    return table;
}

bool SchedulePhrases::isRepeatWord(QStringView word)
{
    return word == u"every" || word == u"each";
}

std::optional<int> SchedulePhrases::longestDayOfMonth(int month)
{
    // Indexed by month - 1, so the range check below must come before the lookup.
    static constexpr int longest[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return std::nullopt;
    return longest[month - 1];
}
