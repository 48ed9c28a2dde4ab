#pragma once
/// Facts about one service from the output of launchctl's ("print", service).
///
/// Example: LaunchctlParse::printInfo(output).lastExit

#include <QString>
#include <optional>

struct PrintInfo
{
    std::optional<QString> state = std::nullopt;  ///< the "state" line, in launchd's words
    std::optional<qint64> runs = std::nullopt;    ///< how many times launchd has started the job
    std::optional<qint64> pid = std::nullopt;     ///< process id while the job runs
    std::optional<qint64> lastExit = std::nullopt; ///< last exit code, or minus the terminating signal
    bool neverExited = false;                     ///< launchctl says the job has never exited
    std::optional<QString> path = std::nullopt;   ///< the plist path launchd reports

    bool operator==(const PrintInfo &) const = default;
};
