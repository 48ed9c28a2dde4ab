/*
 * Reads, queries, edits and writes the agent's rule document. Loading passes a bounded file read
 * to a strict decode, where one bad rule rejects the whole document, and any failure ends as the
 * default document without rules. Saving encodes to JSON and replaces the file in one step. Lookup
 * and replacement by label both use canonical equivalence, so two spellings of the same text count
 * as one label.
 */
#include "tasks/EventRules.h"

#include "tasks/Files.h"
#include "tasks/JsonNumber.h"

#include "tasks/TaskError.h"
#include "text/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

// Gives nothing at the first fault, which makes decode give up the whole document. Other keys in
// the object are not kept, so they are gone after the next save.
static std::optional<EventRule> decodeRule(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue label = object.value(QLatin1String("label"));
    const QJsonValue event = object.value(QLatin1String("event"));
    if (!label.isString() || !event.isString())
        return std::nullopt;
    EventRule rule;
    rule.label = label.toString();
    const std::optional<AgentEvent> known = agentEventFromName(event.toString());
    if (!known)
        return std::nullopt;
    rule.event = *known;
    const QJsonValue minutes = object.value(QLatin1String("idleMinutes"));
    // A missing key and a null both leave the threshold absent. A value that is present must be
    // whole: 5.0 gives 5, while 2.5 or "5" rejects the rule. No range is checked, so negative
    // numbers pass.
    if (!minutes.isUndefined() && !minutes.isNull()) {
        rule.idleMinutes = JsonNumber::wholeInteger(minutes);
        if (!rule.idleMinutes)
            return std::nullopt;
    }
    return rule;
}

std::optional<EventRules> EventRules::decode(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const std::optional<qint64> version = JsonNumber::wholeInteger(root.value(QLatin1String("version")));
    const QJsonValue rules = root.value(QLatin1String("rules"));
    if (!version || !rules.isArray())
        return std::nullopt;
    EventRules decoded;
    decoded.version = *version;
    for (const QJsonValue &entry : rules.toArray()) {
        const std::optional<EventRule> rule = decodeRule(entry);
        if (!rule)
            return std::nullopt;
        decoded.rules.append(*rule);
    }
    return decoded;
}

EventRules EventRules::load(const QString &path)
{
    // The support folder is anyone's to write into: a pipe there must not hang the agent.
    const Files::BoundedRead read = Files::readRegularFile(path, fileSizeLimit);
    if (read.status != Files::BoundedRead::Status::Read)
        return {};
    // To the caller a damaged file looks like a missing one, so saving the result replaces the
    // damaged text.
    return decode(read.data).value_or(EventRules{});
}

QByteArray EventRules::encode() const
{
    QJsonArray array;
    for (const EventRule &rule : rules) {
        QJsonObject object{
            {QStringLiteral("label"), rule.label},
            {QStringLiteral("event"), agentEventName(rule.event)},
        };
        // Tests for presence, not for zero: a threshold of 0 is written.
        if (rule.idleMinutes)
            object.insert(QStringLiteral("idleMinutes"), *rule.idleMinutes);
        array.append(object);
    }
    // QJsonObject keeps its keys sorted, so "rules" precedes "version" and a rule reads
    // "event", "idleMinutes", "label".
    const QJsonObject root{{QStringLiteral("version"), version}, {QStringLiteral("rules"), array}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void EventRules::save(const QString &path) const
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists, so only a real failure throws.
    if (!QDir().mkpath(folder))
        throw TaskError(QStringLiteral("The folder “") + folder + QStringLiteral("” couldn't be created."));
    const QByteArray data = encode();
    // The agent may read at any moment: the new text goes to a temporary file that replaces the
    // old one only once it is complete and on disk.
    if (const auto reason = Files::writeAtomically(path, data))
        throw TaskError(*reason);
}

std::optional<EventRule> EventRules::rule(const QString &label) const
{
    for (const EventRule &candidate : rules) {
        if (Text::canonicallyEqual(candidate.label, label))
            return candidate;
    }
    return std::nullopt;
}

QStringList EventRules::labels(AgentEvent event) const
{
    QStringList found;
    for (const EventRule &rule : rules) {
        if (rule.event == event)
            found.append(rule.label);
    }
    return found;
}

void EventRules::setRule(const std::optional<EventRule> &rule, const QString &label)
{
    // Removal must come before the append, or the new rule would be removed by its own label.
    // Without a rule, the call is a plain delete.
    rules.removeIf([&label](const EventRule &candidate) { return Text::canonicallyEqual(candidate.label, label); });
    if (rule)
        rules.append(*rule);
    // By code point, not by UTF-16 unit: the two orders differ above U+FFFF.
    const auto key = [](const EventRule &r) { return Text::canonical(r.label).toUcs4(); };
    // Stability matters for other labels that have several rules: their order decides which one
    // rule() returns.
    std::stable_sort(rules.begin(), rules.end(), [&key](const EventRule &a, const EventRule &b) {
        const QList<uint> left = key(a);
        const QList<uint> right = key(b);
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
    });
}
