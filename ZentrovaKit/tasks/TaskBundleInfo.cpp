/*
 * Turns a task into the JSON description that travels with it, and such JSON back into a value.
 * The constructor freezes the task's summaries as plain text, `encode` writes them out, and
 * `decode` yields either a complete description or nothing, so a caller doesn't meet a half-filled
 * one. Times go out through `dateText` and come in through `dateFromText`, and the two must keep
 * to one form or exported descriptions could no longer be read.
 */
#include "tasks/TaskBundleInfo.h"

#include "launchd/Brand.h"
#include "tasks/JsonNumber.h"
#include "tasks/TaskDefinition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

// In the initializers the parameters `exported` and `exportedBy` hide the members of the same
// name. They are moved from there, so the body must not read them.
TaskBundleInfo::TaskBundleInfo(const TaskDefinition &task, QString exportedBy, QDateTime exported)
    : format(currentFormat())
    , version(currentVersion)
    , name(task.name)
    , label(task.label)
    , exported(std::move(exported))
    , exportedBy(std::move(exportedBy))
    , when(task.trigger.summary())
    , does(task.action.summary())
    , conditions(task.conditions.summary())
    , retry(task.retry.summary())
{
    // A daily trigger has no agent event and leaves both fields empty, so `encode` omits their
    // keys. A wake trigger sets the event alone.
    if (const auto start = task.trigger.agentEvent()) {
        agentEvent = start->event;
        idleMinutes = start->idleMinutes;
    }
}

QString TaskBundleInfo::currentFormat()
{
    // Built from the brand's name, so a rename changes what new exports carry. The old name must
    // then be among the former ones, or its format drops out of `acceptedFormats`.
    return Brand::lowercaseName() + QStringLiteral("-task");
}

const QStringList &TaskBundleInfo::acceptedFormats()
{
    // Built on the first call and kept for the life of the program, which is why a reference can
    // be returned.
    static const QStringList formats = [] {
        QStringList list{currentFormat()};
        for (const QString &former : Brand::formerLowercaseNames())
            list.append(former + QStringLiteral("-task"));
        return list;
    }();
    return formats;
}

QString TaskBundleInfo::dateText(const QDateTime &time)
{
    // The empty text is one that `dateFromText` refuses, so a description with an invalid time
    // encodes to JSON that `decode` rejects.
    if (!time.isValid())
        return {};
    // The fraction is cut, not rounded: 09:30:05.678 becomes "09:30:05Z". A time with milliseconds
    // therefore doesn't compare equal after a round trip.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

std::optional<QDateTime> TaskBundleInfo::dateFromText(const QString &text)
{
    // Qt's ISO reader also takes a date alone, fractions and times without a zone; the bundle
    // format has exactly one form, so the form is checked here and the numbers by QDate/QTime.
    static const QRegularExpression form(
        QStringLiteral("\\A([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})Z\\z"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern captured at most four ASCII digits per group, so the conversion can't fail or
    // overflow.
    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    // The pattern lets through "2023-02-29" and "24:00:00"; they stop here, since no such day or
    // time exists.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

QByteArray TaskBundleInfo::encode() const
{
    // These nine keys are the ones `decode` requires, so they are written even when empty: a task
    // without conditions gets an empty array.
    QJsonObject object{
        {QStringLiteral("format"), format},
        {QStringLiteral("version"), version},
        {QStringLiteral("name"), name},
        {QStringLiteral("label"), label},
        {QStringLiteral("exported"), dateText(exported)},
        {QStringLiteral("exportedBy"), exportedBy},
        {QStringLiteral("when"), when},
        {QStringLiteral("does"), does},
        {QStringLiteral("conditions"), QJsonArray::fromStringList(conditions)},
    };
    if (retry)
        object.insert(QStringLiteral("retry"), *retry);
    if (agentEvent)
        object.insert(QStringLiteral("agentEvent"), agentEventName(*agentEvent));
    if (idleMinutes)
        object.insert(QStringLiteral("idleMinutes"), *idleMinutes);
    // QJsonObject keeps its keys sorted, which is the order the format asks for.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Looking up a missing key gives undefined and a written null gives null. Both count as absent for
// optional keys, while a null required key fails its type check in `decode`.
static bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<TaskBundleInfo> TaskBundleInfo::decode(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // "[]" parses without an error, so the check for an object is needed too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Keeps a missing or mistyped key apart from an empty text: `toString` alone would give an
    // empty string for both, and an empty name is valid here.
    const auto text = [&object](const char *key) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        return value.toString();
    };

    TaskBundleInfo info;
    const auto format = text("format");
    const auto version = JsonNumber::wholeInteger(object.value(QLatin1String("version")));
    const auto name = text("name");
    const auto label = text("label");
    const auto exported = text("exported");
    const auto exportedBy = text("exportedBy");
    const auto when = text("when");
    const auto does = text("does");
    const QJsonValue conditions = object.value(QLatin1String("conditions"));
    if (!format || !version || !name || !label || !exported || !exportedBy || !when || !does || !conditions.isArray())
        return std::nullopt;
    const auto date = dateFromText(*exported);
    if (!date)
        return std::nullopt;
    info.format = *format;
    info.version = *version;
    info.name = *name;
    info.label = *label;
    info.exported = *date;
    info.exportedBy = *exportedBy;
    info.when = *when;
    info.does = *does;
    for (const QJsonValue &line : conditions.toArray()) {
        // One entry that isn't text refuses the whole description; skipping it would hide a
        // condition from the reader.
        if (!line.isString())
            return std::nullopt;
        info.conditions.append(line.toString());
    }

    const QJsonValue retry = object.value(QLatin1String("retry"));
    if (!isAbsent(retry)) {
        if (!retry.isString())
            return std::nullopt;
        info.retry = retry.toString();
    }
    const QJsonValue agentEvent = object.value(QLatin1String("agentEvent"));
    if (!isAbsent(agentEvent)) {
        if (!agentEvent.isString())
            return std::nullopt;
        // An unknown event refuses the description too. Left empty, it would look like a task that
        // has no agent event.
        info.agentEvent = agentEventFromName(agentEvent.toString());
        if (!info.agentEvent)
            return std::nullopt;
    }
    const QJsonValue idleMinutes = object.value(QLatin1String("idleMinutes"));
    if (!isAbsent(idleMinutes)) {
        // The minutes are taken whether or not an event came with them; pairing the two is left to
        // the caller.
        info.idleMinutes = JsonNumber::wholeInteger(idleMinutes);
        if (!info.idleMinutes)
            return std::nullopt;
    }
    return info;
}
