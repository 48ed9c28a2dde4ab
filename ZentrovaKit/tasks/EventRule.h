#pragma once
/// One rule of the background agent: start the job with this label when the event happens.
///
/// Example: EventRule{u"local.pellimore.sync"_s, AgentEvent::Idle, 15} starts the job once the
/// user has been idle for 15 minutes.

#include "tasks/AgentEvent.h"

#include <QHashFunctions>
#include <QString>
#include <optional>

struct EventRule {
    QString label;                     ///< the launchd label of the job to start
    AgentEvent event = AgentEvent::Wake;
    std::optional<qint64> idleMinutes; ///< the idle threshold; used only for AgentEvent::Idle

    bool operator==(const EventRule &) const = default;
};

/// Over all three fields, so rules can key a QHash or QSet.
size_t qHash(const EventRule &rule, size_t seed = 0);
