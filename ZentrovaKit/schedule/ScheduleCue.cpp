/*
 * Gives each cue one fixed word and bases both the reverse lookup and the hash on it. A new cue
 * needs a case in the switch and a place in the list, or the lookup cannot find it.
 */
#include "schedule/ScheduleCue.h"

#include <QHashFunctions>

QString rawValue(ScheduleCue cue)
{
    switch (cue) {
    case ScheduleCue::Login:
        return QStringLiteral("login");
    case ScheduleCue::Wake:
        return QStringLiteral("wake");
    case ScheduleCue::Network:
        return QStringLiteral("network");
    case ScheduleCue::Folder:
        return QStringLiteral("folder");
    case ScheduleCue::Manual:
        return QStringLiteral("manual");
    case ScheduleCue::Idle:
        return QStringLiteral("idle");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::optional<ScheduleCue> scheduleCueFromRawValue(QStringView raw)
{
    for (const ScheduleCue cue : allScheduleCues()) {
        if (raw == rawValue(cue))
            return cue;
    }
    return std::nullopt;
}

const QList<ScheduleCue> &allScheduleCues()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<ScheduleCue> cues{ScheduleCue::Login,  ScheduleCue::Wake,   ScheduleCue::Network,
                                         ScheduleCue::Folder, ScheduleCue::Manual, ScheduleCue::Idle};
    return cues;
}

size_t qHash(ScheduleCue cue, size_t seed) noexcept
{
    return qHash(rawValue(cue), seed);
}
