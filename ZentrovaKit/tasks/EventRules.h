#pragma once
/// The agent's rule document "events.json": which jobs the background agent starts on wake, on a
/// network change and after idle time. The application writes it (through the task service); the
/// agent only reads it.
///
/// Example:
///     EventRules rules = EventRules::load(paths.eventsFile());   // never fails
///     rules.setRule(EventRule{label, AgentEvent::Wake, std::nullopt}, label);
///     rules.save(paths.eventsFile());                           // throws TaskError
///     const QStringList onWake = rules.labels(AgentEvent::Wake);
///
/// File format: {"rules": [{"event": "idle", "idleMinutes": 15, "label": "..."}], "version": 1},
/// written pretty-printed with sorted keys; "idleMinutes" is left out when absent.

#include "tasks/EventRule.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct EventRules {
    qint64 version = 1;      ///< kept as read; 1 in every document the program creates
    QList<EventRule> rules;  ///< in file order; sorted by label once `setRule` has run

    /// The most bytes the document may hold to be read: some thousand times what one task's rule takes.
    static constexpr qint64 fileSizeLimit = 4 * 1024 * 1024;

    /// The document at `path`. A missing, unreadable or damaged file (not JSON, a required key
    /// missing, a value of the wrong type, an unknown event), one that is not a regular file (links
    /// followed) or is larger than `fileSizeLimit` gives version 1 with no rules. The file is never
    /// waited on.
    static EventRules load(const QString &path);

    /// The document in `data`, read strictly: "version" (integer) and "rules" (array) are required,
    /// and in each rule "label" and "event" (one of the three names) are; "idleMinutes" is an
    /// integer, missing or null. Unknown keys are ignored. Nothing when any of that fails.
    static std::optional<EventRules> decode(const QByteArray &data);

    /// The JSON text: indented, keys sorted, no "idleMinutes" key for an absent threshold.
    QByteArray encode() const;

    /// Writes the document atomically (a reader sees the old file or the new one, never a part),
    /// creating the containing folders first. Throws a TaskError carrying the file error's
    /// description; the old file is then left as it was.
    void save(const QString &path) const;

    /// The first rule in file order whose label equals `label`, or nothing.
    std::optional<EventRule> rule(const QString &label) const;

    /// The labels of every rule with that event, in file order, once per rule.
    QStringList labels(AgentEvent event) const;

    /// Removes every rule for `label`, adds `rule` when given, and sorts the rules by label
    /// (stable, by code point of the canonical form). Callers pass a rule whose label is `label`.
    void setRule(const std::optional<EventRule> &rule, const QString &label);

    bool operator==(const EventRules &) const = default;
};
