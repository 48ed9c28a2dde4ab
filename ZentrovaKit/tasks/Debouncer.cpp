#include "tasks/Debouncer.h"

Debouncer::Debouncer(double quietSeconds)
    : quiet(quietSeconds)
{
}

void Debouncer::note(const QDateTime &now)
{
    if (!pendingSince)
        pendingSince = now;
    last = now;
}

bool Debouncer::due(const QDateTime &now)
{
    if (!last)
        return false;
    // An invalid time has no distance to anything: treat it like a difference that is not a number.
    if (!now.isValid() || !last->isValid())
        return false;
    const double elapsed = double(last->msecsTo(now)) / 1000.0;
    if (!(elapsed >= quiet))
        return false;
    pendingSince.reset();
    last.reset();
    return true;
}
