#pragma once
/// The short description that travels with an exported task as "Info.json": which format and
/// version it is, what the task is called, when and by whom it was exported, and what it does in
/// words. The words are for people only; the task itself is always rebuilt from "Task.plist"
/// (with `agentEvent` and `idleMinutes`, which no plist key can hold).
///
/// Example:
///     const TaskBundleInfo info(task, u"Pellimore 1.4"_s, QDateTime::currentDateTimeUtc());
///     const QByteArray json = info.encode();
///     if (const auto read = TaskBundleInfo::decode(json)) show(read->exportedBy);
///
/// Format: one JSON object, pretty-printed with sorted keys: "agentEvent" (optional: "wake",
/// "network" or "idle"), "conditions" (texts), "does", "exported" ("2024-05-01T09:30:00Z"),
/// "exportedBy", "format", "idleMinutes" (optional integer), "label", "name", "retry" (optional),
/// "version" (integer), "when".

#include "tasks/AgentEvent.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

struct TaskDefinition;

struct TaskBundleInfo {
    QString format;                     ///< "pellimore-task" when written
    qint64 version = 0;                 ///< 1 when written
    QString name;                       ///< the task's name
    QString label;                      ///< the task's label
    QDateTime exported;                 ///< when the bundle was made
    QString exportedBy;                 ///< the exporting program's name and version
    QString when;                       ///< the trigger's summary
    QString does;                       ///< the action's summary
    QStringList conditions;             ///< the conditions' summary lines, possibly none
    std::optional<QString> retry;       ///< the retry policy's summary, when it has one
    std::optional<AgentEvent> agentEvent; ///< the agent event of the trigger, if any
    std::optional<qint64> idleMinutes;  ///< the minutes of an idle trigger

    TaskBundleInfo() = default;

    /// The description of `task`: the current format and version, its name and label, the
    /// summaries of its trigger, action, conditions and retry policy, and the agent event and idle
    /// minutes of an agent trigger.
    TaskBundleInfo(const TaskDefinition &task, QString exportedBy, QDateTime exported);

    /// "pellimore-task".
    static QString currentFormat();
    static constexpr qint64 currentVersion = 1;
    /// The formats a reader accepts: the product's lower-case name, then each former one, each
    /// followed by "-task": {"pellimore-task", "zentrova-task"}.
    static const QStringList &acceptedFormats();

    /// The JSON text: indented, keys sorted, absent optional keys left out, `exported` in UTC to
    /// the second ending in "Z".
    QByteArray encode() const;

    /// The description in `data`. Nothing when it is not a JSON object, a required key is missing
    /// or of the wrong type, "exported" is not a date-time of the exact form
    /// "yyyy-MM-ddTHH:mm:ssZ", a whole number is not whole, or "agentEvent" names no known event.
    /// Unknown keys are ignored, and so is a null optional key. Neither the format nor the version
    /// is judged here.
    static std::optional<TaskBundleInfo> decode(const QByteArray &data);

    /// The time as "exported" holds it ("2024-05-01T09:30:00Z"), in UTC without its fraction of a
    /// second; empty for an invalid time.
    static QString dateText(const QDateTime &time);
    /// The time in `text` when it has exactly the form "yyyy-MM-ddTHH:mm:ssZ" and names a real
    /// date and time; nothing otherwise (no fractions, no offsets, no lower-case "t" or "z").
    static std::optional<QDateTime> dateFromText(const QString &text);

    bool operator==(const TaskBundleInfo &) const = default;
};
