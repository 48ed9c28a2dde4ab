/*
 * Runs short English and Spanish sentences through the negation functions and compares the results
 * with tables of expected cues, words and scopes. Two helpers reduce cues and words to plain
 * strings, so that a row stays readable and a failure prints as text. The table tests put the
 * sentence in a trace, which names the failing row. The last test feeds in more than 100,000
 * characters under a time limit, to catch a walk that grows quadratically.
 */
#include "ondevice_model/Negation.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// "except>" negates what follows, "<excluded" what precedes; a closing cue ends in "|".
QStringList describe(const QString &text)
{
    QStringList out;
    for (const Negation::Cue &cue : Negation::cues(text)) {
        // Cut from the text as typed, not from the folded words, so expected strings keep their
        // case and accents, such as "SALVO>".
        const QString words = text.sliced(cue.range.start, cue.range.length());
        out.append(cue.reach == Negation::Reach::Following ? words + u'>' : u'<' + words);
        if (cue.closing)
            out.last() += u'|';
        // The indexes name the cue's own words.
        const QList<Negation::Word> w = Negation::words(text);
        EXPECT_EQ(cue.range.start, w[cue.first].range.start);
        EXPECT_EQ(cue.range.end, w[cue.last].range.end);
        EXPECT_TRUE(cue.last == cue.first || cue.last == cue.first + 1);
    }
    return out;
}

QStringList wordTexts(const QString &text)
{
    QStringList out;
    for (const Negation::Word &word : Negation::words(text))
        out.append(word.text);
    return out;
}

} // namespace

TEST(Negation, cuesInEnglishAndSpanish)
{
    struct Case {
        QString text;
        QStringList cues;
    };
    // Many rows are pairs that differ in one feature. "Mondays? No." has a closing cue while
    // "Mondays No" has none, because the break marks the answer as a separate reply. "no 5"
    // negates the number, while "No 5" and "No. 5" are read as a label, because of the capital or
    // the period.
    const Case cases[] = {
        {u"every day except Sunday"_s, {u"except>"_s}},
        {u"Sundays excluded"_s, {u"<excluded"_s}},
        {u"weekends no."_s, {u"<no|"_s}},
        {u"Mondays? No."_s, {u"<No|"_s}},
        {u"Mondays No"_s, {}},
        {u"no problem on Mondays"_s, {}},
        {u"no later than 9"_s, {}},
        {u"not sooner than 9"_s, {}},
        {u"not only Mondays"_s, {}},
        {u"no longer on Mondays"_s, {u"no longer>"_s}},
        {u"Mondays don't work"_s, {u"<don't work"_s}},
        {u"Mondays don\u2019t work"_s, {u"<don\u2019t work"_s}},
        {u"Mondays cannot, sorry"_s, {u"cannot>"_s}},
        {u"not possible on Fridays"_s, {u"<not possible"_s}},
        {u"Fridays not"_s, {u"<not|"_s}},
        {u"not Fridays"_s, {u"not>"_s}},
        {u"no good"_s, {u"<no good"_s}},
        {u"Mondays off"_s, {u"<off"_s}},
        {u"Friday off"_s, {u"<off"_s}},
        {u"5 off"_s, {u"<off"_s}},
        {u"turn off the Mac"_s, {}},
        {u"Turn off"_s, {}},
        {u"off"_s, {}},
        {u"Christmas off"_s, {u"<off"_s}},
        {u"Friday off request"_s, {}},
        {u"everything but Mondays"_s, {u"but>"_s}},
        {u"weekdays but not Fridays"_s, {u"but>"_s, u"not>"_s}},
        {u"small but fast"_s, {}},
        {u"todos menos el lunes"_s, {u"menos>"_s}},
        {u"dos menos uno"_s, {}},
        {u"sin lunes"_s, {u"sin>"_s}},
        {u"rather than Monday"_s, {u"rather than>"_s}},
        {u"other than Monday"_s, {u"other than>"_s}},
        {u"apart from Monday"_s, {u"apart from>"_s}},
        {u"outside of work hours"_s, {u"outside of>"_s}},
        {u"outside hours"_s, {u"outside>"_s}},
        {u"save Mondays"_s, {u"save>"_s}},
        {u"save the file"_s, {}},
        {u"daily excl. weekends"_s, {u"excl>"_s}},
        {u"No. 5"_s, {}},
        {u"No 5"_s, {}},
        {u"no 5"_s, {u"no>"_s}},
        {u"No Mondays"_s, {u"No>"_s}},
        {u"never on weekends, nor holidays"_s, {u"never>"_s, u"nor>"_s}},
        // Folding: case and accents do not matter; positions are those of the text as typed.
        {u"NING\u00daN lunes, SALVO el martes"_s, {u"SALVO>"_s}},
        {u"Nadie los mi\u00e9rcoles"_s, {u"Nadie>"_s}},
        {u"TODO MENOS el s\u00e1bado"_s, {u"MENOS>"_s}},
        {u"todo me\u0301nos el sa\u0301bado"_s, {u"me\u0301nos>"_s}},
        {u"\U0001F389 Sundays excluded \U0001F389"_s, {u"<excluded"_s}},
        {QString(), {}},
        {u"\u2019\u2019 -- ?!"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(describe(c.text), c.cues);
        // An empty expected list means no negation, so each row checks `hasNegation` as well.
        EXPECT_EQ(Negation::hasNegation(c.text), !c.cues.isEmpty());
    }
}

TEST(Negation, wordsAndTheirMarks)
{
    struct Case {
        QString text;
        QStringList words;
    };
    // A joiner stays inside a word only with a letter or number right after it: "9-5" is one word,
    // but "Mon- Fri" loses its hyphen. The emoji, the lone surrogate and the NUL character
    // separate words without stopping the walk.
    const Case cases[] = {
        {u"9-5 daily"_s, {u"9-5"_s, u"daily"_s}},
        {u"Mon- Fri"_s, {u"mon"_s, u"fri"_s}},
        {u"Mi\u00e9rcoles"_s, {u"miercoles"_s}},
        {u"Mie\u0301rcoles"_s, {u"miercoles"_s}},
        {u"DON\u2019T rock' n\u2019"_s, {u"don't"_s, u"rock"_s, u"n"_s}},
        {u"a\U0001F389b"_s, {u"a"_s, u"b"_s}},
        {u"x"_s + QChar(0xD800) + u"y\u0000z"_s, {u"x"_s, u"y"_s, u"z"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(wordTexts(c.text), c.words);
    }

    const QList<Negation::Word> accented = Negation::words(u"Mi\u00e9rcoles no"_s);
    ASSERT_EQ(accented.size(), 2);
    EXPECT_TRUE(accented[0].capitalized);
    EXPECT_FALSE(accented[1].capitalized);
    // The accented letter is one UTF-16 unit here, so the nine letters span 0 to 9.
    EXPECT_EQ(accented[0].range, (TextRange{0, 9}));

    const QList<Negation::Word> list = Negation::words(u"Mon, Tue. wed ... ; thu!?"_s);
    // ASSERT stops the test here, since the indexing below needs four words.
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].breakAfter, QChar(u','));
    EXPECT_FALSE(list[0].period);
    EXPECT_EQ(list[1].breakAfter, QChar(u'.'));
    EXPECT_TRUE(list[1].period);
    // A space stands before the dots, yet the first mark in the gap counts, and the later ";" does
    // not.
    EXPECT_EQ(list[2].breakAfter, QChar(u'.'));
    EXPECT_EQ(list[3].breakAfter, QChar(u'!'));
    EXPECT_FALSE(list[3].period);

    const QList<Negation::Word> noBreak = Negation::words(u"at 7 \u2013 9"_s);
    for (const Negation::Word &word : noBreak)
        EXPECT_EQ(word.breakAfter, std::nullopt);
}

TEST(Negation, scopes)
{
    struct Case {
        QString text;
        qsizetype ahead;
        qsizetype behind;
        bool list;
        QSet<qsizetype> scope;
    };
    // The sets hold word indexes. In "except on the Monday" the target is three words past the
    // cue, so an `ahead` of 3 reaches it and 2 does not: skipped function words still use up the
    // distance. In "except New Year Day off" both cues reach the same name, and the set merges
    // them. With `list` and an `ahead` of 1, the run after "except" stops at 1 + 2 = 3 words.
    const Case cases[] = {
        {u"every day except Sunday"_s, 3, 3, false, {3}},
        {u"Sundays excluded"_s, 3, 3, false, {0}},
        {u"except on the Monday"_s, 3, 3, false, {3}},
        {u"except on the Monday"_s, 2, 3, false, {}},
        {u"except New Year Day off"_s, 3, 3, false, {1, 2, 3}},
        {u"Big New Year off"_s, 3, 3, false, {0, 1, 2}},
        {u"Mondays. The off"_s, 3, 3, false, {}},
        {u"Mondays. no"_s, 3, 3, false, {0}},
        {u"not Mondays, fridays or Sundays but Tuesdays"_s, 3, 3, false, {1}},
        {u"not Mondays, Fridays"_s, 3, 3, false, {1, 2}},
        {u"not Mondays or Sundays but Tuesdays"_s, 3, 3, true, {1, 2, 3}},
        {u"not Mondays, Fridays"_s, 3, 3, true, {1}},
        {u"not, Mondays"_s, 3, 3, true, {}},
        {u"except a b c d e f g"_s, 1, 3, true, {1, 2, 3}},
        {QString(), 3, 3, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Negation::scopes(Negation::words(c.text), c.text, c.ahead, c.behind, c.list), c.scope);
    }
    // Words that do not belong to the text never give indexes outside them.
    EXPECT_TRUE(Negation::scopes({}, u"every day except Sunday"_s, 3, 3, false).isEmpty());
}

TEST(Negation, isNegated)
{
    // The word "Sunday" covers 17 to 23, end excluded. Part of it is enough to match, but {23, 25}
    // holds just the comma and the space, which belong to no word.
    const QString text = u"every day except Sunday, at 9"_s;
    EXPECT_TRUE(Negation::isNegated(TextRange{17, 23}, text, 3, 3, false));
    EXPECT_TRUE(Negation::isNegated(TextRange{18, 19}, text, 3, 3, false));
    EXPECT_FALSE(Negation::isNegated(TextRange{28, 29}, text, 3, 3, false));
    EXPECT_FALSE(Negation::isNegated(TextRange{17, 17}, text, 3, 3, false));
    EXPECT_FALSE(Negation::isNegated(TextRange{23, 25}, text, 3, 3, false));

    EXPECT_TRUE(Negation::isNegated(u"SUNDAY"_s, text, 3, 3));
    EXPECT_FALSE(Negation::isNegated(u"every day"_s, text, 3, 3));
    EXPECT_FALSE(Negation::isNegated(u"Monday"_s, text, 3, 3));
    // No words at all, then nine words against a text of six: both are turned away before the
    // search.
    EXPECT_FALSE(Negation::isNegated(u"..."_s, text, 3, 3));
    EXPECT_FALSE(Negation::isNegated(u"a b c d e f g h i"_s, text, 3, 3));
    EXPECT_TRUE(Negation::isNegated(u"s\u00e1bado"_s, u"todos menos el SA\u0301BADO"_s, 3, 3));
    // The first occurrence counts, found by whole words after a partial match.
    EXPECT_TRUE(Negation::isNegated(u"new year day"_s, u"new year new year day excluded"_s, 3, 3));
}

TEST(Negation, longAndDamagedTextsStayLinear)
{
    QString text;
    // Each pass adds 43 UTF-16 units and five cues, so 2326 passes exceed 100,000 units and give
    // 11,630 cues, above the 10,000 expected below.
    while (text.size() < 100'000)
        text += u"no not except Mondays off; weekends no. \u2019- "_s;
    text += QChar(0xDC00);
    QElapsedTimer timer;
    timer.start();
    const QList<Negation::Cue> cues = Negation::cues(text);
    const QSet<qsizetype> scope = Negation::scopes(Negation::words(text), text, 3, 3, true);
    EXPECT_GT(cues.size(), 10'000);
    EXPECT_FALSE(scope.isEmpty());
    EXPECT_TRUE(Negation::isNegated(u"weekends"_s, text, 3, 3));
    // Generous for a loaded machine: a quadratic walk over 100,000 characters would take minutes.
    EXPECT_LT(timer.elapsed(), 20'000);
    // One word of 100,000 letters exercises the loop inside a word rather than the one between
    // words.
    EXPECT_TRUE(Negation::cues(QString(100'000, u'n')).isEmpty());
}
