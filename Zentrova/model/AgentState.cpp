/*
 * Maps a login-item status number to the agent's state; unknown numbers read Off.
 */
#include "Zentrova/model/AgentState.h"

AgentState AgentStates::fromStatus(int status)
{
    switch (status) {
    case 1: return AgentState::On;
    case 2: return AgentState::NeedsApproval;
    case 3: return AgentState::NotFound;
    default: return AgentState::Off;
    }
}
