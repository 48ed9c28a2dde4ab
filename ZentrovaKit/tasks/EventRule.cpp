#include "tasks/EventRule.h"

size_t qHash(const EventRule &rule, size_t seed)
{
    // An absent threshold must hash apart from every number, as it compares apart.
    return qHashMulti(seed, rule.label, int(rule.event), rule.idleMinutes.has_value(), rule.idleMinutes.value_or(0));
}
