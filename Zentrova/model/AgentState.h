#pragma once
/// The background agent's login-item state as last read, from the login-item service's status.
///
/// Example: AgentStates::fromStatus(2) gives AgentState::NeedsApproval.

enum class AgentState { Off, On, NeedsApproval, NotFound };

namespace AgentStates {

/// 0 Off, 1 On, 2 NeedsApproval, 3 NotFound; any other value Off.
AgentState fromStatus(int status);

} // namespace AgentStates
