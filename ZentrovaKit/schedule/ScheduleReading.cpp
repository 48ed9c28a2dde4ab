/*
 * Picks phrases out of a reading by the type of value they hold. The accessors filter the same
 * list on each call and return copies, so there is no index to keep up to date, and the results
 * keep the order of the list.
 */
#include "schedule/ScheduleReading.h"

template <typename... Kinds>
static QList<SchedulePhrase> phrasesOf(const QList<SchedulePhrase> &phrases)
{
    QList<SchedulePhrase> found;
    for (const SchedulePhrase &phrase : phrases) {
        // The fold is true when the value holds one of the listed types, which lets days() ask for
        // two at once.
        if ((std::holds_alternative<Kinds>(phrase.value) || ...))
            found.append(phrase);
    }
    return found;
}

QList<SchedulePhrase> ScheduleReading::dates() const
{
    return phrasesOf<SchedulePhrase::Date>(phrases);
}

QList<SchedulePhrase> ScheduleReading::monthDays() const
{
    return phrasesOf<SchedulePhrase::MonthDay>(phrases);
}

QList<SchedulePhrase> ScheduleReading::days() const
{
    return phrasesOf<SchedulePhrase::Days, SchedulePhrase::EveryDay>(phrases);
}

QList<SchedulePhrase> ScheduleReading::durations() const
{
    return phrasesOf<SchedulePhrase::Duration>(phrases);
}

QList<SchedulePhrase> ScheduleReading::times() const
{
    return phrasesOf<SchedulePhrase::Time>(phrases);
}

QList<SchedulePhrase> ScheduleReading::ranges() const
{
    return phrasesOf<SchedulePhrase::Range>(phrases);
}

QList<ScheduleCue> ScheduleReading::cues() const
{
    QList<ScheduleCue> found;
    for (const SchedulePhrase &phrase : phrases) {
        // Repeated cues are dropped here, so the first mention sets a cue's place.
        if (const auto *cue = std::get_if<SchedulePhrase::Cue>(&phrase.value); cue && !found.contains(cue->cue))
            found.append(cue->cue);
    }
    return found;
}
