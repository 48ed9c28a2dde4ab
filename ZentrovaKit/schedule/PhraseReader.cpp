#include "schedule/PhraseReader.h"

#include "schedule/NegationScope.h"
#include "schedule/PhraseGroups.h"
#include "schedule/ReadingState.h"
#include "schedule/SchedulePhrases.h"
#include "schedule/TimePhrases.h"
#include "text/Text.h"

namespace {

using SchedulePhrases::isOneOf;
using SchedulePhrases::word;

// Patterns are compiled once, while the static holding them is made, so that readers on several
// threads only ever match against finished patterns.
QRegularExpression compiled(const QString &pattern)
{
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    expression.optimize();
    return expression;
}


// The sentence lower-cased character by character, keeping any character whose lower-case form
// has another length ("İ" lowers to two code points) as typed, so that every position found in it
// is the same position in the sentence as typed. What the patterns look for (digits, separators,
// unit words) never contains such a character, so keeping it as typed does not change what is refused.
QString lowerKeepingPositions(const QString &sentence)
{
    QString lowered;
    lowered.reserve(sentence.size());
    for (qsizetype i = 0; i < sentence.size();) {
        const qsizetype length =
            (sentence[i].isHighSurrogate() && i + 1 < sentence.size() && sentence[i + 1].isLowSurrogate()) ? 2 : 1;
        const QString character = sentence.mid(i, length);
        const QString lower = character.toLower();
        lowered += lower.size() == length ? lower : character;
        i += length;
    }
    return lowered;
}

// "every 1.5 hours" cannot be a launchd interval; say which part of the sentence it was.
std::optional<QString> decimalInterval(const QString &sentence)
{
    static const QRegularExpression decimalUnit = compiled(QStringLiteral(R"(\d+[.,]\d+\s*(hours?|hrs?|minutes?|mins?)\b)"));
    static const QRegularExpression decimalWord = compiled(QStringLiteral(R"(\d+[.,]\d+\s*\w+)"));
    const QString lowered = lowerKeepingPositions(sentence);
    if (!decimalUnit.match(lowered).hasMatch())
        return std::nullopt;
    QString quoted = QStringLiteral("1.5 hours");
    const QRegularExpressionMatch match = decimalWord.match(lowered);
    if (match.hasMatch())
        quoted = sentence.mid(match.capturedStart(), match.capturedLength());
    return QStringLiteral("an interval with a decimal (") + quoted
        + QStringLiteral("); use whole minutes, like every 90 minutes");
}

// "the first Monday of the month" is no launchd calendar entry.
std::optional<QString> ordinalWeekday(const ReadingState &state)
{
    for (qsizetype i = 0; i < state.tokens.size(); ++i) {
        const QString w = word(i, state.words);
        if (isOneOf(w, {u"first", u"second", u"third", u"fourth", u"last"})
            && SchedulePhrases::weekdays().contains(word(i + 1, state.words))) {
            return QStringLiteral("the ") + w + u' ' + state.tokens[i + 1].text + QStringLiteral(" of the month");
        }
    }
    return std::nullopt;
}

// Days of the month by their ordinal: "the fifth", "the fifth of every month".
void readOrdinalMonthDays(ReadingState &state)
{
    const QStringList &W = state.words;
    for (qsizetype i = 0; i < state.tokens.size(); ++i) {
        if (word(i - 1, W) != QLatin1String("the"))
            continue;
        const auto ordinal = SchedulePhrases::ordinalWords().constFind(word(i, W));
        if (ordinal == SchedulePhrases::ordinalWords().constEnd())
            continue;
        const int day = *ordinal;
        const QString next = word(i + 1, W);
        if (SchedulePhrases::weekdays().contains(next))
            continue;
        if (next == QLatin1String("day") && word(i + 2, W) != QLatin1String("of"))
            continue;
        if (isOneOf(next, {u"week", u"weeks", u"time", u"hour", u"minute"}))
            continue;
        if (next == QLatin1String("of") && word(i + 3, W) != QLatin1String("month"))
            continue;
        // "the first of the month" and "the first day of ..." are the next stage's.
        if (day == 1 && (next == QLatin1String("of") || next == QLatin1String("day")))
            continue;
        const bool ofEveryMonth = next == QLatin1String("of") && isOneOf(word(i + 2, W), {u"the", u"every", u"each"})
            && word(i + 3, W) == QLatin1String("month");
        SchedulePhrases::addPhrase(i, ofEveryMonth ? i + 4 : i + 1, SchedulePhrase::MonthDay{day}, state);
    }
}

// The first day of the month in words: "start of the month", "first day of each month".
void readFirstOfMonth(ReadingState &state)
{
    const QStringList &W = state.words;
    for (qsizetype i = 0; i < state.tokens.size(); ++i) {
        if (!isOneOf(word(i, W), {u"first", u"start", u"beginning"}))
            continue;
        const qsizetype j = word(i + 1, W) == QLatin1String("day") ? i + 2 : i + 1;
        if (word(j, W) == QLatin1String("of") && isOneOf(word(j + 1, W), {u"the", u"every", u"each"})
            && word(j + 2, W) == QLatin1String("month")) {
            SchedulePhrases::addPhrase(i, j + 3, SchedulePhrase::MonthDay{1}, state);
        }
    }
}

struct CueWords {
    ScheduleCue cue;
    QList<QStringList> sequences;
};

const QList<CueWords> &cueWords()
{
    static const QList<CueWords> table = [] {
        const auto sequences = [](std::initializer_list<const char *> texts) {
            QList<QStringList> result;
            for (const char *text : texts)
                result.append(QString::fromUtf8(text).split(u' '));
            return result;
        };
        return QList<CueWords>{
            {ScheduleCue::Login, sequences({"log in", "login", "logs in", "logging in", "sign in", "signs in", "log on",
                                            "logon", "sign on", "startup", "start up", "starts up", "boot", "boots",
                                            "restart", "restarts"})},
            {ScheduleCue::Wake, sequences({"wake", "wakes", "waking", "woken", "lid", "from sleep"})},
            {ScheduleCue::Network, sequences({"network", "wifi", "wi - fi", "internet", "online", "ethernet", "vpn",
                                              "connect", "connects", "connected"})},
            {ScheduleCue::Folder, sequences({"folder", "directory", "files", "file"})},
            {ScheduleCue::Manual, sequences({"manually", "by hand", "on demand", "run now", "myself"})},
            {ScheduleCue::Idle, sequences({"idle", "inactive", "away", "afk", "not using", "no activity", "not touched"})},
        };
    }();
    return table;
}

// Event words ("when I log in", "after waking").
void readCues(ReadingState &state)
{
    const qsizetype count = state.tokens.size();
    for (const CueWords &entry : cueWords()) {
        for (const QStringList &sequence : entry.sequences) {
            const qsizetype length = sequence.size();
            qsizetype i = 0;
            while (i + length <= count) {
                bool matches = true;
                for (qsizetype k = 0; k < length && matches; ++k)
                    matches = state.words[i + k] == sequence[k] && !state.used.contains(i + k);
                if (matches) {
                    SchedulePhrases::addPhrase(i, i + length, SchedulePhrase::Cue{entry.cue}, state);
                    i += length;
                } else {
                    ++i;
                }
            }
        }
    }
}

// Lengths of time ("every 15 minutes", "half an hour", "hourly").
void readDurations(ReadingState &state)
{
    const QStringList &W = state.words;
    for (qsizetype i = 0; i < state.tokens.size(); ++i) {
        if (state.used.contains(i))
            continue;
        const QString w = W[i];
        if (w == QLatin1String("hourly")) {
            SchedulePhrases::addPhrase(i, i + 1, SchedulePhrase::Duration{60, true}, state);
            continue;
        }
        if (w == QLatin1String("half")) {
            const QString next = word(i + 1, W);
            if ((next == QLatin1String("an") || next == QLatin1String("a")) && word(i + 2, W) == QLatin1String("hour")) {
                SchedulePhrases::addPhrase(i, i + 3, SchedulePhrase::Duration{30, SchedulePhrases::isEvery(i, W)}, state);
                continue;
            }
            if (next == QLatin1String("hour")) {
                SchedulePhrases::addPhrase(i, i + 2, SchedulePhrase::Duration{30, SchedulePhrases::isEvery(i, W)}, state);
                continue;
            }
        }
        if (const std::optional<int> unit = SchedulePhrases::unitMinutes(w);
            unit && SchedulePhrases::isRepeatWord(word(i - 1, W))) {
            SchedulePhrases::addPhrase(i - 1, i + 1, SchedulePhrase::Duration{*unit, true}, state);
            continue;
        }

        std::optional<qint64> count = Text::parseInteger(w);
        qsizetype countLength = 1;
        if (w == QLatin1String("forty") && word(i + 1, W) == QLatin1String("-") && word(i + 2, W) == QLatin1String("five")) {
            count = 45;
            countLength = 3;
        } else if (!count) {
            const auto named = SchedulePhrases::numberWords().constFind(w);
            if (named != SchedulePhrases::numberWords().constEnd())
                count = *named;
        }
        if (!count || *count <= 0)
            continue;
        const std::optional<int> unit = SchedulePhrases::unitMinutes(word(i + countLength, W));
        qint64 minutes = 0;
        // A count too large for any clock ("every 99999999999999999999 minutes") is no length of time.
        if (!unit || __builtin_mul_overflow(*count, qint64(*unit), &minutes))
            continue;
        SchedulePhrases::addPhrase(i, i + countLength + 1,
                                   SchedulePhrase::Duration{minutes, SchedulePhrases::isEvery(i, W)}, state);
    }
}

// A monthly or weekly schedule needs its day, which launchd cannot pick by itself.
std::optional<QString> missingPeriodDay(const ReadingState &state, const QString &padded)
{
    static const QRegularExpression everyMonth = compiled(QStringLiteral(" (every|each) month "));
    static const QRegularExpression everyWeek = compiled(QStringLiteral(" (every|each|once a) week "));
    const ScheduleReading &reading = state.reading;
    if ((padded.contains(QLatin1String(" monthly ")) || everyMonth.match(padded).hasMatch())
        && reading.monthDays().isEmpty() && reading.dates().isEmpty()) {
        return QStringLiteral("monthly with no day of the month (say which day, like the 1st)");
    }
    if (padded.contains(QLatin1String(" weekly ")) || everyWeek.match(padded).hasMatch()) {
        const bool hasWeekdays = std::any_of(reading.phrases.cbegin(), reading.phrases.cend(), [](const SchedulePhrase &p) {
            return std::holds_alternative<SchedulePhrase::Days>(p.value);
        });
        if (!reading.daysUnknown && !hasWeekdays)
            return QStringLiteral("weekly with no day (say which days, like every Monday)");
    }
    return std::nullopt;
}

ScheduleReading refused(const QString &phrase)
{
    ScheduleReading reading;
    reading.unsupported = phrase;
    return reading;
}

} // namespace

const QList<SchedulePhrases::UnsupportedPattern> &SchedulePhrases::unsupportedPatterns()
{
    static const QList<UnsupportedPattern> patterns = [] {
        const QString n = QStringLiteral(R"((\d+|two|three|four|five|six|seven|eight|nine|ten|other|second|few))");
        const auto row = [](const QString &pattern, const char *phrase) {
            return UnsupportedPattern{compiled(pattern), QString::fromUtf8(phrase)};
        };
        return QList<UnsupportedPattern>{
            row(QStringLiteral(" every ") + n + QStringLiteral(" days? "), "every few days"),
            row(QStringLiteral(" every ") + n + QStringLiteral(" weeks? "), "every few weeks"),
            row(QStringLiteral(" every ") + n + QStringLiteral(" months? "), "every few months"),
            row(QStringLiteral(" every ") + n + QStringLiteral(" years? "), "every few years"),
            row(QStringLiteral(" ") + n + QStringLiteral(" times (a|an|per|each|every) "), "several times a day"),
            row(QStringLiteral(" twice "), "twice"),
            row(QStringLiteral(" thrice "), "three times"),
            row(QStringLiteral(" every other "), "every other"),
            row(QStringLiteral(" every second "), "every second"),
            // The tokenizer makes the hyphen of "bi-weekly" a word of its own: " bi - weekly ".
            row(QStringLiteral(" bi(-| - )?weekly "), "biweekly"),
            row(QStringLiteral(" bi(-| - )?monthly "), "bimonthly"),
            row(QStringLiteral(" fortnight(ly)? "), "every two weeks"),
            row(QStringLiteral(" yearly "), "yearly"),
            row(QStringLiteral(" annually "), "yearly"),
            row(QStringLiteral(" every year "), "yearly"),
            row(QStringLiteral(" quarterly "), "quarterly"),
            row(QStringLiteral(" last day "), "the last day of the month"),
            row(QStringLiteral(" end of (the|every|each) month "), "the end of the month"),
            row(QStringLiteral(" seconds "), "seconds"),
            row(QStringLiteral(" (1|one|a) second "), "seconds"),
        };
    }();
    return patterns;
}

ScheduleReading SchedulePhrases::read(const QString &sentence, const QDateTime &now, const QTimeZone &zone)
{
    // The sentence as words, padded with a space at each end for the patterns below.
    ReadingState state = ReadingState::start(sentence);
    const QString padded = u' ' + state.words.join(u' ') + u' ';

    // A decimal interval, seen in the raw sentence: the tokenizer splits "1.5" in two.
    if (const std::optional<QString> decimal = decimalInterval(sentence))
        return refused(*decimal);

    // Schedules launchd has no calendar entry for. "every 1 day" is every day, not every few.
    static const QRegularExpression everyOneDay = compiled(QStringLiteral(" every (1|one) day "));
    const QString normalized = QString(padded).replace(everyOneDay, QStringLiteral(" every day "));
    for (const UnsupportedPattern &row : unsupportedPatterns()) {
        if (row.pattern.match(normalized).hasMatch())
            return refused(row.phrase);
    }

    // A weekday by its place in the month ("the first Monday"), which launchd cannot express.
    if (const std::optional<QString> ordinal = ordinalWeekday(state))
        return refused(*ordinal);

    // Days of the month, event words, lengths of time.
    readOrdinalMonthDays(state);
    readFirstOfMonth(state);
    readCues(state);
    readDurations(state);

    // Times, dates, hour ranges and days, then every phrase in sentence order.
    TimePhrases::read(state, now, zone);
    sortByStart(state.reading.phrases);

    // Negations take out what they reach.
    NegationScope::apply(state);

    // Monthly or weekly without its day.
    if (const std::optional<QString> missing = missingPeriodDay(state, padded)) {
        state.reading.unsupported = *missing;
        return state.reading;
    }

    // Which phrases belong to one part of the sentence.
    PhraseGroups::fill(state);

    // Times whose morning or evening stays open.
    for (const SchedulePhrase &phrase : state.reading.phrases) {
        const auto *time = std::get_if<SchedulePhrase::Time>(&phrase.value);
        const auto *range = std::get_if<SchedulePhrase::Range>(&phrase.value);
        if ((time && !time->ampmKnown) || (range && !range->ampmKnown))
            state.reading.ambiguousTimes.append(phrase.text);
    }
    return state.reading;
}
