/*
 * Finds negation cues by word tables and neighbouring words, then works out which words each cue
 * negates. `words` cuts the text into folded words with their positions and punctuation, `cues`
 * picks a rule for a word from it and its neighbours, and `scopes` spreads every cue over word
 * indexes. Both forms of `isNegated` end in a lookup in that index set; the phrase form first
 * finds the phrase and passes its range on. The functions share word indexes, so the words given
 * to `scopes` must come from the same text. Nothing is kept between calls except the tables.
 */
#include "ondevice_model/Negation.h"

#include "text/Text.h"

#include <algorithm>
#include <initializer_list>

using namespace Qt::Literals::StringLiterals;

namespace {

// Word tables: built once, on first use (C++ makes that safe when several threads arrive at
// once), then only read.

using WordSet = QSet<QString>;

// Words that complete a verdict on what came before. After "no", "not" or a contraction they join
// the cue and turn it backwards: "Mondays don't work" negates "Mondays", not "work". Entries here
// and in the other tables are lower case without accents, because they are compared with folded
// text.
const WordSet &fillers()
{
    static const WordSet set{u"work"_s,     u"works"_s,   u"possible"_s, u"included"_s, u"available"_s,
                             u"ok"_s,       u"okay"_s,    u"good"_s,     u"suitable"_s, u"doable"_s,
                             u"convenient"_s, u"an"_s,    u"allowed"_s,  u"wanted"_s,   u"needed"_s,
                             u"necessary"_s, u"suit"_s,   u"suits"_s,    u"fit"_s,      u"fits"_s,
                             u"go"_s,       u"option"_s};
    return set;
}

const WordSet &standAloneCues()
{
    static const WordSet set{u"never"_s,   u"except"_s,  u"excluding"_s, u"without"_s, u"unless"_s,
                             u"nor"_s,     u"neither"_s, u"besides"_s,   u"outside"_s, u"nothing"_s,
                             u"nobody"_s,  u"none"_s,    u"excepto"_s,   u"salvo"_s,   u"sin"_s,
                             u"nada"_s,    u"nadie"_s,   u"ninguno"_s,   u"ninguna"_s, u"tampoco"_s};
    return set;
}

const WordSet &trailingCues()
{
    static const WordSet set{u"excluded"_s, u"skipped"_s, u"excepted"_s};
    return set;
}

const WordSet &universalWords()
{
    static const WordSet set{u"anything"_s,   u"anywhere"_s,   u"anyone"_s,   u"anybody"_s,
                             u"everything"_s, u"everywhere"_s, u"everyone"_s, u"all"_s,
                             u"any"_s,        u"every"_s,      u"nothing"_s,  u"nowhere"_s};
    return set;
}

const WordSet &spanishUniversalWords()
{
    static const WordSet set{u"todos"_s, u"todo"_s,       u"todas"_s, u"toda"_s,
                             u"cualquier"_s, u"cualquiera"_s, u"nada"_s, u"nadie"_s};
    return set;
}

const WordSet &idioms()
{
    static const WordSet set{u"rush"_s,  u"problem"_s,  u"problems"_s, u"worries"_s, u"worry"_s,
                             u"hurry"_s, u"pressure"_s, u"matter"_s,   u"doubt"_s,   u"idea"_s,
                             u"prisa"_s, u"problema"_s, u"pasa"_s};
    return set;
}

const WordSet &objectsOfSave()
{
    static const WordSet set{u"monday"_s,   u"tuesday"_s,   u"wednesday"_s,  u"thursday"_s, u"friday"_s,
                             u"saturday"_s, u"sunday"_s,    u"mondays"_s,    u"tuesdays"_s, u"wednesdays"_s,
                             u"thursdays"_s, u"fridays"_s,  u"saturdays"_s,  u"sundays"_s,  u"weekends"_s,
                             u"weekend"_s,  u"weekdays"_s,  u"holidays"_s,   u"for"_s};
    return set;
}

const WordSet &timeWordsBeforeOff()
{
    static const WordSet set{u"mondays"_s,  u"tuesdays"_s, u"wednesdays"_s, u"thursdays"_s, u"fridays"_s,
                             u"saturdays"_s, u"sundays"_s, u"monday"_s,     u"tuesday"_s,   u"wednesday"_s,
                             u"thursday"_s, u"friday"_s,   u"saturday"_s,   u"sunday"_s,    u"weekends"_s,
                             u"weekend"_s,  u"weekdays"_s, u"holidays"_s,   u"mornings"_s,  u"evenings"_s,
                             u"nights"_s,   u"afternoons"_s, u"noon"_s,     u"midnight"_s,  u"am"_s,
                             u"pm"_s};
    return set;
}

// Consulted for a capitalized word before "off", where "Turn off" would otherwise pass as a name
// like "Christmas off". In lower case these words already fail the other tests.
const WordSet &blockingWordsBeforeOff()
{
    static const WordSet set{u"drop"_s,  u"dropped"_s, u"kick"_s,    u"kicked"_s, u"log"_s,   u"logged"_s,
                             u"sign"_s,  u"signed"_s,  u"turn"_s,    u"turned"_s, u"take"_s,  u"took"_s,
                             u"switch"_s, u"cut"_s,    u"pay"_s,     u"paid"_s,   u"show"_s,  u"set"_s,
                             u"back"_s,  u"write"_s,   u"written"_s, u"day"_s,    u"time"_s,  u"fall"_s,
                             u"fell"_s,  u"come"_s,    u"send"_s,    u"sent"_s,   u"head"_s,  u"tip"_s,
                             u"top"_s,   u"clock"_s};
    return set;
}

const WordSet &wordsAfterOff()
{
    static const WordSet set{u"request"_s, u"requests"_s, u"requested"_s};
    return set;
}

const WordSet &contrastWords()
{
    static const WordSet set{u"but"_s, u"pero"_s, u"sino"_s, u"instead"_s, u"rather"_s};
    return set;
}

// Words stepped over in the search for the negated word, so that "except on the Monday" reaches
// "monday". They still count towards the distance, and list runs in `scopes` do not skip them.
const WordSet &functionWords()
{
    static const WordSet set{
        u"in"_s,     u"on"_s,      u"at"_s,     u"from"_s,   u"by"_s,        u"the"_s,     u"a"_s,
        u"an"_s,     u"my"_s,      u"our"_s,    u"your"_s,   u"their"_s,     u"for"_s,     u"to"_s,
        u"of"_s,     u"any"_s,     u"do"_s,     u"does"_s,   u"did"_s,       u"run"_s,     u"use"_s,
        u"it"_s,     u"that"_s,    u"this"_s,   u"these"_s,  u"those"_s,     u"sent"_s,    u"during"_s,
        u"before"_s, u"after"_s,   u"until"_s,  u"with"_s,   u"via"_s,       u"inside"_s,  u"using"_s,
        u"be"_s,     u"is"_s,      u"are"_s,    u"was"_s,    u"were"_s,      u"will"_s,    u"would"_s,
        u"been"_s,   u"being"_s,   u"also"_s,   u"too"_s,    u"all"_s,       u"work"_s,    u"or"_s,
        u"and"_s,    u"nor"_s,     u"even"_s,   u"ever"_s,   u"done"_s,      u"deliver"_s, u"delivered"_s,
        u"start"_s,  u"started"_s, u"it's"_s,   u"there's"_s, u"i"_s,        u"we"_s,      u"me"_s,
        u"us"_s,     u"see"_s,     u"saw"_s,    u"seen"_s,   u"look"_s,      u"find"_s,    u"come"_s,
        u"came"_s,   u"can"_s,     u"could"_s,  u"have"_s,   u"had"_s,       u"has"_s,     u"get"_s,
        u"got"_s,    u"open"_s,    u"opened"_s, u"need"_s,   u"want"_s,      u"go"_s,      u"went"_s,
        u"son"_s,    u"es"_s,      u"el"_s,     u"la"_s,     u"los"_s,       u"las"_s,     u"de"_s,
        u"del"_s,    u"para"_s,    u"que"_s,    u"un"_s,     u"una"_s,       u"en"_s,      u"por"_s};
    return set;
}

bool isWholeNumber(const QString &text)
{
    return Text::parseInteger(text).has_value();
}

bool breaksAmong(const std::optional<QChar> &mark, QStringView marks)
{
    return mark && marks.contains(*mark);
}

bool endsSentence(const Negation::Word &word)
{
    return breaksAmong(word.breakAfter, u".?!");
}

bool isWordJoiner(QStringView character)
{
    return character == u"'" || character == u"\u2019" || character == u"-";
}

} // namespace

QList<Negation::Word> Negation::words(const QString &text)
{
    QList<Word> found;
    if (text.isEmpty())
        return found;
    const QList<qsizetype> boundaries = Text::graphemeBoundaries(text);
    const qsizetype count = boundaries.size() - 1;
    const auto at = [&](qsizetype k) {
        return QStringView(text).sliced(boundaries[k], boundaries[k + 1] - boundaries[k]);
    };
    const auto isLetterOrNumber = [&](qsizetype k) { return k < count && Text::isLetterOrNumber(at(k)); };

    qsizetype k = 0;
    while (k < count) {
        if (!isLetterOrNumber(k)) {
            ++k;
            continue;
        }
        qsizetype past = k + 1;
        while (past < count) {
            // A joiner is taken together with the letter or number after it. In "9-5" the end
            // moves from 1 to 3, while in "Mon- Fri" the space after the hyphen ends the word.
            if (isLetterOrNumber(past))
                ++past;
            else if (isWordJoiner(at(past)) && isLetterOrNumber(past + 1))
                past += 2;
            else
                break;
        }
        Word word;
        word.range = TextRange{boundaries[k], boundaries[past]};
        // The range keeps the typed positions while the text is folded, since folding can change
        // the length. Straightening the apostrophe lets one "n't" test in `cues` cover both
        // spellings.
        word.text = Text::fold(text.sliced(word.range.start, word.range.length())).replace(u'\u2019', u'\'');
        word.period = past < count && at(past) == u".";
        // Stops at the first mark or the next word. For "wed ... ;" the mark is ".", though
        // `period` stays false because a space follows the word. Each gap is scanned once here,
        // which keeps the walk linear.
        for (qsizetype q = past; q < count && !isLetterOrNumber(q); ++q) {
            const QStringView character = at(q);
            if (character.size() == 1 && QStringView(u",;:.?!").contains(character[0])) {
                word.breakAfter = character[0];
                break;
            }
        }
        word.capitalized = QChar::isUpper(Text::firstScalar(at(k)));
        found.append(word);
        k = past;
    }
    return found;
}

QList<Negation::Cue> Negation::cues(const QString &text)
{
    const QList<Word> w = words(text);
    const qsizetype n = w.size();
    QList<Cue> found;
    const auto add = [&](qsizetype first, qsizetype last, Reach reach, bool closing = false) {
        found.append(Cue{TextRange{w[first].range.start, w[last].range.end}, reach, first, last, closing});
    };

    qsizetype i = 0;
    // Rule order matters: the first branch that fits decides, so exceptions such as "no later"
    // stand before the general "no" and "not". A two-word match moves on by two, which keeps cues
    // from overlapping.
    while (i < n) {
        const QString &t = w[i].text;
        const QString next = i + 1 < n ? w[i + 1].text : QString();
        const QString prev = i > 0 ? w[i - 1].text : QString();
        // True for "No. 5" as well, because of the period; the "no" branch therefore looks for a
        // whole number next before it calls the word a closing reply.
        const bool atSentenceEnd = i == n - 1 || endsSentence(w[i]);
        qsizetype step = 1;

        // "not" that does not end a sentence reads like "don't".
        const auto contraction = [&] {
            if (fillers().contains(next)) {
                add(i, i + 1, Reach::Preceding);
                step = 2;
            } else {
                add(i, i, Reach::Following);
            }
        };

        // These phrases set a limit or add to something, as in "no later than 9" and "not only
        // Mondays", so both words pass without a cue.
        if (((t == u"no" || t == u"not") && (next == u"later" || next == u"sooner"))
            || (t == u"not" && next == u"only")) {
            step = 2;
        } else if (t == u"no") {
            if (next == u"longer") {
                add(i, i + 1, Reach::Following);
                step = 2;
            } else if (atSentenceEnd && !(w[i].period && isWholeNumber(next))) {
                // A capitalized "No" straight after a word, with no break between, is no reply
                // that closes the sentence; after a break ("Mondays? No.") it is one.
                if (!(i > 0 && w[i].capitalized && !w[i - 1].breakAfter))
                    add(i, i, Reach::Preceding, /*closing=*/true);
            } else if (isWholeNumber(next) && (w[i].period || w[i].capitalized)) {
                // "No. 5", "No 5": a numbered item.
            } else if (idioms().contains(next)) {
                // "no problem", "no rush".
            } else if (fillers().contains(next)) {
                add(i, i + 1, Reach::Preceding);
                step = 2;
            } else {
                add(i, i, Reach::Following);
            }
        } else if (t == u"not") {
            if (atSentenceEnd)
                add(i, i, Reach::Preceding, /*closing=*/true);
            else
                contraction();
        } else if (t == u"cannot" || t.endsWith(u"n't")) {
            contraction();
        } else if (t == u"excl" || standAloneCues().contains(t)) {
            if (t == u"outside" && next == u"of") {
                add(i, i + 1, Reach::Following);
                step = 2;
            } else {
                add(i, i, Reach::Following);
            }
        } else if (t == u"menos" && spanishUniversalWords().contains(prev)) {
            add(i, i, Reach::Following);
        } else if (trailingCues().contains(t)) {
            add(i, i, Reach::Preceding);
        } else if (t == u"off" && i > 0) {
            // A time word or a number is enough, and so is a capitalized word that is not blocked.
            // "Christmas off" passes by its capital, "turn off" passes none of the three.
            const bool candidate = timeWordsBeforeOff().contains(prev) || isWholeNumber(prev)
                || (w[i - 1].capitalized && !blockingWordsBeforeOff().contains(prev));
            if (candidate && !wordsAfterOff().contains(next))
                add(i, i, Reach::Preceding);
        } else if ((t == u"other" || t == u"rather") && next == u"than") {
            add(i, i + 1, Reach::Following);
            step = 2;
        } else if (t == u"apart" && next == u"from") {
            add(i, i + 1, Reach::Following);
            step = 2;
        } else if (t == u"but" && (universalWords().contains(prev) || next == u"not")) {
            // "but" means "except" after a universal word, and also counts before "not"; "weekdays
            // but not Fridays" then gives two cues, since only one word is consumed. "small but
            // fast" gives none.
            add(i, i, Reach::Following);
        } else if (t == u"save" && objectsOfSave().contains(next)) {
            add(i, i, Reach::Following);
        }
        i += step;
    }
    return found;
}

// Each cue is handled by itself and the results are merged in a set, so words reached twice count
// once. A backward or plain forward cue picks the nearest word that is not a function word, plus a
// capitalized name around it; a forward cue with `list` takes a run.
QSet<qsizetype> Negation::scopes(const QList<Word> &words, const QString &text, qsizetype ahead, qsizetype behind,
                                 bool list)
{
    QSet<qsizetype> negated;
    const qsizetype n = words.size();
    const WordSet &function = functionWords();
    const auto isFunction = [&](qsizetype p) { return function.contains(words[p].text); };

    for (const Cue &cue : cues(text)) {
        // The caller supplies the words; indexes of cues found in the text must still fit them.
        if (cue.first < 0 || cue.last >= n)
            continue;
        if (cue.reach == Reach::Preceding) {
            for (qsizetype p = cue.first - 1; p >= 0 && cue.first - p <= behind; --p) {
                // A closing "no" may look past a sentence end, since it answers what came before:
                // "Mondays. no" negates "Mondays". Other backward cues stop there.
                const bool blockedByBreak = !cue.closing && endsSentence(words[p]);
                if (isFunction(p)) {
                    if (blockedByBreak)
                        break;
                    continue;
                }
                if (blockedByBreak)
                    break;
                negated.insert(p);
                // A capitalized name may run over several words ("New Year off").
                if (words[p].capitalized) {
                    // Goes back over at most two more words: for "Big New Year off" index 2 is
                    // found first, then 1 and 0.
                    for (qsizetype q = p - 1; q >= 0 && q >= p - 2; --q) {
                        if (!words[q].capitalized || isFunction(q) || words[q].breakAfter)
                            break;
                        negated.insert(q);
                    }
                }
                break;
            }
        } else if (!list) {
            for (qsizetype p = cue.last + 1; p < n && p - cue.last <= ahead; ++p) {
                if (isFunction(p))
                    continue;
                negated.insert(p);
                // Punctuation is not checked here, so "not Mondays, Fridays" negates both days;
                // without the capital, "fridays" would be left out.
                for (qsizetype q = p + 1; q < n && q <= p + 2; ++q) {
                    if (!words[q].capitalized || isFunction(q))
                        break;
                    negated.insert(q);
                }
                break;
            }
        } else if (!breaksAmong(words[cue.last].breakAfter, u",;.?!")) {
            qsizetype taken = 0;
            // Function words are taken and counted here. A contrast word ends the run before it is
            // added, a break after. "not Mondays or Sundays but Tuesdays" with an `ahead` of 3
            // gives 1, 2 and 3 and leaves out 4 and 5.
            for (qsizetype p = cue.last + 1; p < n && taken < ahead + 2; ++p) {
                if (contrastWords().contains(words[p].text))
                    break;
                negated.insert(p);
                ++taken;
                if (breaksAmong(words[p].breakAfter, u",;.?!"))
                    break;
            }
        }
    }
    return negated;
}

bool Negation::hasNegation(const QString &text)
{
    return !cues(text).isEmpty();
}

bool Negation::isNegated(TextRange range, const QString &text, qsizetype ahead, qsizetype behind, bool list)
{
    if (range.isEmpty())
        return false;
    const QList<Word> w = words(text);
    std::optional<qsizetype> first;
    qsizetype last = 0;
    for (qsizetype i = 0; i < w.size(); ++i) {
        const TextRange &word = w[i].range;
        // Ranges exclude their end, so one that merely touches a word does not overlap it.
        if (!word.isEmpty() && word.start < range.end && range.start < word.end) {
            if (!first)
                first = i;
            last = i;
        }
    }
    if (!first)
        return false;
    const QSet<qsizetype> negated = scopes(w, text, ahead, behind, list);
    for (qsizetype i = *first; i <= last; ++i) {
        if (negated.contains(i))
            return true;
    }
    return false;
}

bool Negation::isNegated(const QString &phrase, const QString &text, qsizetype ahead, qsizetype behind)
{
    const QList<Word> p = words(phrase);
    const QList<Word> w = words(text);
    const qsizetype m = p.size();
    // The matching below reads p[0], so an empty phrase must leave here.
    if (m == 0 || m > w.size())
        return false;
    // Knuth-Morris-Pratt over word texts, so a long phrase in a long text stays linear.
    QList<qsizetype> fallback(m, 0);
    // fallback[i] is the length of the longest shorter prefix of the phrase that also ends at word
    // i: "new year new" gives 0, 0, 1. After a mismatch the search resumes from that length and
    // need not go back in the text.
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && p[i].text != p[k].text)
            k = fallback[k - 1];
        if (p[i].text == p[k].text)
            ++k;
        fallback[i] = k;
    }
    for (qsizetype i = 0, k = 0; i < w.size(); ++i) {
        while (k > 0 && w[i].text != p[k].text)
            k = fallback[k - 1];
        if (w[i].text == p[k].text)
            ++k;
        // The first match decides, even if a later one has another answer. The match ends at word
        // i, so it starts at i - m + 1: 4 - 3 + 1 = 2 for "new year day" in "new year new year day
        // excluded".
        if (k == m) {
            const TextRange found{w[i - m + 1].range.start, w[i].range.end};
            return isNegated(found, text, ahead, behind, /*list=*/false);
        }
    }
    return false;
}
