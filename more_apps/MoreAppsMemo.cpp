/*
 * Creates the process's memo on the first call of shared().
 */
#include "MoreAppsMemo.h"

MoreAppsMemo &MoreAppsMemo::shared()
{
    static MoreAppsMemo memo;
    return memo;
}
