/*
 * Checks the description of an exported task from both sides: what the constructor takes from a
 * task, what `encode` writes, and what `decode` accepts or refuses. Most of it starts from one
 * idle task with the optional fields filled and one fixed UTC time, then changes a detail, so that
 * a failure points at that detail. Expected names and formats are spelled out as literals, which
 * makes a change of the written form show up here.
 */
#include "tasks/TaskBundleInfo.h"

#include "tasks/TaskDefinition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// An idle trigger fills both the event and the minutes, and the retry policy has a summary, so a
// description of this task carries all three optional keys. Tests that need a key absent take it
// away from here.
TaskDefinition idleTask()
{
    TaskDefinition task;
    task.label = QStringLiteral("local.pellimore.sync");
    task.name = QStringLiteral("Sync");
    task.trigger = Trigger::whenIdle(15);
    task.action = TaskAction::command(QStringLiteral("ls -l"));
    task.conditions.acPower = true;
    task.retry = RetryPolicy{3, 300};
    return task;
}

// The seconds are not zero, so losing them would show, and there is no fraction, which the written
// form couldn't bring back.
QDateTime may1()
{
    return QDateTime(QDate(2024, 5, 1), QTime(9, 30, 5), QTimeZone::utc());
}

// Text that isn't a JSON object gives an empty object, so broken output shows up as missing keys.
QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(TaskBundleInfo, describesATaskFromItsSummaries)
{
    const TaskDefinition task = idleTask();
    const TaskBundleInfo info(task, QStringLiteral("Pellimore 1.4"), may1());
    EXPECT_EQ(info.format, QStringLiteral("pellimore-task"));
    EXPECT_EQ(info.version, 1);
    EXPECT_EQ(info.name, QStringLiteral("Sync"));
    EXPECT_EQ(info.label, QStringLiteral("local.pellimore.sync"));
    EXPECT_EQ(info.when, task.trigger.summary());
    EXPECT_EQ(info.does, task.action.summary());
    EXPECT_EQ(info.conditions, QStringList{QStringLiteral("Only on AC power")});
    EXPECT_EQ(info.retry, task.retry.summary());
    // The comparison above would also hold if both summaries were empty; this makes sure there is
    // one.
    EXPECT_TRUE(info.retry.has_value());
    EXPECT_EQ(info.agentEvent, AgentEvent::Idle);
    EXPECT_EQ(info.idleMinutes, 15);

    // Wake and network changes are events without minutes, while daily and manual triggers have
    // neither, so the minutes are expected to be empty in all four cases.
    const struct {
        Trigger trigger;
        std::optional<AgentEvent> event;
    } triggers[] = {
        {Trigger::onWake(), AgentEvent::Wake},
        {Trigger::onNetworkChange(), AgentEvent::Network},
        {Trigger::daily(7, 0), std::nullopt},
        {Trigger::manual(), std::nullopt},
    };
    for (const auto &c : triggers) {
        SCOPED_TRACE(Trigger::kindName(c.trigger.kind()).toStdString());
        TaskDefinition other = task;
        other.trigger = c.trigger;
        // A default policy has no summary, so `retry` must come out empty, not as an empty text.
        other.retry = RetryPolicy{};
        const TaskBundleInfo described(other, QStringLiteral("x"), may1());
        EXPECT_EQ(described.agentEvent, c.event);
        EXPECT_EQ(described.idleMinutes, std::nullopt);
        EXPECT_EQ(described.retry, std::nullopt);
    }
}

TEST(TaskBundleInfo, encodesSortedKeysAndLeavesOutAbsentOnes)
{
    TaskDefinition task = idleTask();
    const QByteArray idle = TaskBundleInfo(task, QStringLiteral("Pellimore 1.4"), may1()).encode();
    // `keys()` is sorted whatever the order in the text, so this proves which keys exist, not how
    // they were laid out.
    EXPECT_EQ(objectOf(idle).keys(),
              (QStringList{"agentEvent", "conditions", "does", "exported", "exportedBy", "format", "idleMinutes",
                           "label", "name", "retry", "version", "when"}));
    // Looks at the raw text for the layout: four spaces of indentation and one key to a line.
    EXPECT_TRUE(idle.contains("\n    \"agentEvent\": \"idle\",\n")) << idle.toStdString();
    EXPECT_TRUE(idle.contains("\"exported\": \"2024-05-01T09:30:05Z\"")) << idle.toStdString();
    // The version has to come back as an integer value and not as a double.
    EXPECT_EQ(objectOf(idle).value(QStringLiteral("version")).toVariant().typeId(), QMetaType::LongLong);

    // Takes away what fills the three optional keys, and the conditions as well.
    task.trigger = Trigger::daily(7, 0);
    task.retry = RetryPolicy{};
    task.conditions = TaskConditions{};
    const QJsonObject plain = objectOf(TaskBundleInfo(task, QStringLiteral("x"), may1()).encode());
    EXPECT_EQ(plain.keys(), (QStringList{"conditions", "does", "exported", "exportedBy", "format", "label", "name",
                                         "version", "when"}));
    // An empty list must still be written as an array, since `decode` refuses a description
    // without one.
    EXPECT_TRUE(plain.value(QStringLiteral("conditions")).isArray());
}

TEST(TaskBundleInfo, writesTheExportTimeInUtcToTheSecond)
{
    // Berlin is two hours ahead of UTC in May, so 11:30:05.678 there is 09:30:05.678 UTC. Rounding
    // would give second 06; cutting the fraction gives 05.
    const QDateTime berlin(QDate(2024, 5, 1), QTime(11, 30, 5, 678), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(TaskBundleInfo::dateText(berlin), QStringLiteral("2024-05-01T09:30:05Z"));
    EXPECT_EQ(TaskBundleInfo::dateText(QDateTime()), QString());
}

TEST(TaskBundleInfo, readsOnlyTheStrictDateForm)
{
    EXPECT_EQ(TaskBundleInfo::dateFromText(QStringLiteral("2024-05-01T09:30:05Z")), may1());
    // A leap day at the last second of the day, to test the upper ends of the ranges.
    EXPECT_EQ(TaskBundleInfo::dateFromText(QStringLiteral("2024-02-29T23:59:59Z")),
              QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), QTimeZone::utc()));
    // Each of these Qt::ISODate would take, or names no real time.
    const char *refused[] = {
        "2024-05-01",
        "2024-05-01T09:30:05",
        "2024-05-01T09:30Z",
        "2024-05-01T09:30:05.123Z",
        "2024-05-01T09:30:05+00:00",
        "2024-05-01T09:30:05+02:00",
        "2024-05-01 09:30:05Z",
        "2024-05-01t09:30:05z",
        " 2024-05-01T09:30:05Z",
        "2024-05-01T09:30:05Z\n",
        "2023-02-29T00:00:00Z",
        "2024-13-01T00:00:00Z",
        "2024-05-01T24:00:00Z",
        "2024-05-01T09:60:00Z",
        "2024-05-01T09:30:60Z",
        "+2024-05-01T09:30:05Z",
        "２０２４-05-01T09:30:05Z",
    };
    // February 29 of 2023, month 13, hour 24, minute 60 and second 60 match the pattern and fail
    // as a date or time; the others fail the pattern itself. The text ending in a line break is
    // refused because the pattern ends in "\z", where "$" would match before that break.
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TaskBundleInfo::dateFromText(QString::fromUtf8(text)), std::nullopt);
    }
}

TEST(TaskBundleInfo, decodeRoundTripsAndIgnoresUnknownKeys)
{
    const TaskBundleInfo info(idleTask(), QStringLiteral("Pellimore 1.4"), may1());
    // Equality holds because `may1` is in UTC and has whole seconds.
    EXPECT_EQ(TaskBundleInfo::decode(info.encode()), info);

    QJsonObject object = objectOf(info.encode());
    object.insert(QStringLiteral("comment"), QStringLiteral("from a newer writer"));
    object.insert(QStringLiteral("version"), 1.0); // a whole real is a whole number
    EXPECT_EQ(TaskBundleInfo::decode(QJsonDocument(object).toJson()), info);

    // An idle time without an event is read but means nothing to the reader of the bundle.
    object.remove(QStringLiteral("agentEvent"));
    // The minutes are still in the object here; only the event was removed.
    const auto withoutEvent = TaskBundleInfo::decode(QJsonDocument(object).toJson());
    ASSERT_TRUE(withoutEvent.has_value());
    EXPECT_EQ(withoutEvent->agentEvent, std::nullopt);

    // Null optional keys count as absent.
    object.insert(QStringLiteral("retry"), QJsonValue::Null);
    object.insert(QStringLiteral("idleMinutes"), QJsonValue::Null);
    const auto nulls = TaskBundleInfo::decode(QJsonDocument(object).toJson());
    ASSERT_TRUE(nulls.has_value());
    EXPECT_EQ(nulls->retry, std::nullopt);
    EXPECT_EQ(nulls->idleMinutes, std::nullopt);
}

TEST(TaskBundleInfo, decodeRefusesMissingOrMistypedKeys)
{
    // Every case below alters a copy of this valid object in one key, so a refusal can be traced
    // to that key.
    const QJsonObject valid = objectOf(TaskBundleInfo(idleTask(), QStringLiteral("P 1"), may1()).encode());
    const struct {
        const char *why;
        const char *key;
        QJsonValue value; // undefined removes the key
    } cases[] = {
        {"no format", "format", QJsonValue::Undefined},
        {"no version", "version", QJsonValue::Undefined},
        {"no name", "name", QJsonValue::Undefined},
        {"no label", "label", QJsonValue::Undefined},
        {"no exported", "exported", QJsonValue::Undefined},
        {"no exportedBy", "exportedBy", QJsonValue::Undefined},
        {"no when", "when", QJsonValue::Undefined},
        {"no does", "does", QJsonValue::Undefined},
        {"no conditions", "conditions", QJsonValue::Undefined},
        {"null name", "name", QJsonValue::Null},
        {"version as text", "version", QStringLiteral("1")},
        {"fractional version", "version", 1.5},
        {"number as label", "label", 7},
        {"conditions not a list", "conditions", QStringLiteral("Only on AC power")},
        {"conditions with a number", "conditions", QJsonArray{QStringLiteral("a"), 2}},
        {"loose date", "exported", QStringLiteral("2024-05-01T09:30:05.5Z")},
        {"date as number", "exported", 1714555805},
        {"retry not text", "retry", 3},
        {"unknown agent event", "agentEvent", QStringLiteral("login")},
        {"agent event in capitals", "agentEvent", QStringLiteral("Idle")},
        {"idle minutes as text", "idleMinutes", QStringLiteral("15")},
        {"fractional idle minutes", "idleMinutes", 1.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QJsonObject object = valid;
        // A table entry can't hold "no key" as such, so an undefined value stands for removal.
        if (c.value.isUndefined())
            object.remove(QLatin1String(c.key));
        else
            object.insert(QLatin1String(c.key), c.value);
        EXPECT_EQ(TaskBundleInfo::decode(QJsonDocument(object).toJson()), std::nullopt);
    }
    // An array parses but is no object, the second text breaks off after a key, and the third has
    // no JSON value at all.
    EXPECT_EQ(TaskBundleInfo::decode("[]"), std::nullopt);
    EXPECT_EQ(TaskBundleInfo::decode("{\"format\": "), std::nullopt);
    EXPECT_EQ(TaskBundleInfo::decode(""), std::nullopt);
}

TEST(TaskBundleInfo, acceptedFormatsNameTheProductAndItsFormerName)
{
    EXPECT_EQ(TaskBundleInfo::currentFormat(), QStringLiteral("pellimore-task"));
    // The order matters as well: the current format comes first, then the former one.
    EXPECT_EQ(TaskBundleInfo::acceptedFormats(),
              (QStringList{QStringLiteral("pellimore-task"), QStringLiteral("zentrova-task")}));
}
