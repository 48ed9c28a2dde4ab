#pragma once
/// Starts each idle rule's job once per idle period. The agent keeps one tracker for its lifetime
/// and feeds it the user's idle time every 30 seconds.
///
/// Example:
///     IdleTracker tracker;
///     tracker.due(rules.rules, 610);  // {"local.pellimore.sync"}: a 10-minute rule is reached
///     tracker.due(rules.rules, 640);  // {}: already started in this idle period
///     tracker.due(rules.rules, 3);    // {}: the user is back, so the next period may start it again

#include "tasks/EventRule.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct IdleTracker {
    QSet<QString> fired; ///< labels already started in the current idle period of their rule

    /// The labels to start now, in rule order. Only idle rules count; a rule's threshold is its
    /// idleMinutes (10 when absent, at least 1) × 60 seconds. A label is returned once when the
    /// idle time reaches its threshold and becomes due again only after a call in which the idle
    /// time is below that threshold (or not a number). A threshold too large to count in seconds
    /// is never reached.
    QStringList due(const QList<EventRule> &rules, double idleSeconds);

    bool operator==(const IdleTracker &) const = default;
};
