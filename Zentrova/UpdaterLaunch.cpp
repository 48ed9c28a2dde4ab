#include "UpdaterLaunch.h"

void UpdaterLaunch::start()
{
    // No update service exists yet; the update work creates the Updater here.
}
