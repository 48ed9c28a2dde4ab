#pragma once
/// The task editor's values, one field per control, and the two ways between them and a task:
/// `makeTask` builds the task the fields describe (whatever they hold; `TaskDefinition::problems`
/// judges it), `load` fills the fields from a task. A task loaded and built again without edits is
/// the same task, except that the retry delay is kept in whole minutes (90 seconds come back as
/// 120) and a one-time task keeps no year.
///
/// Dates are moments in the user's time zone, passed in as `zone`; of `time`, `hoursFrom` and
/// `hoursUntil` only the hour and minute count. The script's arguments are kept as the user types
/// them: words separated by spaces, with quotes around a word that holds spaces (see
/// `splitArguments`); `joinArguments` writes a list back so that it splits into the same list.
///
/// Example:
///     TaskEditorFields fields = TaskEditorFields::defaults(services.now(), services.timeZone);
///     fields.load(request.task, /*isEdit=*/true, services.now(), services.timeZone);
///     fields.name = u"Back up my notes"_s;
///     const TaskDefinition task = fields.makeTask(services.timeZone);

#include "tasks/TaskDefinition.h"
#include "Zentrova/editor/WhenFields.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <set>

struct TaskEditorFields {
    QString name;
    QString label;
    bool labelEdited = false;              ///< once true, the label no longer follows the name
    Trigger::Kind trigger = Trigger::Kind::Daily;
    QDateTime time;                        ///< daily, weekly, monthly: only hour and minute count
    std::set<qint64> weekdays{1, 2, 3, 4, 5};  ///< weekly: 0 = Sunday ... 6 = Saturday
    qint64 monthDay = 1;
    QDateTime onceDate;
    qint64 minutes = 30;                   ///< every few minutes
    QString folder;                        ///< when a folder changes
    qint64 idleMinutes = 10;               ///< the idle trigger's minutes
    TaskAction::Kind action = TaskAction::Kind::Script;
    QString path;                          ///< the app, the file or folder, or the script
    QString arguments;                     ///< the script's arguments as typed
    QString command;
    QString shortcut;
    QString workingDirectory;
    bool needAC = false;
    bool needNetwork = false;
    bool needIdle = false;
    qint64 conditionIdle = 10;             ///< the idle condition's minutes
    bool needHours = false;
    QDateTime hoursFrom;                   ///< only hour and minute count
    QDateTime hoursUntil;                  ///< only hour and minute count
    qint64 retries = 0;
    qint64 retryMinutes = 5;

    /// The fields of a fresh editor at `now`: a daily task at 9:00 on weekdays' defaults, a once
    /// date an hour after `now`, a script action, the hour window 9:00 to 17:00 (off). A time of
    /// today that the clock skips becomes the next existing one; when none can be made, `now`.
    static TaskEditorFields defaults(const QDateTime &now, const QTimeZone &zone);

    /// The task the fields describe: the trigger of the chosen kind with its own fields, the action
    /// of the chosen kind with its texts as typed (the arguments split), the working folder and the
    /// name trimmed of spaces and tabs (an empty folder is none), the conditions that are on, and
    /// the retry delay in seconds. The label is taken as typed.
    TaskDefinition makeTask(const QTimeZone &zone) const;

    /// Fills the fields from `task`, relative to `now`: the trigger's and the action's own fields
    /// (the rest keep their values), the working folder, the conditions (an hour window turns
    /// `needHours` on) and the retries, the delay rounded up to whole minutes and at least 1. A
    /// once date falls in the year of `now`; a time or date that cannot be made keeps the field's
    /// value. `labelEdited` becomes `isEdit`, so only a new task's label follows its name.
    void load(const TaskDefinition &task, bool isEdit, const QDateTime &now, const QTimeZone &zone);

    /// The When values the describe box works on.
    WhenFields when() const;
    /// Stores each of the When values into the field of the same name.
    void setWhen(const WhenFields &when);

    /// The words of an arguments text. A space (U+0020 only) separates words; a double or single
    /// quote opens quotes that the same quote closes, and inside them everything (spaces, the other
    /// quote) belongs to the word. Quotes may open and close inside a word; quotes left open run
    /// to the end; there is no escape character. A word is kept when it has characters or held a
    /// quote, so `""` gives one empty word and runs of spaces give none.
    static QStringList splitArguments(const QString &text);

    /// The arguments as a text that `splitArguments` reads back into the same list, joined by
    /// single spaces: a plain word as it is, a word with spaces between double quotes, an empty
    /// word as `""`, and a word holding a quote with that quote inside the other kind (a word
    /// holding both kinds is written in several quoted pieces).
    static QString joinArguments(const QStringList &arguments);

    bool operator==(const TaskEditorFields &) const = default;
};
