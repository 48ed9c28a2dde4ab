/*
 * Turns a sentence reading, plus optional picks by the language model, into one schedule proposal.
 * Picks arrive as JSON texts and are matched against numbered labels of the phrases, so a pick can
 * select a phrase but never introduce a value of its own. The proposal is then built in a fixed
 * order: resolve the picks, drop contradictory ones, settle the kind, find the phrases that kind
 * needs, copy their values, and finally report what is missing or left out. Later steps rely on
 * earlier ones, above all on the final kind. Nothing is kept between calls.
 */
#include "schedule/ProposalBuilder.h"

#include "launchd/Words.h"

#include <QHash>
#include <QJsonValue>

namespace {

using Phrase = SchedulePhrase;
using MaybePhrase = std::optional<SchedulePhrase>;

// The kinds that need a clock time. For the others a time in the sentence is not applied and ends
// up among the phrases reported as not covered.
bool isTimed(Trigger::Kind kind)
{
    return kind == Trigger::Kind::Daily || kind == Trigger::Kind::Weekly || kind == Trigger::Kind::Monthly
        || kind == Trigger::Kind::Once;
}

QString quoted(const QString &text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

QString quotedList(const QStringList &texts)
{
    QStringList parts;
    for (const QString &text : texts)
        parts.append(quoted(text));
    return parts.join(QStringLiteral(", "));
}

// The sentence part a phrase stands in; a phrase the grouping never saw counts as the first part.
qsizetype partOf(const ScheduleReading &reading, const Phrase &phrase)
{
    return reading.groups.value(phrase.start, 0);
}

bool anyInPart(const ScheduleReading &reading, const QList<Phrase> &phrases, qsizetype part)
{
    for (const Phrase &phrase : phrases) {
        if (partOf(reading, phrase) == part)
            return true;
    }
    return false;
}

// An empty choice equals nothing, so filters built on this keep all candidates when no phrase has
// been chosen yet.
bool sameAs(const MaybePhrase &a, const Phrase &b)
{
    return a && *a == b;
}

// Keeps sentence order, which matters because callers take the first match. The `auto` parameter
// makes this a template, so it accepts the named tests below as well as lambdas.
QList<Phrase> filtered(const QList<Phrase> &phrases, const auto &keep)
{
    QList<Phrase> result;
    for (const Phrase &phrase : phrases) {
        if (keep(phrase))
            result.append(phrase);
    }
    return result;
}

// True for a repeat such as "every 15 minutes"; "half an hour" is a plain length. This and
// isPlainDuration are both false for a phrase that is no duration, so neither is simply the
// opposite of the other.
bool isEveryDuration(const Phrase &phrase)
{
    const auto *duration = std::get_if<SchedulePhrase::Duration>(&phrase.value);
    return duration && duration->every;
}

bool isPlainDuration(const Phrase &phrase)
{
    const auto *duration = std::get_if<SchedulePhrase::Duration>(&phrase.value);
    return duration && !duration->every;
}

// Separates "weekdays" or "Mondays" from "every day", which the reading returns in the same list
// of days.
bool isWeekdayList(const Phrase &phrase)
{
    return std::holds_alternative<SchedulePhrase::Days>(phrase.value);
}

bool isEveryDay(const Phrase &phrase)
{
    return std::holds_alternative<SchedulePhrase::EveryDay>(phrase.value);
}

bool cueBelongsTo(ScheduleCue cue, Trigger::Kind kind)
{
    // Without a default branch, compilers can warn when a new cue is added but not handled here.
    // The return after the switch serves values outside the enumeration.
    switch (cue) {
    case ScheduleCue::Login:
        return kind == Trigger::Kind::AtLogin;
    case ScheduleCue::Wake:
        return kind == Trigger::Kind::OnWake;
    case ScheduleCue::Network:
        return kind == Trigger::Kind::OnNetworkChange;
    case ScheduleCue::Folder:
        return kind == Trigger::Kind::FolderChanges;
    case ScheduleCue::Manual:
        return kind == Trigger::Kind::Manual;
    case ScheduleCue::Idle:
        return kind == Trigger::Kind::WhenIdle;
    }
    return false;
}

} // namespace

// An absent or null field leaves its pick empty, and unknown keys are ignored. A present value of
// another type, such as a number for "time", rejects the whole object rather than that one pick.
std::optional<ProposalBuilder::Picks> ProposalBuilder::Picks::fromJson(const QJsonObject &object)
{
    Picks picks;
    // Pairs each key with a pointer to the member it fills, so one loop reads all the fields; a
    // new pick needs a row here to be read.
    const std::pair<const char *, std::optional<QString> Picks::*> fields[] = {
        {"kind", &Picks::kind},   {"time", &Picks::time}, {"days", &Picks::days},
        {"every", &Picks::every}, {"idle", &Picks::idle}, {"between", &Picks::between},
    };
    for (const auto &[key, member] : fields) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            continue;
        if (!value.isString())
            return std::nullopt;
        picks.*member = value.toString();
    }
    return picks;
}

// Gives repeated texts a number so that each can be picked: two phrases "9" become "9" and "9
// (2)". The result has the same order and length as the input, which pick() relies on.
QStringList ProposalBuilder::labels(const QList<SchedulePhrase> &phrases)
{
    QStringList result;
    QHash<QString, int> seen;
    for (const SchedulePhrase &phrase : phrases) {
        // A text seen for the first time starts at 0 in the hash, so the increment gives 1 and the
        // label stays plain.
        const int occurrence = ++seen[phrase.text];
        result.append(occurrence == 1 ? phrase.text
                                      : phrase.text + QStringLiteral(" (") + QString::number(occurrence) + QStringLiteral(")"));
    }
    return result;
}

// Empty for a missing pick, for "none" and for a text that matches no label; callers treat the
// three alike and fall back on their own rules.
std::optional<SchedulePhrase> ProposalBuilder::pick(const std::optional<QString> &text,
                                                    const QList<SchedulePhrase> &phrases)
{
    if (!text || *text == QStringLiteral("none"))
        return std::nullopt;
    const QStringList names = labels(phrases);
    // The position among the labels is the position among the phrases. The list must therefore
    // hold the same phrases in the same order as when the label was made, or "9 (2)" would point
    // elsewhere.
    const qsizetype index = names.indexOf(*text);
    if (index < 0)
        return std::nullopt;
    return phrases[index];
}

// Searches the given kinds only, so the title of a kind not on offer finds nothing. The title must
// match exactly.
std::optional<Trigger::Kind> ProposalBuilder::kindFromLabel(const QString &text, const QList<Trigger::Kind> &kinds)
{
    for (const Trigger::Kind kind : kinds) {
        if (Trigger::title(kind) == text)
            return kind;
    }
    return std::nullopt;
}

// Returns a proposal whatever the picks hold, even when they are all empty. Values that cannot be
// settled are named in `missing`, and phrases that play no part are named in `notes`, so the user
// can see what the sentence did not decide.
ScheduleProposal ProposalBuilder::propose(const ScheduleReading &reading, const QList<Trigger::Kind> &kinds,
                                          const Picks &picks)
{
    const QList<Phrase> times = reading.times();
    const QList<Phrase> dayPhrases = reading.days();
    const QList<Phrase> monthDays = reading.monthDays();
    const QList<Phrase> dates = reading.dates();
    const QList<Phrase> durations = reading.durations();
    const QList<Phrase> ranges = reading.ranges();
    const QList<ScheduleCue> cues = reading.cues();
    // Repeats and plain lengths are kept apart because they answer different questions: how often
    // to run, and how long to wait while idle.
    const QList<Phrase> everyDurations = filtered(durations, isEveryDuration);
    const QList<Phrase> plainDurations = filtered(durations, isPlainDuration);
    const QList<Phrase> weekdayLists = filtered(dayPhrases, isWeekdayList);
    const bool idleCue = cues.contains(ScheduleCue::Idle);

    // What the model chose, where it names a listed phrase.
    MaybePhrase time = pick(picks.time, times);
    MaybePhrase days = pick(picks.days, dayPhrases);
    MaybePhrase every = pick(picks.every, everyDurations);
    // Without an idle word in the sentence a length of time cannot be an idle time, so the pick is
    // ignored. Any duration qualifies here, repeats included, which is how one phrase can be
    // picked twice; the check below then leaves it to idle.
    MaybePhrase idle = idleCue ? pick(picks.idle, durations) : std::nullopt;
    const MaybePhrase chosenWindow = pick(picks.between, ranges);

    // One length of time cannot be both the repeat and the idle time.
    if (every && idle && *every == *idle)
        every.reset();

    // A time and days from different sentence parts, where either part has its own partner,
    // belong to two different schedules: trust neither.
    if (time && days) {
        // Take "at 9 on weekdays, at 11 on weekends" with the picks "9" and "weekends": the parts
        // are 0 and 1, and part 0 has days of its own, so both picks are dropped. The next step
        // then pairs 9 with weekdays. If neither part has its own partner, the picked pair stands.
        const qsizetype timePart = partOf(reading, *time);
        const qsizetype daysPart = partOf(reading, *days);
        if (timePart != daysPart
            && (anyInPart(reading, dayPhrases, timePart) || anyInPart(reading, times, daysPart))) {
            time.reset();
            days.reset();
        }
    }

    // Rival times or days without a pick: the first time, with the days of its own part.
    if (!time && !days && (times.size() >= 2 || dayPhrases.size() >= 2) && !times.isEmpty()) {
        time = times.first();
        const qsizetype timePart = partOf(reading, *time);
        for (const Phrase &phrase : dayPhrases) {
            if (partOf(reading, phrase) == timePart) {
                days = phrase;
                break;
            }
        }
        if (!days) {
            // No days stand beside the time, so look at days in parts that have no time at all. A
            // single such phrase can be meant for this time; with two or more the choice would be
            // a guess, and the days stay open.
            const QList<Phrase> withoutTime = filtered(dayPhrases, [&](const Phrase &phrase) {
                return !anyInPart(reading, times, partOf(reading, phrase));
            });
            if (withoutTime.size() == 1)
                days = withoutTime.first();
        }
    }

    // The kind: a date makes a one-off, a day of the month a monthly run, weekdays with a time a
    // weekly one; otherwise the model's pick or the first event word, daily when there is none.
    const bool hasWeekdays = !weekdayLists.isEmpty() || reading.daysUnknown;
    // What the sentence states outranks the model's pick. Negated days count as weekdays too: "at
    // 9am except Mondays" becomes weekly with its days missing, because a daily run would include
    // the excluded Monday.
    Trigger::Kind kind = Trigger::Kind::Daily;
    if (!dates.isEmpty()) {
        kind = Trigger::Kind::Once;
    } else if (!monthDays.isEmpty()) {
        kind = Trigger::Kind::Monthly;
    } else if (hasWeekdays && (!times.isEmpty() || reading.timesUnknown)) {
        kind = Trigger::Kind::Weekly;
    } else {
        // A kind that is not on offer is ignored, and the first offered kind takes its place.
        if (const std::optional<Trigger::Kind> named = picks.kind ? kindFromLabel(*picks.kind, kinds) : std::nullopt)
            kind = *named;
        else if (!kinds.isEmpty())
            kind = kinds.first();
        // Days without a time, as in "on Mondays", turn a daily run into a weekly one whose time
        // is still to be set. Other kinds, such as a run at login, stay as they are.
        if (kind == Trigger::Kind::Daily && hasWeekdays)
            kind = Trigger::Kind::Weekly;
    }
    // Computed only now, since the kind can change up to the line above.
    const bool timed = isTimed(kind);

    // A single time serves any timed kind.
    if (!time && timed && times.size() == 1)
        time = times.first();

    // The phrases the kind needs.
    switch (kind) {
    case Trigger::Kind::Weekly:
        if (!days) {
            // A sole weekday list is taken wherever it stands; among several, the one in the same
            // part as the time wins. If none shares that part, the days stay unset and are
            // reported as missing.
            if (weekdayLists.size() == 1) {
                days = weekdayLists.first();
            } else if (time) {
                const qsizetype timePart = partOf(reading, *time);
                for (const Phrase &phrase : weekdayLists) {
                    if (partOf(reading, phrase) == timePart) {
                        days = phrase;
                        break;
                    }
                }
            }
        }
        break;
    case Trigger::Kind::Daily:
        if (!days) {
            // A daily run takes no value from this phrase; choosing it marks "every day" as used.
            for (const Phrase &phrase : dayPhrases) {
                if (isEveryDay(phrase)) {
                    days = phrase;
                    break;
                }
            }
        }
        break;
    case Trigger::Kind::EveryMinutes:
        if (!every) {
            // Leaves out a duration already chosen as the idle time, and accepts a remaining
            // repeat only if it is the sole one.
            const QList<Phrase> others = filtered(everyDurations, [&](const Phrase &p) { return !sameAs(idle, p); });
            if (others.size() == 1)
                every = others.first();
        }
        break;
    case Trigger::Kind::WhenIdle:
        if (!idle) {
            // A single plain length is the likeliest idle time. Failing that, any duration not
            // chosen as the repeat will do, again only when exactly one is left.
            if (plainDurations.size() == 1) {
                idle = plainDurations.first();
            } else {
                const QList<Phrase> others = filtered(durations, [&](const Phrase &p) { return !sameAs(every, p); });
                if (others.size() == 1)
                    idle = others.first();
            }
        }
        break;
    default:
        break;
    }

    // The hour window.
    MaybePhrase windowPhrase = chosenWindow;
    // Two or more ranges without a pick give no window. The window is independent of the kind, so
    // an interval can have one too.
    if (!windowPhrase && ranges.size() == 1)
        windowPhrase = ranges.first();

    // Fill the proposal.
    ScheduleProposal proposal(kind);
    if (time && timed) {
        if (const auto *value = std::get_if<SchedulePhrase::Time>(&time->value)) {
            proposal.hour = value->hour;
            proposal.minute = value->minute;
        }
    }
    if (kind == Trigger::Kind::Weekly && days) {
        // A weekly kind can still end up with an "every day" phrase, for instance picked from
        // "daily on Mondays"; it then stands for all seven days, with Sunday as 0.
        if (const auto *value = std::get_if<SchedulePhrase::Days>(&days->value))
            proposal.weekdays = QList<qint64>(value->days.cbegin(), value->days.cend());
        else if (isEveryDay(*days))
            proposal.weekdays = QList<qint64>{0, 1, 2, 3, 4, 5, 6};
    }
    // The first day of the month is the one used; further ones appear in the "Not covered" note,
    // as further dates do for a one-off.
    if (kind == Trigger::Kind::Monthly && !monthDays.isEmpty()) {
        if (const auto *value = std::get_if<SchedulePhrase::MonthDay>(&monthDays.first().value))
            proposal.monthDay = value->day;
    }
    if (kind == Trigger::Kind::Once && !dates.isEmpty()) {
        if (const auto *value = std::get_if<SchedulePhrase::Date>(&dates.first().value))
            proposal.date = ScheduleProposal::Date{value->month, value->day};
    }
    if (kind == Trigger::Kind::EveryMinutes && every) {
        if (const auto *value = std::get_if<SchedulePhrase::Duration>(&every->value)) {
            // 1440 minutes are 24 hours and still accepted. "every 25 hours" is 1500, so it gives
            // a note and no value, and the minutes are then reported as missing.
            if (value->minutes >= 1 && value->minutes <= 1440)
                proposal.everyMinutes = value->minutes;
            else
                proposal.notes.append(quoted(every->text) + QStringLiteral(" is longer than a day; pick the minutes yourself."));
        }
    }
    if (kind == Trigger::Kind::WhenIdle && idle) {
        if (const auto *value = std::get_if<SchedulePhrase::Duration>(&idle->value)) {
            // The same scheme with a limit of 240 minutes: "5 hours" is 300 and leaves the idle
            // time to the user.
            if (value->minutes >= 1 && value->minutes <= 240)
                proposal.idleMinutes = value->minutes;
            else
                proposal.notes.append(quoted(idle->text) + QStringLiteral(" is over 4 hours; pick the minutes yourself."));
        }
    }
    if (windowPhrase) {
        if (const auto *range = std::get_if<SchedulePhrase::Range>(&windowPhrase->value)) {
            // The window is compared in minutes since midnight, so 7:30 is 7 × 60 + 30 = 450.
            // Proposals without a clock time carry the window but get no note about it.
            const HourWindow window(range->start, range->end);
            proposal.window = window;
            // The run wrapper lets a run through from the start up to, not including, the end;
            // the note must flag every time it would skip, the end itself included.
            if (proposal.hour && proposal.minute && !window.contains(*proposal.hour * 60 + *proposal.minute)) {
                proposal.notes.append(Words::time(*proposal.hour, *proposal.minute) + QStringLiteral(" is outside ")
                                      + quoted(windowPhrase->text) + QStringLiteral(", so every run would be skipped."));
            }
        }
    }

    // What the user must still set.
    if (timed && !(proposal.hour && proposal.minute))
        proposal.missing.append(QStringLiteral("the time"));
    // These checks look at the filled proposal and not at the chosen phrases, so a value that was
    // found but rejected is asked for as well.
    if (kind == Trigger::Kind::Weekly && !proposal.weekdays)
        proposal.missing.append(QStringLiteral("the days"));
    if (kind == Trigger::Kind::Monthly && !proposal.monthDay)
        proposal.missing.append(QStringLiteral("the day of the month"));
    if (kind == Trigger::Kind::EveryMinutes && !proposal.everyMinutes)
        proposal.missing.append(QStringLiteral("how many minutes"));
    if (kind == Trigger::Kind::WhenIdle && !proposal.idleMinutes)
        proposal.missing.append(QStringLiteral("how many idle minutes"));
    // Nothing above sets a folder, so this kind always asks for one.
    if (kind == Trigger::Kind::FolderChanges)
        proposal.missing.append(QStringLiteral("the folder"));

    // What a negation took out.
    if (!reading.negated.isEmpty()) {
        // The ending follows what the negation left open: "at 9am except Mondays" asks for the
        // days, a negated time asks for the time, and a negation that opens neither gets a plain
        // full stop.
        QString ending = QStringLiteral(".");
        if (reading.daysUnknown && reading.timesUnknown)
            ending = QStringLiteral(". Set the days and times yourself.");
        else if (reading.daysUnknown)
            ending = QStringLiteral(". Set the days yourself.");
        else if (reading.timesUnknown)
            ending = QStringLiteral(". Set the time yourself.");
        proposal.notes.append(QStringLiteral("Left out because the sentence says “not”, “except” or the like: ")
                              + quotedList(reading.negated) + ending);
    }

    // The phrases the proposal is made of.
    QList<Phrase> used;
    // The conditions mirror those under which the values were applied, so a phrase chosen for
    // another kind does not count as used.
    if (time && timed)
        used.append(*time);
    if (days && (kind == Trigger::Kind::Daily || kind == Trigger::Kind::Weekly))
        used.append(*days);
    // Added even when its length was rejected above: that note already quotes the phrase, and
    // listing it as not covered would report it twice.
    if (every && kind == Trigger::Kind::EveryMinutes)
        used.append(*every);
    if (idle && kind == Trigger::Kind::WhenIdle)
        used.append(*idle);
    if (windowPhrase && proposal.window)
        used.append(*windowPhrase);

    // Times whose morning or evening the sentence left open.
    for (const QString &text : reading.ambiguousTimes) {
        // Open times are plain texts, so they are matched by text; this also finds a range such as
        // "between 9 and 5". Times that were not used get no reminder to check them.
        const bool isUsed = std::any_of(used.cbegin(), used.cend(), [&](const Phrase &p) { return p.text == text; });
        if (isUsed)
            proposal.notes.append(quoted(text) + QStringLiteral(" doesn’t say AM or PM: check the time."));
    }

    // What the proposal leaves out.
    QStringList uncovered;
    for (const Phrase &phrase : reading.phrases) {
        if (used.contains(phrase))
            continue;
        // Some phrases take effect through the kind itself and never enter `used`. For "half an
        // hour after login" as a login run, "login" is covered by the kind, while "half an hour"
        // is reported because no delay is set.
        bool covered = false;
        if (std::holds_alternative<SchedulePhrase::MonthDay>(phrase.value))
            covered = kind == Trigger::Kind::Monthly && phrase == monthDays.first();
        else if (std::holds_alternative<SchedulePhrase::Date>(phrase.value))
            covered = kind == Trigger::Kind::Once && phrase == dates.first();
        else if (const auto *cue = std::get_if<SchedulePhrase::Cue>(&phrase.value))
            covered = cueBelongsTo(cue->cue, kind);
        else if (isEveryDay(phrase))
            covered = kind == Trigger::Kind::Daily
                || (kind == Trigger::Kind::Weekly && proposal.weekdays && proposal.weekdays->size() == 7);
        if (!covered)
            uncovered.append(phrase.text);
    }
    // Negations that could not be tied to a phrase are reported here too, so they do not vanish
    // silently.
    uncovered.append(reading.unattachedNegations);
    if (!uncovered.isEmpty()) {
        proposal.notes.append(QStringLiteral("Not covered: ") + quotedList(uncovered)
                              + QStringLiteral(". A task runs on one schedule; make another task for the rest."));
    }
    return proposal;
}
