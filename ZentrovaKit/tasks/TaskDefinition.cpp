/*
 * Decides whether a task may be saved and proposes launchd labels. problems() runs its checks in a
 * fixed order and gathers sentences in one list, which the helpers for action, trigger and
 * unstorable characters append to by reference. A failed check doesn't stop the later ones, so the
 * user sees the problems together. The label rules stand apart: suggestedLabel() builds a label
 * without testing it, and isValidLabel(), which problems() calls, judges it afterwards.
 */
#include "tasks/TaskDefinition.h"

#include "text/Text.h"

static bool isFullPath(const QString &path)
{
    return path.startsWith(u'/');
}

// Only what the trim removes counts as blank. A lone line feed stays, so a name of "\n" isn't
// blank, while no-break spaces and tabs are.
static bool isBlank(const QString &text)
{
    return Text::trimSpacesAndTabs(text).isEmpty();
}

// Both ends are included. Comparing without any arithmetic keeps the extreme qint64 values from
// overflowing.
static bool inRange(qint64 value, qint64 low, qint64 high)
{
    return value >= low && value <= high;
}

static bool isTimeOfDay(qint64 hour, qint64 minute)
{
    return inRange(hour, 0, 23) && inRange(minute, 0, 59);
}

// The checks that belong to the trigger's alternative: the time of day first, then its own field.
static void appendTriggerProblems(const Trigger &trigger, QStringList &problems)
{
    const QString badTime = QStringLiteral("Pick a time of day.");
    // Each std::get relies on kind() naming the alternative that the variant holds; a mismatch
    // would throw std::bad_variant_access. A new kind needs its own case here to be checked.
    switch (trigger.kind()) {
    case Trigger::Kind::Daily: {
        const auto &daily = std::get<Trigger::Daily>(trigger.value);
        if (!isTimeOfDay(daily.hour, daily.minute))
            problems.append(badTime);
        break;
    }
    case Trigger::Kind::Weekly: {
        const auto &weekly = std::get<Trigger::Weekly>(trigger.value);
        // The two checks are independent: 24:60 with no weekdays gives both sentences, the time
        // first.
        if (!isTimeOfDay(weekly.hour, weekly.minute))
            problems.append(badTime);
        if (weekly.weekdays.isEmpty())
            problems.append(QStringLiteral("Pick at least one day of the week."));
        break;
    }
    case Trigger::Kind::Monthly: {
        const auto &monthly = std::get<Trigger::Monthly>(trigger.value);
        if (!isTimeOfDay(monthly.hour, monthly.minute))
            problems.append(badTime);
        if (!inRange(monthly.day, 1, 31))
            problems.append(QStringLiteral("Pick a day of the month from 1 to 31."));
        break;
    }
    case Trigger::Kind::Once: {
        const auto &once = std::get<Trigger::Once>(trigger.value);
        if (!isTimeOfDay(once.hour, once.minute))
            problems.append(badTime);
        // The day is not tested against the month's length: launchd simply never fires February 31.
        if (!inRange(once.month, 1, 12) || !inRange(once.day, 1, 31))
            problems.append(QStringLiteral("Pick a date."));
        break;
    }
    case Trigger::Kind::EveryMinutes:
        // There is only a lower bound, so 0 and negative numbers are refused and large intervals
        // pass.
        if (std::get<Trigger::EveryMinutes>(trigger.value).minutes < 1)
            problems.append(QStringLiteral("Run it at least every minute (1 or more)."));
        break;
    case Trigger::Kind::FolderChanges:
        // An empty path has no leading slash either, so this one sentence covers both "" and
        // "~/x".
        if (!isFullPath(std::get<Trigger::FolderChanges>(trigger.value).path))
            problems.append(QStringLiteral("Choose the folder to watch."));
        break;
    case Trigger::Kind::WhenIdle:
        // Unlike the idle condition, which ends at 1440, this has no upper limit: 100000 passes.
        if (std::get<Trigger::WhenIdle>(trigger.value).minutes < 1)
            problems.append(QStringLiteral("Idle time is at least 1 minute."));
        break;
    case Trigger::Kind::AtLogin:
    case Trigger::Kind::OnWake:
    case Trigger::Kind::OnNetworkChange:
    case Trigger::Kind::Manual:
        break;
    }
}

static void appendActionProblems(const TaskAction &action, QStringList &problems)
{
    switch (action.kind()) {
    case TaskAction::Kind::OpenApp:
    case TaskAction::Kind::OpenFile:
    case TaskAction::Kind::Script: {
        // The dereference needs path() to hold a value, so only kinds that carry a path may share
        // this case.
        const QString path = *action.path();
        // Emptiness comes first so that a missing path gets one sentence, not two. A path of one
        // space isn't empty and gets the full path sentence instead.
        if (path.isEmpty())
            problems.append(QStringLiteral("Choose what it opens or runs."));
        else if (!isFullPath(path))
            problems.append(QStringLiteral("Use a full path (starting with /); launchd doesn't expand ~."));
        break;
    }
    case TaskAction::Kind::Command:
        if (isBlank(std::get<TaskAction::Command>(action.value).text))
            problems.append(QStringLiteral("Type the command to run."));
        break;
    case TaskAction::Kind::Shortcut:
        if (isBlank(std::get<TaskAction::Shortcut>(action.value).name))
            problems.append(QStringLiteral("Choose a Shortcut."));
        break;
    }
}

// The first character that a property list cannot store: XML 1.0 has no way to write a control
// character other than tab, line feed and carriage return, a lone surrogate, U+FFFE or U+FFFF.
// Such a task would be written to a plist that nothing can read back.
static std::optional<char32_t> firstUnstorable(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A proper surrogate pair is a character beyond U+FFFF, which XML can store, so both units
        // are skipped. The bound is tested before text[i + 1] is read; a high surrogate at the
        // very end falls through and is refused below.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        // The gap between 0xD800 and 0xDFFF refuses surrogates left without a partner, and
        // stopping at 0xFFFD refuses U+FFFE and U+FFFF. DEL (0x7F) and the C1 controls are inside
        // the first range and pass.
        const bool storable = unit == 0x9 || unit == 0xA || unit == 0xD || (unit >= 0x20 && unit < 0xD800)
            || (unit >= 0xE000 && unit <= 0xFFFD);
        if (!storable)
            return unit;
    }
    return std::nullopt;
}

// One sentence for the first of `texts` holding a character a plist cannot store, naming `field`.
static void appendUnstorable(const QString &field, const QStringList &texts, QStringList &problems)
{
    // Returning at the first hit gives at most one sentence per field, even when several script
    // arguments are bad. An empty list or empty text adds nothing.
    for (const QString &text : texts) {
        if (const std::optional<char32_t> character = firstUnstorable(text)) {
            problems.append(QStringLiteral("The ") + field + QStringLiteral(" holds a character that can't be saved (")
                            + Text::code(*character) + QStringLiteral(")."));
            return;
        }
    }
}

static void appendUnstorableTexts(const TaskDefinition &task, QStringList &problems)
{
    appendUnstorable(QStringLiteral("name"), {task.name}, problems);
    // The field names follow the kind of action, so openApp speaks of the "app" and openFile of
    // the "file", though both read the same path().
    switch (task.action.kind()) {
    case TaskAction::Kind::OpenApp:
        appendUnstorable(QStringLiteral("app"), {*task.action.path()}, problems);
        break;
    case TaskAction::Kind::OpenFile:
        appendUnstorable(QStringLiteral("file"), {*task.action.path()}, problems);
        break;
    case TaskAction::Kind::Script: {
        const auto &script = std::get<TaskAction::Script>(task.action.value);
        appendUnstorable(QStringLiteral("script"), {script.path}, problems);
        appendUnstorable(QStringLiteral("script's arguments"), script.arguments, problems);
        break;
    }
    case TaskAction::Kind::Command:
        appendUnstorable(QStringLiteral("command"), {std::get<TaskAction::Command>(task.action.value).text}, problems);
        break;
    case TaskAction::Kind::Shortcut:
        appendUnstorable(QStringLiteral("Shortcut name"), {std::get<TaskAction::Shortcut>(task.action.value).name},
                         problems);
        break;
    }
    if (task.workingDirectory)
        appendUnstorable(QStringLiteral("working folder"), {*task.workingDirectory}, problems);
    // get_if gives null for every other trigger, so only a watched folder is examined.
    if (const auto *folder = std::get_if<Trigger::FolderChanges>(&task.trigger.value))
        appendUnstorable(QStringLiteral("folder to watch"), {folder->path}, problems);
}

QStringList TaskDefinition::problems() const
{
    // The order of the checks below is the order of the sentences, and the tests compare whole
    // lists, so moving a check changes the result.
    QStringList problems;
    if (isBlank(name))
        problems.append(QStringLiteral("Give the task a name."));
    if (!isValidLabel(label)) {
        problems.append(QStringLiteral(
            "The label can use letters, digits, dots, dashes and underscores only, and can't start with com.apple."));
    }
    appendActionProblems(action, problems);
    appendTriggerProblems(trigger, problems);
    // A working folder that is present but empty is accepted like an absent one.
    if (workingDirectory && !workingDirectory->isEmpty() && !isFullPath(*workingDirectory))
        problems.append(QStringLiteral("The working folder needs a full path."));
    if (conditions.idleMinutes && !inRange(*conditions.idleMinutes, 1, 1440))
        problems.append(QStringLiteral("The idle condition is 1 to 1,440 minutes."));
    if (const std::optional<HourWindow> &window = conditions.window) {
        // Range comes before equality, so 1440 to 1440 gives only the range sentence. A start
        // after the end is allowed and means overnight, such as 1320 to 360.
        if (!inRange(window->start, 0, 1439) || !inRange(window->end, 0, 1439)) {
            problems.append(QStringLiteral("Pick the hours it may run between."));
        } else if (window->start == window->end) {
            problems.append(
                QStringLiteral("The start and end of the hours it may run are the same; pick two different times."));
        }
    }
    if (!inRange(retry.count, 0, RetryPolicy::maxCount))
        problems.append(QStringLiteral("Try again up to ") + QString::number(RetryPolicy::maxCount) + QStringLiteral(" times."));
    // The delay matters only when there are tries: count 0 or -1 skips this check, while count 11
    // with delay 0 gives both retry sentences.
    if (retry.count > 0 && !inRange(retry.delaySeconds, 1, RetryPolicy::maxDelaySeconds))
        problems.append(QStringLiteral("Wait between 1 second and 24 hours between tries."));
    // This runs last and independently, so a field already reported above can be named a second
    // time here.
    appendUnstorableTexts(*this, problems);
    return problems;
}

bool TaskDefinition::isValidLabel(const QString &label)
{
    if (label.isEmpty() || label.size() > 200)
        return false;
    // The comparison is case-sensitive and includes the final dot, so "Com.Apple.x" and
    // "com.applex" both pass.
    if (label.startsWith(u'.') || label.startsWith(QStringLiteral("com.apple.")))
        return false;
    // Checking UTF-16 units is enough: every unit of a character above 127 is above 127 itself,
    // and with only ASCII left the length above counted characters.
    for (const QChar c : label) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'.' || u == u'_' || u == u'-';
        if (!allowed)
            return false;
    }
    return true;
}

QString TaskDefinition::labelPrefix()
{
    return QStringLiteral("local.pellimore.");
}

QString TaskDefinition::suggestedLabel(const QString &name)
{
    // Lower-casing comes before the split, so its result decides the separators: U+0130 becomes
    // "i" plus a combining dot, and the dot then turns into a dash.
    const QString lowered = name.toLower();
    QString slug;
    bool pendingDash = false;
    // Walk by code point so that a character outside the BMP becomes one separator, not two.
    for (const char32_t scalar : lowered.toUcs4()) {
        const bool keep = (scalar >= U'a' && scalar <= U'z') || (scalar >= U'A' && scalar <= U'Z')
            || (scalar >= U'0' && scalar <= U'9');
        if (!keep) {
            pendingDash = true;
            continue;
        }
        // The dash is written only once a kept character follows and the slug has begun, which
        // merges runs and leaves no dash at either end: "  --Hello--  " gives "hello".
        if (pendingDash && !slug.isEmpty())
            slug += u'-';
        pendingDash = false;
        // Only ASCII gets this far, so narrowing to one UTF-16 unit loses nothing.
        slug += QChar(char16_t(scalar));
    }
    if (slug.isEmpty())
        slug = QStringLiteral("task");
    return labelPrefix() + slug;
}
