#pragma once
/// Everything the application knows about one job when it asks the checks why it may not run.
///
/// Example: CheckInput input{entry, state.loaded(entry.label, entry.isDaemon()), ...};
///          Checks::run(input, files)

#include "launchd/JobEntry.h"
#include "launchd/LoadedJob.h"
#include "tasks/EventRule.h"
#include "tasks/RunRecord.h"

#include <QString>

#include <optional>

struct CheckInput {
    JobEntry entry;                         ///< the plist file, parsed or with its parse error
    std::optional<LoadedJob> loaded;        ///< launchd's record; absent when launchd doesn't list it
    std::optional<bool> disabledOverride;   ///< launchd's override: true disabled, false enabled
    std::optional<RunRecord> lastRun;       ///< the newest run record
    std::optional<EventRule> rule;          ///< the agent rule for the label
    bool agentRunning = false;              ///< whether the background agent runs
    std::optional<QString> lintError;       ///< the plist linter's message; absent when it passed

    bool operator==(const CheckInput &) const = default;
};
