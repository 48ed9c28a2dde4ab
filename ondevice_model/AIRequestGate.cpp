/*
 * Remembers only the newest identifier: begin overwrites the previous one, so an older request no
 * longer matches and its finish changes nothing.
 */
#include "ondevice_model/AIRequestGate.h"

QUuid AIRequestGate::begin()
{
    current = QUuid::createUuid();
    return *current;
}

bool AIRequestGate::isCurrent(const QUuid &id) const
{
    return current && *current == id;
}

bool AIRequestGate::finish(const QUuid &id)
{
    if (!isCurrent(id))
        return false;
    current.reset();
    return true;
}

bool AIRequestGate::isBusy() const
{
    return current.has_value();
}
