/*
 * Checks the tokenizer, the phrase recorder, the small word lookups and the fixed tables, mostly
 * with rows of input and expected result run through one loop. Tests that need tokens get them
 * from SchedulePhrases::tokens or ReadingState::start, so the expected indexes depend on how the
 * sentence is split. The last test joins the tokenizer to the negation finder and checks that the
 * two agree on positions. No state is shared between the tests.
 */
#include "schedule/SchedulePhrases.h"

#include "ondevice_model/Negation.h"
#include "schedule/ReadingState.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using SchedulePhrases::Token;

namespace {

// Collects the typed forms so that a whole list can be compared at once; lowerWords does the same
// for the lower forms.
QStringList textsOf(const QList<Token> &tokens)
{
    QStringList texts;
    for (const Token &token : tokens)
        texts.append(token.text);
    return texts;
}

} // namespace

TEST(SchedulePhrasesTokens, wordsJoinersAndMarks)
{
    struct Case {
        QString sentence;
        QStringList texts;
        QStringList lower;
    };
    // Each row gives the sentence, the typed forms and the lower forms. The last two differ where
    // case is folded or a mark is read as another, as when "&" becomes "and". "12:30:15" stays one
    // word because a digit follows each colon, while "7::30" splits because the first colon is
    // followed by another.
    const Case cases[] = {
        {u"Every weekday at 7:30"_s, {u"Every"_s, u"weekday"_s, u"at"_s, u"7:30"_s},
         {u"every"_s, u"weekday"_s, u"at"_s, u"7:30"_s}},
        {u"8\u20135"_s, {u"8"_s, u"\u2013"_s, u"5"_s}, {u"8"_s, u"-"_s, u"5"_s}},
        {u"R&D"_s, {u"R"_s, u"&"_s, u"D"_s}, {u"r"_s, u"and"_s, u"d"_s}},
        {u"It\u2019s 5"_s, {u"It\u2019s"_s, u"5"_s}, {u"it's"_s, u"5"_s}},
        {u"o'clock"_s, {u"o'clock"_s}, {u"o'clock"_s}},
        {u"don\u2019t"_s, {u"don\u2019t"_s}, {u"don't"_s}},
        {u"7:"_s, {u"7"_s}, {u"7"_s}},
        {u"10: rock' don\u2019"_s, {u"10"_s, u"rock"_s, u"don"_s}, {u"10"_s, u"rock"_s, u"don"_s}},
        {u"12:30:15"_s, {u"12:30:15"_s}, {u"12:30:15"_s}},
        {u"7::30 7:-30"_s, {u"7"_s, u"30"_s, u"7"_s, u"-"_s, u"30"_s}, {u"7"_s, u"30"_s, u"7"_s, u"-"_s, u"30"_s}},
        {u"wi-fi"_s, {u"wi"_s, u"-"_s, u"fi"_s}, {u"wi"_s, u"-"_s, u"fi"_s}},
        {u"7 a.m."_s, {u"7"_s, u"a"_s, u"m"_s}, {u"7"_s, u"a"_s, u"m"_s}},
        {u"(mon/tue), \"wed\"; thu."_s, {u"mon"_s, u"tue"_s, u"wed"_s, u"thu"_s},
         {u"mon"_s, u"tue"_s, u"wed"_s, u"thu"_s}},
        // Accented Spanish, precomposed and with a combining mark: one word either way.
        {u"Mi\u00e9rcoles y S\u00c1BADO"_s, {u"Mi\u00e9rcoles"_s, u"y"_s, u"S\u00c1BADO"_s},
         {u"mi\u00e9rcoles"_s, u"y"_s, u"s\u00e1bado"_s}},
        {u"Mie\u0301rcoles"_s, {u"Mie\u0301rcoles"_s}, {u"mie\u0301rcoles"_s}},
        // Full lower-casing: the dotted capital I becomes i and a combining dot.
        {u"\u0130STANBUL"_s, {u"\u0130STANBUL"_s}, {u"i\u0307stanbul"_s}},
        // A combining mark after a space belongs to the space: it starts no word.
        {u"at \u0301 7"_s, {u"at"_s, u"7"_s}, {u"at"_s, u"7"_s}},
        // Emoji separate; a keycap digit is a number with its marks.
        {u"\U0001F389at 7\U0001F468\u200D\U0001F469 daily"_s, {u"at"_s, u"7"_s, u"daily"_s},
         {u"at"_s, u"7"_s, u"daily"_s}},
        {u"7\uFE0F\u20E3 pm"_s, {u"7\uFE0F\u20E3"_s, u"pm"_s}, {u"7\uFE0F\u20E3"_s, u"pm"_s}},
        // Other scripts' letters and digits are letters and numbers.
        {u"\u0663:\u0663\u0660 \u6bce\u65e5"_s, {u"\u0663:\u0663\u0660"_s, u"\u6bce\u65e5"_s},
         {u"\u0663:\u0663\u0660"_s, u"\u6bce\u65e5"_s}},
        // Control characters and lone surrogates from a damaged paste only separate.
        {u"at"_s + QChar(0) + u"7\u0001\u200Bx"_s + QChar(0xD800) + u"y"_s + QChar(0xDC00), {u"at"_s, u"7"_s, u"x"_s, u"y"_s},
         {u"at"_s, u"7"_s, u"x"_s, u"y"_s}},
        {QString(), {}, {}},
        {u" \t\r\n.,;"_s, {}, {}},
    };
    for (const Case &c : cases) {
        // Names the sentence in a failure message, since all rows share the same expectations.
        SCOPED_TRACE(c.sentence.toStdString());
        const QList<Token> tokens = SchedulePhrases::tokens(c.sentence);
        EXPECT_EQ(textsOf(tokens), c.texts);
        EXPECT_EQ(SchedulePhrases::lowerWords(tokens), c.lower);
        // Cutting the sentence at each range must give back the typed text, which ties the ranges
        // to the original and not to the lower form.
        for (const Token &token : tokens)
            EXPECT_EQ(c.sentence.sliced(token.range.start, token.range.length()), token.text);
    }
}

TEST(SchedulePhrasesTokens, rangesAreUtf16Positions)
{
    // The party popper lies outside the Basic Multilingual Plane: two code units.
    const QList<Token> tokens = SchedulePhrases::tokens(u"\U0001F389 at Mi\u00e9rcoles\u20138"_s);
    // Stops the test here on a wrong count, because the lines below index four tokens.
    ASSERT_EQ(tokens.size(), 4);
    // The popper takes positions 0 and 1 and the space position 2, so "at" starts at 3. Counting
    // characters instead of code units would give 2.
    EXPECT_EQ(tokens[0].range, (TextRange{3, 5}));
    // The precomposed accented letter is a single code unit, so the nine letters cover 6 to 15,
    // and the dash follows with no gap.
    EXPECT_EQ(tokens[1].range, (TextRange{6, 15}));
    EXPECT_EQ(tokens[2].range, (TextRange{15, 16}));
    EXPECT_EQ(tokens[3].range, (TextRange{16, 17}));
}

TEST(SchedulePhrasesTokens, longTextsAreReadInOnePass)
{
    // 100,000 characters of words, joiners and marks; and one word of 100,000 characters.
    QString mixed;
    // Each round adds 26 code units and seven tokens: the two colons after "12" and the apostrophe
    // after "x" are dropped.
    while (mixed.size() < 100'000)
        mixed += u"at 7:30 don\u2019t \u2013 & 12:: x' "_s;
    const QList<Token> tokens = SchedulePhrases::tokens(mixed);
    // 3,847 rounds are needed to reach 100,000 units, which makes 26,929 tokens; the bound leaves
    // room below that.
    EXPECT_GT(tokens.size(), 20'000);
    EXPECT_EQ(tokens.last().range.end <= mixed.size(), true);
    // Keeps the inner loop running over the whole text, with the word closed by the end of the
    // sentence.
    EXPECT_EQ(SchedulePhrases::tokens(QString(100'000, u'a')).size(), 1);
    // A joiner can continue a word but not start one, so colons alone give no token.
    EXPECT_EQ(SchedulePhrases::tokens(QString(100'000, u':')).size(), 0);
}

TEST(SchedulePhrasesWords, wordReadsEmptyOutOfRange)
{
    const QStringList words{u"at"_s, u"7"_s};
    EXPECT_EQ(SchedulePhrases::word(0, words), u"at");
    EXPECT_EQ(SchedulePhrases::word(1, words), u"7");
    EXPECT_EQ(SchedulePhrases::word(-1, words), QString());
    EXPECT_EQ(SchedulePhrases::word(2, words), QString());
}

TEST(SchedulePhrasesWords, phraseTextKeepsWhatLiesBetweenTokens)
{
    const QString sentence = u"at 7:30 p.m., daily"_s;
    const QList<Token> tokens = SchedulePhrases::tokens(sentence);
    // The tokens are at, 7:30, p, m and daily. The span ends with "m", so the stop between "p" and
    // "m" is kept and the one after "m" is left out.
    EXPECT_EQ(SchedulePhrases::phraseText(1, 4, tokens, sentence), u"7:30 p.m");
    EXPECT_EQ(SchedulePhrases::phraseText(0, 1, tokens, sentence), u"at");
    EXPECT_EQ(SchedulePhrases::phraseText(1, 1, tokens, sentence), QString());
    EXPECT_EQ(SchedulePhrases::phraseText(-1, 2, tokens, sentence), QString());
    // There are five tokens, so an end of 6 names one that does not exist; the span is refused as
    // a whole, not shortened.
    EXPECT_EQ(SchedulePhrases::phraseText(3, 6, tokens, sentence), QString());
}

TEST(SchedulePhrasesWords, addPhraseNotesTheFirstImpossibleDate)
{
    // The tokens are February 0, 30 1, and 2, April 3, 31 4, February 5 and 29 6; the comma makes
    // none.
    ReadingState state = ReadingState::start(u"February 30 and April 31, February 29"_s);
    SchedulePhrases::addPhrase(0, 2, SchedulePhrase::Date{2, 30}, state);
    SchedulePhrases::addPhrase(3, 5, SchedulePhrase::Date{4, 31}, state);
    // February 29 counts as a real day, because a date here carries no year.
    SchedulePhrases::addPhrase(5, 7, SchedulePhrase::Date{2, 29}, state);
    // April 31 is impossible as well, but the first one noted stays.
    EXPECT_EQ(state.reading.impossibleDate, u"February 30"_s);
    ASSERT_EQ(state.reading.phrases.size(), 3);
    // An impossible date is still recorded as a phrase, with its text and span unchanged.
    EXPECT_EQ(state.reading.phrases[1], (SchedulePhrase{u"April 31"_s, SchedulePhrase::Date{4, 31}, 3, 5}));
    // Token 2, the "and" between the dates, belongs to no phrase and stays unused.
    EXPECT_EQ(state.used, (QSet<qsizetype>{0, 1, 3, 4, 5, 6}));

    struct Case {
        int month;
        int day;
        bool real;
    };
    // Covers both sides of a month's longest day, and months just outside 1 to 12, for which there
    // is no longest day to compare with.
    const Case cases[] = {{2, 29, true}, {2, 30, false}, {6, 31, false}, {6, 30, true},
                          {12, 31, true}, {13, 1, false}, {0, 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.day);
        // A fresh state for each row, since a date noted by an earlier row would hide the result
        // of the next. The single token "x" makes the span 0 to 1 valid.
        ReadingState one = ReadingState::start(u"x"_s);
        SchedulePhrases::addPhrase(0, 1, SchedulePhrase::Date{c.month, c.day}, one);
        EXPECT_EQ(one.reading.impossibleDate.has_value(), !c.real);
        EXPECT_EQ(one.reading.phrases.size(), 1);
    }
}

TEST(SchedulePhrasesWords, addPhraseIgnoresSpansOfNoTokens)
{
    ReadingState state = ReadingState::start(u"at 7"_s);
    SchedulePhrases::addPhrase(-1, 1, SchedulePhrase::EveryDay{}, state);
    SchedulePhrases::addPhrase(1, 1, SchedulePhrase::EveryDay{}, state);
    // "at 7" has two tokens, so the end 3 is past the last one although the start exists.
    SchedulePhrases::addPhrase(1, 3, SchedulePhrase::EveryDay{}, state);
    EXPECT_TRUE(state.reading.phrases.isEmpty());
    EXPECT_TRUE(state.used.isEmpty());
}

TEST(SchedulePhrasesWords, meridiemAndTwelveHourConversion)
{
    using SchedulePhrases::Meridiem;
    struct Case {
        QStringList words;
        qsizetype index;
        std::optional<Meridiem> meridiem;
    };
    // The second token must be exactly "m", so "a month" is no mark. The rows with nothing after
    // "7" or "p", and the one at index -1, rely on out-of-range words reading as empty.
    const Case cases[] = {
        {{u"7"_s, u"am"_s}, 1, Meridiem{false, 1}},
        {{u"7"_s, u"pm"_s}, 1, Meridiem{true, 1}},
        {{u"7"_s, u"a"_s, u"m"_s}, 1, Meridiem{false, 2}},
        {{u"7"_s, u"p"_s, u"m"_s}, 1, Meridiem{true, 2}},
        {{u"7"_s, u"p"_s}, 1, std::nullopt},
        {{u"7"_s, u"a"_s, u"month"_s}, 1, std::nullopt},
        {{u"7"_s}, 1, std::nullopt},
        {{u"pm"_s}, -1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        EXPECT_EQ(SchedulePhrases::meridiem(c.index, c.words), c.meridiem);
    }
    // Twelve is the special case on both sides: noon stays 12 and midnight becomes 0, while other
    // hours gain 12 only with pm.
    EXPECT_EQ(SchedulePhrases::twelveHourConversion(12, true), 12);
    EXPECT_EQ(SchedulePhrases::twelveHourConversion(7, true), 19);
    EXPECT_EQ(SchedulePhrases::twelveHourConversion(12, false), 0);
    EXPECT_EQ(SchedulePhrases::twelveHourConversion(7, false), 7);
}

TEST(SchedulePhrasesWords, unitsAndRepeats)
{
    for (const char16_t *w : {u"minute", u"minutes", u"min", u"mins"})
        EXPECT_EQ(SchedulePhrases::unitMinutes(w), 1);
    for (const char16_t *w : {u"hour", u"hours", u"hr", u"hrs"})
        EXPECT_EQ(SchedulePhrases::unitMinutes(w), 60);
    // Only lower forms match, so "Minutes" fails, and the single letters "h" and "m" are not
    // units.
    for (const char16_t *w : {u"", u"Minutes", u"day", u"h", u"m"})
        EXPECT_EQ(SchedulePhrases::unitMinutes(w), std::nullopt);

    struct Case {
        QStringList words;
        qsizetype index;
        bool every;
    };
    // The index is that of the number, or of "half" in the third row. "every few 15" repeats
    // through the word two places back, while "every day 30 minutes" has the same shape and is
    // ruled out by "day".
    const Case cases[] = {
        {{u"every"_s, u"15"_s, u"minutes"_s}, 1, true},
        {{u"each"_s, u"2"_s, u"hours"_s}, 1, true},
        {{u"every"_s, u"half"_s, u"an"_s, u"hour"_s}, 1, true},
        {{u"every"_s, u"few"_s, u"15"_s}, 2, true},
        {{u"every"_s, u"day"_s, u"30"_s, u"minutes"_s}, 2, false},
        {{u"for"_s, u"30"_s, u"minutes"_s}, 1, false},
        {{u"30"_s, u"minutes"_s}, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        EXPECT_EQ(SchedulePhrases::isEvery(c.index, c.words), c.every);
    }
}

TEST(SchedulePhrasesWords, tokenIndexFindsTheTokenHoldingAPosition)
{
    // The ranges are 0 to 2 for "at", 4 to 8 for "7:30" and 13 to 18 for "daily"; the emoji takes
    // 10 and 11 and belongs to no token.
    const QList<Token> tokens = SchedulePhrases::tokens(u"at  7:30, \U0001F389 daily"_s);
    struct Case {
        qsizetype position;
        std::optional<qsizetype> index;
    };
    // A range's end is outside it: 7 is the last position of "7:30" and 8 is the comma. Positions
    // before the start and far past the end give nothing.
    const Case cases[] = {{0, 0}, {1, 0}, {2, std::nullopt}, {4, 1}, {7, 1}, {8, std::nullopt},
                          {13, 2}, {17, 2}, {18, std::nullopt}, {-1, std::nullopt}, {1000, std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(SchedulePhrases::tokenIndex(c.position, tokens), c.index);
    }
    EXPECT_EQ(SchedulePhrases::tokenIndex(0, {}), std::nullopt);
}

TEST(SchedulePhrasesWords, leadingDigits)
{
    struct Case {
        QString text;
        QString digits;
        QString rest;
    };
    // The colon stops the prefix in "30:15", and digits of another script count as numbers. An
    // empty QString() equals any empty result, so null and empty need no separate rows.
    const Case cases[] = {
        {u"15th"_s, u"15"_s, u"th"_s},
        {u"30pm"_s, u"30"_s, u"pm"_s},
        {u"30:15"_s, u"30"_s, u":15"_s},
        {u"th"_s, QString(), u"th"_s},
        {u"2024"_s, u"2024"_s, QString()},
        {u"\u0663\u0660st"_s, u"\u0663\u0660"_s, u"st"_s},
        {QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SchedulePhrases::leadingDigits(c.text), c.digits);
        EXPECT_EQ(SchedulePhrases::afterLeadingDigits(c.text), c.rest);
    }
}

TEST(SchedulePhrasesWords, sortByStartIsStable)
{
    // Three phrases start at 1. The middle one has a later end and a different value, so the
    // expected order a1, a2, a3 would break if the sort looked at the end as well.
    QList<SchedulePhrase> phrases{
        {u"b"_s, SchedulePhrase::EveryDay{}, 4, 5},
        {u"a1"_s, SchedulePhrase::EveryDay{}, 1, 2},
        {u"c"_s, SchedulePhrase::EveryDay{}, 7, 8},
        {u"a2"_s, SchedulePhrase::Time{}, 1, 3},
        {u"z"_s, SchedulePhrase::EveryDay{}, 0, 1},
        {u"a3"_s, SchedulePhrase::EveryDay{}, 1, 2},
    };
    SchedulePhrases::sortByStart(phrases);
    QStringList order;
    for (const SchedulePhrase &p : phrases)
        order.append(p.text);
    EXPECT_EQ(order, (QStringList{u"z"_s, u"a1"_s, u"a2"_s, u"a3"_s, u"b"_s, u"c"_s}));
}

TEST(SchedulePhrasesWords, tables)
{
    // The sizes catch a key typed twice, because a hash keeps one entry for equal keys.
    EXPECT_EQ(SchedulePhrases::weekdays().size(), 24);
    // The default of -1 tells a missing word from Sunday, whose number is 0, the value a lookup
    // without a default would return.
    EXPECT_EQ(SchedulePhrases::weekdays().value(u"sun"_s, -1), 0);
    EXPECT_EQ(SchedulePhrases::weekdays().value(u"thurs"_s, -1), 4);
    EXPECT_EQ(SchedulePhrases::weekdays().value(u"saturdays"_s, -1), 6);
    EXPECT_FALSE(SchedulePhrases::weekdays().contains(u"weekday"_s));
    EXPECT_EQ(SchedulePhrases::months().size(), 24);
    EXPECT_EQ(SchedulePhrases::months().value(u"sept"_s, -1), 9);
    EXPECT_EQ(SchedulePhrases::months().value(u"may"_s, -1), 5);
    EXPECT_EQ(SchedulePhrases::numberWords().size(), 21);
    EXPECT_EQ(SchedulePhrases::numberWords().value(u"fortyfive"_s, -1), 45);
    EXPECT_FALSE(SchedulePhrases::numberWords().contains(u"thirteen"_s));
    EXPECT_EQ(SchedulePhrases::ordinalWords().size(), 14);
    EXPECT_EQ(SchedulePhrases::ordinalWords().value(u"twelfth"_s, -1), 12);
    EXPECT_EQ(SchedulePhrases::ambiguousDayAbbreviations(),
              (QSet<QString>{u"sat"_s, u"sun"_s, u"wed"_s, u"mon"_s}));
    EXPECT_EQ(SchedulePhrases::eveningWords().size(), 7);
    EXPECT_EQ(SchedulePhrases::morningWords(), (QSet<QString>{u"morning"_s, u"mornings"_s}));
    EXPECT_TRUE(SchedulePhrases::isRepeatWord(u"each"));
    // The comparison is case-sensitive, so a typed form must be lower-cased before it is asked
    // about.
    EXPECT_FALSE(SchedulePhrases::isRepeatWord(u"Every"));
    EXPECT_EQ(SchedulePhrases::longestDayOfMonth(2), 29);
    EXPECT_EQ(SchedulePhrases::longestDayOfMonth(11), 30);
    EXPECT_EQ(SchedulePhrases::longestDayOfMonth(0), std::nullopt);
    EXPECT_EQ(SchedulePhrases::longestDayOfMonth(13), std::nullopt);
    EXPECT_TRUE(SchedulePhrases::hasEveningWord({u"at"_s, u"7"_s, u"tonight"_s}));
    EXPECT_FALSE(SchedulePhrases::hasEveningWord({u"every"_s, u"morning"_s}));
}

TEST(SchedulePhrasesTokens, negationCuePositionsFallOnTokens)
{
    // The reader maps each cue's first position and the position of its last character onto
    // tokens; both kinds of word must agree on positions, whatever the sentence holds.
    const QString sentence = u"\U0001F389 Mie\u0301rcoles don\u2019t work, 9-5 ex\u0301cept S\u00e1bados; todos menos el lunes"_s;
    // The popper and the combining marks take extra code units early in the sentence, so a
    // tokenizer that counted characters would be off for the cues after them.
    const QList<Token> tokens = SchedulePhrases::tokens(sentence);
    const QList<Negation::Cue> cues = Negation::cues(sentence);
    ASSERT_EQ(cues.size(), 3);
    QStringList mapped;
    for (const Negation::Cue &cue : cues) {
        const auto first = SchedulePhrases::tokenIndex(cue.range.start, tokens);
        // The cue's end is one past its last position, which may already be a space or a comma, so
        // the last token is looked up at end - 1.
        const auto last = SchedulePhrases::tokenIndex(cue.range.end - 1, tokens);
        // Both results are read without a check just below, so the test must stop when either is
        // empty.
        ASSERT_TRUE(first && last);
        // phraseText takes an end one past the last token, hence the + 1.
        mapped.append(SchedulePhrases::phraseText(*first, *last + 1, tokens, sentence));
    }
    // The first cue covers two tokens and the other two cover one each, so both kinds of span are
    // mapped back to the typed text.
    EXPECT_EQ(mapped, (QStringList{u"don\u2019t work"_s, u"ex\u0301cept"_s, u"menos"_s}));
}
