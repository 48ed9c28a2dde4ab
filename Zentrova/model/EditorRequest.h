#pragma once
/// A request to open the task editor. Every request gets a fresh identifier, so a new request for
/// the same task still opens a fresh editor.
///
/// Example: model.setEditor(EditorRequest::make(task, std::nullopt));

#include "launchd/JobEntry.h"
#include "tasks/TaskDefinition.h"

#include <QString>
#include <QUuid>

#include <optional>

struct EditorRequest {
    QUuid id;                          ///< fresh for every request
    TaskDefinition task;               ///< the task the editor starts from
    std::optional<JobEntry> replacing; ///< the job that saving replaces; none for a new task
    std::optional<QString> scrollTo;   ///< a field the editor scrolls to once open
    std::optional<QString> describe;   ///< a schedule sentence the describe box starts with

    /// A request with a fresh identifier.
    static EditorRequest make(TaskDefinition task, std::optional<JobEntry> replacing,
                              std::optional<QString> scrollTo = std::nullopt,
                              std::optional<QString> describe = std::nullopt);

    bool operator==(const EditorRequest &) const = default;
};
