/*
 * Reads clock times, dates, hour ranges and weekdays from a tokenised sentence and adds them to
 * the reading as phrases. The passes share one state: the words, the tokens with their places in
 * the sentence, the set of used tokens, and the phrases found so far. Times are first read with
 * their half of the day left open where the words do not settle it, and later passes close that
 * gap or join two times into a range. Weekdays come last, from tokens that no earlier phrase has
 * taken.
 */
#include "schedule/TimePhrases.h"

#include "schedule/ReadingState.h"
#include "schedule/SchedulePhrases.h"
#include "text/Text.h"

#include <QSet>
#include <algorithm>
#include <initializer_list>

using SchedulePhrases::addPhrase;
using SchedulePhrases::isOneOf;
using SchedulePhrases::word;

namespace {

std::optional<int> weekdayOf(const QString &word)
{
    const auto &table = SchedulePhrases::weekdays();
    const auto it = table.constFind(word);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<int> monthOf(const QString &word)
{
    const auto &table = SchedulePhrases::months();
    const auto it = table.constFind(word);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

bool isTwelveHour(qint64 hour)
{
    return hour >= 1 && hour <= 12;
}

bool isDayOfMonth(qint64 day)
{
    return day >= 1 && day <= 31;
}

// Now's day in the zone; an invalid zone leaves now in its own.
QDate todayOf(const QDateTime &now, const QTimeZone &zone)
{
    return zone.isValid() && now.isValid() ? now.toTimeZone(zone).date() : now.date();
}

// The date `days` after now's day, as a phrase value. The calendar gives no month or day for an
// invalid date; those count as 1, so a bad clock never stops a reading.
SchedulePhrase::Date dateAhead(const QDateTime &now, const QTimeZone &zone, qint64 days)
{
    const QDate today = todayOf(now, zone);
    QDate day = today.addDays(days);
    // A day beyond what QDate can hold falls back to today.
    if (!day.isValid())
        day = today;
    return SchedulePhrase::Date{day.isValid() ? day.month() : 1, day.isValid() ? day.day() : 1};
}

// "7:30", "7:30pm", "7:30 p.m.", "19:30", "0:15".
void readClock(ReadingState &state, qsizetype i)
{
    const QString &w = state.words[i];
    // The caller has checked that the word contains a colon, so the position is never -1 and both
    // slices are in bounds.
    const qsizetype colon = w.indexOf(u':');
    const std::optional<qint64> hour = Text::parseInteger(QStringView(w).first(colon));
    const QStringView rest = QStringView(w).sliced(colon + 1);
    // Splits "30pm" into "30" and "pm", so a marker written without a space is found as well.
    const QString minuteDigits = SchedulePhrases::leadingDigits(rest);
    const QString suffix = SchedulePhrases::afterLeadingDigits(rest);
    const std::optional<qint64> minute = Text::parseInteger(minuteDigits);
    // Two minute digits are required: "7:05" is a time, "7:5" is not.
    if (!hour || !minute || Text::graphemeCount(minuteDigits) != 2 || *minute >= 60)
        return;

    std::optional<bool> pm;
    qsizetype length = 1;
    if (suffix == u"pm" || suffix == u"am") {
        pm = suffix == u"pm";
    } else if (suffix.isEmpty()) {
        // A marker in the following words belongs to the phrase, so its length is added to the
        // tokens taken.
        if (const auto meridiem = SchedulePhrases::meridiem(i + 1, state.words)) {
            pm = meridiem->pm;
            length += meridiem->length;
        }
    }
    int hourOfDay = 0;
    if (pm) {
        // A marked hour must be 1 to 12, so "19:30 pm" gives no phrase.
        if (!isTwelveHour(*hour))
            return;
        hourOfDay = SchedulePhrases::twelveHourConversion(int(*hour), *pm);
    } else {
        if (*hour < 0 || *hour > 23)
            return;
        hourOfDay = int(*hour);
    }
    // Hours 0 and 13 to 23 can mean just one time of day. An unmarked 1 to 12 stays open for
    // adjustMorningAndEvening: "19:30" is known, "7:30" is not.
    const bool known = pm.has_value() || !isTwelveHour(*hour);
    addPhrase(i, i + length, SchedulePhrase::Time{hourOfDay, int(*minute), known}, state);
}

// A word that reads as an integer, alone or with its neighbours.
void readPlainNumber(ReadingState &state, qsizetype i, qint64 n)
{
    const QStringList &w = state.words;

    // "7.30", "19 45": an hour and two minute digits with exactly one "." or space between.
    if (n < 24 && i + 1 < state.tokens.size() && Text::graphemeCount(w[i + 1]) == 2) {
        const std::optional<qint64> minute = Text::parseInteger(w[i + 1]);
        // The gap is taken from the sentence itself, because the words no longer show what stood
        // between them. "7.30" and "7 30" pass, "7, 30" does not.
        const qsizetype gapStart = state.tokens[i].range.end;
        const QStringView gap = QStringView(state.sentence).sliced(gapStart, state.tokens[i + 1].range.start - gapStart);
        if (minute && *minute < 60 && (gap == u"." || gap == u" ")
            && !SchedulePhrases::unitMinutes(word(i + 2, w))) {
            if (const auto meridiem = SchedulePhrases::meridiem(i + 2, w)) {
                if (isTwelveHour(n)) {
                    addPhrase(i, i + 2 + meridiem->length,
                              SchedulePhrase::Time{SchedulePhrases::twelveHourConversion(int(n), meridiem->pm),
                                                   int(*minute), true},
                              state);
                }
            } else if (n >= 0) {
                addPhrase(i, i + 2, SchedulePhrase::Time{int(n), int(*minute), !isTwelveHour(n)}, state);
            }
            // The pair is settled even if no phrase was added: "19 45 pm" must not go on to be
            // tried as a date or a bare hour.
            return;
        }
    }
    // "7 pm", "7 p.m.".
    if (const auto meridiem = SchedulePhrases::meridiem(i + 1, w)) {
        if (isTwelveHour(n))
            addPhrase(i, i + 1 + meridiem->length,
                      SchedulePhrase::Time{SchedulePhrases::twelveHourConversion(int(n), meridiem->pm), 0, true},
                      state);
        // "13 pm" ends here without a phrase instead of being tried as a bare hour.
        return;
    }
    // Dates are tried before bare hours, so "at 7 March" is a date and not seven o'clock. For the
    // first word, `word` is asked for index -1 and has to cope with it.
    if (isDayOfMonth(n)) {
        if (const auto month = monthOf(word(i - 1, w))) { // "March 15"
            addPhrase(i - 1, i + 1, SchedulePhrase::Date{*month, int(n)}, state);
            return;
        }
        if (const auto month = monthOf(word(i + 1, w))) { // "15 March"
            addPhrase(i, i + 2, SchedulePhrase::Date{*month, int(n)}, state);
            return;
        }
        if (word(i - 1, w) == u"day") { // "day 15"
            addPhrase(i - 1, i + 1, SchedulePhrase::MonthDay{int(n)}, state);
            return;
        }
    }
    // A bare hour needs a word that makes it one: "at 7", "from 9", "9 - 5".
    const bool hourWordBefore = isOneOf(word(i - 1, w), {u"at", u"around", u"by", u"from", u"between", u"and",
                                                          u"to", u"until", u"till", u"-"});
    // Needed for the first number of "9 - 5", which may have no hour word before it; the second
    // has the dash.
    const bool dashToNumber = word(i + 1, w) == u"-" && Text::parseInteger(word(i + 2, w));
    // Looking two words back allows one word between, as in "at about 7".
    if (hourWordBefore || word(i - 2, w) == u"at" || dashToNumber) {
        // 24 is taken as midnight and stored as hour 0, already known because it lies outside 1 to
        // 12.
        if (n >= 0 && n <= 24)
            addPhrase(i, i + 1, SchedulePhrase::Time{n == 24 ? 0 : int(n), 0, !isTwelveHour(n)}, state);
    }
    // A number elsewhere ("5 tasks") is no time.
}

// Two neighbouring times joined by one connector ("from 9 to 5", "9-17"), or nothing.
std::optional<SchedulePhrase> hourRange(const SchedulePhrase &prev, const SchedulePhrase &next,
                                        const ReadingState &state)
{
    const QStringList &w = state.words;
    const auto *from = std::get_if<SchedulePhrase::Time>(&prev.value);
    const auto *to = std::get_if<SchedulePhrase::Time>(&next.value);
    // `end` is one past a phrase's last token, so this demands exactly one token between the
    // times. In "from 9 to 5" the 9 ends at 2, "to" is token 2 and the 5 starts at 3.
    if (!from || !to || next.start != prev.end + 1)
        return std::nullopt;
    const QString connector = word(prev.end, w);
    if (!isOneOf(connector, {u"and", u"to", u"until", u"till", u"-", u"through"}))
        return std::nullopt;
    const QString opener = word(prev.start - 1, w);
    const bool opened = opener == u"between" || opener == u"from";
    // Without "between" or "from" a dash is the one connector that makes a range, so "at 7 and 9"
    // stays two separate times.
    if (!opened && connector != u"-")
        return std::nullopt;

    // Range bounds are minutes after midnight. For "from 9 to 5" the start is 540; the end, 300,
    // is not after it, so hour 5 becomes 17 and the range ends at 1020. In "from 9 to 11" the end
    // already comes later and stays 11.
    const int startMinutes = from->hour * 60 + from->minute;
    int endHour = to->hour;
    // "from 9 to 5": an open end that does not come after the start is in the afternoon.
    if (!to->ampmKnown && to->hour * 60 + to->minute <= startMinutes && endHour < 12)
        endHour += 12;
    // The opening word becomes part of the phrase, in its text as well as its start.
    const qsizetype start = opened ? prev.start - 1 : prev.start;
    return SchedulePhrase{SchedulePhrases::phraseText(start, next.end, state.tokens, state.sentence),
                          SchedulePhrase::Range{startMinutes, endHour * 60 + to->minute,
                                                from->ampmKnown && to->ampmKnown},
                          start, next.end};
}

} // namespace

// Goes through the words once, trying fixed words first, then clock forms, ordinals and plain
// numbers. Most branches end with `continue`, so a word is read in one way at most. The index
// moves one word at a time and relies on `used` to pass over the tokens a longer phrase has taken.
void TimePhrases::walkTimesAndDates(ReadingState &state, const QDateTime &now, const QTimeZone &zone)
{
    const QStringList &w = state.words;
    for (qsizetype i = 0; i < w.size(); ++i) {
        if (state.used.contains(i))
            continue;
        const QString &current = w[i];

        if (current == u"noon" || current == u"midday") {
            addPhrase(i, i + 1, SchedulePhrase::Time{12, 0, true}, state);
            continue;
        }
        if (current == u"midnight") {
            addPhrase(i, i + 1, SchedulePhrase::Time{0, 0, true}, state);
            continue;
        }
        if (current == u"today" || current == u"tomorrow") {
            addPhrase(i, i + 1, dateAhead(now, zone, current == u"tomorrow" ? 1 : 0), state);
            continue;
        }
        if (current == u"next" || current == u"this") {
            if (const auto weekday = weekdayOf(word(i + 1, w))) {
                // Both mean the next such weekday after today, never today itself.
                const int todaySundayBased = todayOf(now, zone).dayOfWeek() % 7;
                // Adding 7 keeps the difference from going negative: from Wednesday (3) to Monday
                // (1) is (1 - 3 + 7) % 7, or 5 days.
                int ahead = (*weekday - todaySundayBased + 7) % 7;
                if (ahead == 0)
                    ahead = 7;
                addPhrase(i, i + 2, dateAhead(now, zone, ahead), state);
                continue;
            }
        }
        if (current.contains(u':')) {
            // A word with a colon is finished here even when it is rejected, so "25:10" is not
            // tried as anything else.
            readClock(state, i);
            continue;
        }
        if (current.endsWith(u"am") || current.endsWith(u"pm")) {
            // A word that merely ends in these letters, such as "exam", has no integer before them
            // and goes on to the checks below.
            const std::optional<qint64> hour = Text::parseInteger(QStringView(current).chopped(2));
            if (hour) { // "7pm"; "13pm" is no time
                if (isTwelveHour(*hour))
                    addPhrase(i, i + 1,
                              SchedulePhrase::Time{SchedulePhrases::twelveHourConversion(int(*hour), current.endsWith(u"pm")),
                                                   0, true},
                              state);
                continue;
            }
        }
        // Splits "15th" into "15" and "th". "32nd" is no day of a month, so it fails the test
        // below and gives no phrase.
        const QString digits = SchedulePhrases::leadingDigits(current);
        const QString ordinal = SchedulePhrases::afterLeadingDigits(current);
        const std::optional<qint64> day = Text::parseInteger(digits);
        if (!digits.isEmpty() && isOneOf(ordinal, {u"st", u"nd", u"rd", u"th"}) && day && isDayOfMonth(*day)) {
            if (const auto month = monthOf(word(i - 1, w))) // "March 15th"
                addPhrase(i - 1, i + 1, SchedulePhrase::Date{*month, int(*day)}, state);
            else if (const auto monthAfter = monthOf(word(i + 1, w))) // "15th March"
                addPhrase(i, i + 2, SchedulePhrase::Date{*monthAfter, int(*day)}, state);
            else if (const auto monthOfIt = monthOf(word(i + 2, w)); word(i + 1, w) == u"of" && monthOfIt)
                addPhrase(i, i + 3, SchedulePhrase::Date{*monthOfIt, int(*day)}, state); // "15th of March"
            else // "on the 1st"
                addPhrase(i, i + 1, SchedulePhrase::MonthDay{int(*day)}, state);
            continue;
        }
        if (const std::optional<qint64> n = Text::parseInteger(current))
            readPlainNumber(state, i, *n);
    }
}

// Settles open hours from a morning or evening word anywhere in the sentence: with an evening
// word, an open 7 becomes 19 and counts as known. The word applies to every open time alike, since
// its distance from the time is not looked at.
void TimePhrases::adjustMorningAndEvening(ReadingState &state)
{
    const bool morning = std::any_of(state.words.begin(), state.words.end(), [](const QString &w) {
        return SchedulePhrases::morningWords().contains(w);
    });
    const bool evening = SchedulePhrases::hasEveningWord(state.words);
    // With neither kind of word, or with both, nothing says which half a time belongs to, so the
    // times stay open.
    if (morning == evening)
        return;
    for (SchedulePhrase &phrase : state.reading.phrases) {
        auto *time = std::get_if<SchedulePhrase::Time>(&phrase.value);
        // Times with their own marker keep it: in "every evening at 7 am" the 7 is already known.
        if (!time || time->ampmKnown || !isTwelveHour(time->hour))
            continue;
        time->hour = SchedulePhrases::twelveHourConversion(time->hour, /*pm=*/evening);
        time->ampmKnown = true;
    }
}

void TimePhrases::joinHourRanges(ReadingState &state)
{
    // This refers to the list in the state, so that list must stay unchanged until the loop has
    // ended.
    const QList<SchedulePhrase> &phrases = state.reading.phrases;
    // The joined list is built afresh rather than by removing from the old one, so that a
    // sentence with thousands of windows still costs one pass. After a join the comparison moves
    // past both phrases: the window itself is no time and joins nothing further.
    QList<SchedulePhrase> joined;
    joined.reserve(phrases.size());
    qsizetype k = 0;
    while (k < phrases.size()) {
        const SchedulePhrase &prev = phrases[k];
        if (k + 1 < phrases.size()) {
            if (std::optional<SchedulePhrase> range = hourRange(prev, phrases[k + 1], state)) {
                joined.append(std::move(*range));
                k += 2;
                continue;
            }
        }
        joined.append(prev);
        ++k;
    }
    state.reading.phrases = std::move(joined);
}

// Finds the phrases that say on which days to run. Tokens taken by the earlier walk are skipped,
// so "next monday", already read as a date, does not also become a weekly Monday.
void TimePhrases::walkDays(ReadingState &state)
{
    const QStringList &w = state.words;
    const qsizetype count = w.size();
    // Weekdays are numbered from Sunday as 0, so these are Monday to Friday and the weekend below
    // is 0 and 6.
    const QList<int> workdays{1, 2, 3, 4, 5};
    for (qsizetype i = 0; i < count; ++i) {
        if (state.used.contains(i))
            continue;
        const QString &current = w[i];
        const QString next = word(i + 1, w);
        if (isOneOf(current, {u"daily", u"everyday", u"nightly"})) {
            addPhrase(i, i + 1, SchedulePhrase::EveryDay{}, state);
        } else if (SchedulePhrases::isRepeatWord(current) && (next == u"1" || next == u"one")
                   && word(i + 2, w) == u"day") {
            addPhrase(i, i + 3, SchedulePhrase::EveryDay{}, state);
        } else if (SchedulePhrases::isRepeatWord(current)
                   && isOneOf(next, {u"day", u"morning", u"evening", u"night", u"afternoon"})) {
            // The part of the day is dropped here, but adjustMorningAndEvening looks through all
            // the words and so still sees "evening" in "every evening at 7".
            addPhrase(i, i + 2, SchedulePhrase::EveryDay{}, state);
        } else if (isOneOf(current, {u"weekday", u"weekdays", u"workday", u"workdays"})) {
            addPhrase(i, i + 1, SchedulePhrase::Days{workdays}, state);
        } else if (isOneOf(current, {u"work", u"working", u"business"}) && (next == u"day" || next == u"days")) {
            addPhrase(i, i + 2, SchedulePhrase::Days{workdays}, state);
        } else if (current == u"weekend" || current == u"weekends") {
            addPhrase(i, i + 1, SchedulePhrase::Days{{0, 6}}, state);
        } else if (const auto first = weekdayOf(current)) {
            // A set, because lists and spans may overlap: "monday to friday and wednesday" holds
            // Wednesday once.
            QSet<int> days{*first};
            // Counts weekdays as written, not distinct ones; the check after the loop uses it to
            // tell a lone abbreviation from a list.
            qsizetype named = 1;
            qsizetype j = i + 1;
            while (j < count) {
                // A connector is taken only when a weekday follows it, so in "monday and 7" the
                // phrase ends before "and".
                const auto following = weekdayOf(word(j + 1, w));
                if (isOneOf(w[j], {u"-", u"through", u"thru", u"to", u"until"}) && following) {
                    // A span runs from the weekday before the connector round to the one after.
                    int day = weekdayOf(word(j - 1, w)).value_or(*first);
                    while (day != *following) {
                        // Wraps from Saturday to Sunday: "friday to monday" adds 6, 0 and 1 to the
                        // 5. Two equal ends add nothing, so "monday to monday" is just Monday.
                        day = (day + 1) % 7;
                        days.insert(day);
                    }
                    ++named;
                    j += 2;
                } else if (isOneOf(w[j], {u"and", u"or", u"plus"}) && following) {
                    days.insert(*following);
                    ++named;
                    j += 2;
                } else if (const auto listed = weekdayOf(w[j])) {
                    days.insert(*listed);
                    ++named;
                    ++j;
                } else {
                    break;
                }
            }
            // "sat", "sun", "wed" and "mon" alone are ordinary words more often than days.
            if (named == 1 && SchedulePhrases::ambiguousDayAbbreviations().contains(current))
                continue;
            // QSet has no fixed order, and day lists are compared in order, so the days are sorted
            // before they are stored.
            QList<int> sorted(days.begin(), days.end());
            std::sort(sorted.begin(), sorted.end());
            addPhrase(i, j, SchedulePhrase::Days{sorted}, state);
        }
    }
}

// The order of the passes matters. Open hours are settled before ranges are joined, because a
// joined range no longer holds the times that adjustMorningAndEvening changes. Sorting comes
// before joining, because joinHourRanges compares just neighbours in the list.
void TimePhrases::read(ReadingState &state, const QDateTime &now, const QTimeZone &zone)
{
    walkTimesAndDates(state, now, zone);
    adjustMorningAndEvening(state);
    SchedulePhrases::sortByStart(state.reading.phrases);
    joinHourRanges(state);
    walkDays(state);
}
