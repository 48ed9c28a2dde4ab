#pragma once
/// A task: a launchd job that the program writes for the user, with its validation and label rules.
/// Including this header brings the whole family: Trigger, TaskAction, TaskConditions, HourWindow,
/// RetryPolicy, AgentEvent and TaskError.
///
/// Example:
///     TaskDefinition task;
///     task.name = u"Back Up Photos"_s;
///     task.label = TaskDefinition::suggestedLabel(task.name);  // "local.pellimore.back-up-photos"
///     task.trigger = Trigger::daily(9, 30);
///     task.action = TaskAction::command(u"rsync -a ~/Pictures /Volumes/Backup"_s);
///     const QStringList problems = task.problems();  // empty: it may be saved

#include "tasks/AgentEvent.h"
#include "tasks/HourWindow.h"
#include "tasks/RetryPolicy.h"
#include "tasks/TaskAction.h"
#include "tasks/TaskConditions.h"
#include "tasks/TaskError.h"
#include "tasks/Trigger.h"

#include <QString>
#include <QStringList>
#include <optional>

struct TaskDefinition {
    QString label;                           ///< launchd label; the plist is label + ".plist"
    QString name;                            ///< the name the user gave the task
    Trigger trigger;                         ///< what starts it
    TaskAction action;                       ///< what it runs
    std::optional<QString> workingDirectory; ///< a full path when present and not empty
    TaskConditions conditions;               ///< tested before each run
    RetryPolicy retry;                       ///< tries after a failed run

    /// Every problem that keeps the task from being saved, one sentence each, in a fixed order;
    /// empty when it may be saved. Never fails, whatever the values. A text the plist would carry
    /// (name, action, working folder, folder to watch) that holds a character XML cannot store (a
    /// control character other than tab, line feed and carriage return, a lone surrogate, U+FFFE,
    /// U+FFFF) is a problem naming the field: "The name holds a character that can't be saved (U+0001).".
    QStringList problems() const;

    /// Whether a label is usable: not empty, at most 200 characters, not starting with "." or
    /// "com.apple.", and only ASCII letters, digits, ".", "_" and "-".
    static bool isValidLabel(const QString &label);

    /// "local.pellimore.": the start of every label the program proposes.
    static QString labelPrefix();

    /// The label proposed for a task name: the prefix and the name lower-cased, every run of
    /// characters other than ASCII letters and digits turned into one "-", no dash at either end;
    /// "task" when nothing is left. No length limit: an overlong result fails `isValidLabel`.
    static QString suggestedLabel(const QString &name);

    bool operator==(const TaskDefinition &) const = default;
};
