#pragma once
/// The two-way mapping between a task and its launchd property list. Forward, a task becomes the
/// plist that makes launchd run it through the run wrapper: the wrapper's command line with the
/// task's options, a fixed environment, the working folder and the one key that starts it.
/// Backward, a task is read out of any job whose program is the run wrapper.
///
/// Example:
///     const QByteArray xml = PlistBuilder::data(task, wrapperPath);   // "<label>.plist"
///     ...
///     if (const auto task = PlistBuilder::task(job, rules.rule(job.label))) edit(*task);

#include "launchd/LaunchJob.h"
#include "launchd/PlistValue.h"
#include "tasks/EventRule.h"
#include "tasks/TaskDefinition.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace PlistBuilder {

/// Written into every task plist as "EnvironmentVariables": "PATH" =
/// "/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin", "LANG" = "en_US.UTF-8".
const QMap<QString, QString> &defaultEnvironment();

/// The condition and retry options of the wrapper's command line, in this order: "--require-ac",
/// "--require-network", "--require-idle" N, "--between" HHMM-HHMM, and "--retries" N
/// "--retry-delay" S when the retry count is above 0. Numbers in plain decimal.
QStringList wrapperOptions(const TaskDefinition &task);

/// The task's plist: "Label", "ProgramArguments" ("/bin/zsh", `wrapperPath`, "--label", "--name",
/// "--once" for a one-time task, the options, "--", the action's arguments),
/// "EnvironmentVariables", "WorkingDirectory" when set and not empty, and the trigger's key:
/// "StartCalendarInterval", "StartInterval" (minutes × 60, at least 60), "WatchPaths" or
/// "RunAtLoad"; the agent's and manual triggers write no key. An interval too large for 64 bits
/// is written as the largest whole number of minutes that fits.
PlistDictionary plist(const TaskDefinition &task, const QString &wrapperPath);

/// `plist` as an XML property list.
QByteArray data(const TaskDefinition &task, const QString &wrapperPath);

/// True when the job's second argument (after the shell) is a path ending in "/" and one of the
/// run wrapper's known names. A bare name, a "Program" key or the wrapper as first argument do
/// not count.
bool isWrapped(const LaunchJob &job);

/// The task a wrapped job runs; nothing exactly when the job is not wrapped. Never fails
/// otherwise: unreadable option values fall back to their defaults (no idle limit, no window,
/// 0 retries, 60 seconds apart), the first element that is no option starts the command, and the
/// label is always the job's. `rule` is the agent's rule for the job, which alone can express the
/// agent's triggers.
std::optional<TaskDefinition> task(const LaunchJob &job, const std::optional<EventRule> &rule);

/// The trigger that the job's launchd keys express, in this order of preference: a calendar whose
/// first entry has an hour and a minute (once when `once` and it has a month and a day; weekly when
/// every entry has a weekday, no day and the same time; daily without a day; else monthly),
/// "StartInterval" (whole minutes, at least 1), "RunAtLoad", "WatchPaths" (its first path), the
/// agent's `rule`, and otherwise manual.
Trigger trigger(const LaunchJob &job, bool once, const std::optional<EventRule> &rule);

} // namespace PlistBuilder
