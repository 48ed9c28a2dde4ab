#include "platform/launchctl/LaunchdState.h"

#include "platform/launchctl/ProcessIdentity.h"
#include "tasks/HistoryStore.h"
#include "tasks/JsonNumber.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <vector>


namespace {

void insertOptional(QJsonObject &object, const QString &key, const std::optional<QString> &text)
{
    if (text)
        object.insert(key, *text);
}

void insertOptional(QJsonObject &object, const QString &key, const std::optional<qint64> &number)
{
    if (number)
        object.insert(key, QJsonValue(*number));
}

// The job recorded under `label`; nothing when any of it cannot be read. A member present with
// another type than it is written with is damage, not a fact left out: read as absent, the next
// save would lose it without a word.
std::optional<LaunchdService> serviceFrom(const QString &label, const QJsonValue &value)
{
    if (!value.isObject() || !LaunchdState::isUsableLabel(label))
        return std::nullopt;
    const QJsonObject object = value.toObject();
    bool damaged = false;
    const auto member = [&](const QString &key, bool (QJsonValue::*isOfType)() const) {
        const QJsonValue found = object.value(key);
        damaged = damaged || (!found.isUndefined() && !(found.*isOfType)());
        return found;
    };
    const auto text = [&](const QString &key) {
        const QJsonValue found = member(key, &QJsonValue::isString);
        return found.isString() ? std::optional<QString>(found.toString()) : std::nullopt;
    };
    const auto number = [&](const QString &key) {
        const QJsonValue found = object.value(key);
        const std::optional<qint64> whole = JsonNumber::wholeInteger(found);
        damaged = damaged || (!found.isUndefined() && !whole);
        return whole;
    };

    LaunchdService service;
    service.label = label;
    service.plist = text(QStringLiteral("plist")).value_or(QString());
    service.program = text(QStringLiteral("program"));
    for (const QJsonValue argument : member(QStringLiteral("arguments"), &QJsonValue::isArray).toArray()) {
        damaged = damaged || !argument.isString();
        service.arguments.append(argument.toString());
    }
    service.workingDirectory = text(QStringLiteral("workingDirectory"));
    service.standardOutPath = text(QStringLiteral("standardOutPath"));
    service.standardErrorPath = text(QStringLiteral("standardErrorPath"));
    const QJsonObject environment = member(QStringLiteral("environment"), &QJsonValue::isObject).toObject();
    for (auto variable = environment.begin(); variable != environment.end(); ++variable) {
        damaged = damaged || !variable.value().isString();
        service.environment.insert(variable.key(), variable.value().toString());
    }
    service.exitTimeOut = number(QStringLiteral("exitTimeOut"));
    service.abandonProcessGroup = member(QStringLiteral("abandonProcessGroup"), &QJsonValue::isBool).toBool();
    service.pid = number(QStringLiteral("pid"));
    service.pidStart = number(QStringLiteral("pidStart"));
    service.pidBoot = text(QStringLiteral("pidBoot"));
    service.lastExit = number(QStringLiteral("lastExit"));
    service.runs = number(QStringLiteral("runs")).value_or(0);
    if (damaged || service.executable().isEmpty())
        return std::nullopt;
    return service;
}

// Whether any object in `json`, text the platform's decoder accepted, holds a key twice. The
// decoder keeps the last of them without a word, so a state with a key given twice would lose
// the first one's entries at the next save. A string is a key when a ":" follows it, and then of
// the innermost object open.
bool hasDuplicateKey(const QByteArray &json)
{
    std::vector<QSet<QString>> open; // the keys seen in each object or array open, innermost last
    const char *const end = json.constEnd();
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (const char *at = json.constBegin(); at < end; ++at) {
        if (*at == '{' || *at == '[') {
            open.emplace_back();
        } else if (*at == '}' || *at == ']') {
            if (!open.empty())
                open.pop_back();
        } else if (*at == '"') {
            const char *const opening = at;
            bool escaped = false;
            for (++at; at < end && *at != '"'; ++at) {
                if (*at == '\\') {
                    escaped = true;
                    ++at;
                }
            }
            if (at >= end)
                return false;
            const char *next = at + 1;
            while (next < end && isBlank(*next))
                ++next;
            if (next == end || *next != ':' || open.empty())
                continue;
            // Escapes are the decoder's to read: "a" and "\u0061" are one key.
            const QByteArray quoted = QByteArray::fromRawData(opening, at + 1 - opening);
            const QString key = escaped ? QJsonDocument::fromJson('[' + quoted + ']').array().first().toString()
                                        : QString::fromUtf8(quoted.sliced(1, quoted.size() - 2));
            if (open.back().contains(key))
                return true;
            open.back().insert(key);
        }
    }
    return false;
}

} // namespace

LaunchdService LaunchdService::loaded(const LaunchJob &job, const QString &plistPath)
{
    LaunchdService service;
    service.label = job.label;
    service.plist = plistPath;
    service.program = job.program;
    service.arguments = job.arguments;
    service.workingDirectory = job.workingDirectory;
    service.standardOutPath = job.standardOutPath;
    service.standardErrorPath = job.standardErrorPath;
    service.environment = job.environment;
    service.exitTimeOut = job.exitTimeOut;
    service.abandonProcessGroup = job.abandonProcessGroup;
    return service;
}

QString LaunchdService::executable() const
{
    if (program && !program->isEmpty())
        return *program;
    return arguments.value(0);
}

QStringList LaunchdService::argumentVector() const
{
    if (!arguments.isEmpty())
        return arguments;
    return {executable()};
}

bool LaunchdService::isRunning() const
{
    // A pid alone may since name another process, even a stranger's: only the same start time in
    // the same boot is the process that was started. And as stopping a job signals its whole
    // group, a state that names a process leading none (pid 1, a member of another group) must
    // not make it a job's. Who asks does not matter: a job that asks about itself runs.
    // The job's supervisor leaves its process unreaped until it has stopped what the job left in
    // its group and recorded the end, so the job runs until then by that process alone; a group
    // that merely has the job's pid as its id may be a stranger's, once that process is reaped.
    if (!pid || !pidStart || !pidBoot || pidBoot->isEmpty() || *pidBoot != ProcessIdentity::bootId())
        return false;
    return ProcessIdentity::startTime(*pid) == pidStart && ProcessIdentity::couldBeJob(*pid);
}

void LaunchdService::forgetProcess()
{
    pid.reset();
    pidStart.reset();
    pidBoot.reset();
}

std::optional<LaunchdState> LaunchdState::decode(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject() || hasDuplicateKey(data))
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue services = root.value(QStringLiteral("services"));
    const QJsonValue disabled = root.value(QStringLiteral("disabled"));
    if ((!services.isUndefined() && !services.isObject()) || (!disabled.isUndefined() && !disabled.isObject()))
        return std::nullopt;
    LaunchdState state;
    const QJsonObject serviceEntries = services.toObject();
    for (auto entry = serviceEntries.begin(); entry != serviceEntries.end(); ++entry) {
        const auto service = serviceFrom(entry.key(), entry.value());
        if (!service)
            return std::nullopt;
        state.services.insert(entry.key(), *service);
    }
    const QJsonObject overrides = disabled.toObject();
    for (auto entry = overrides.begin(); entry != overrides.end(); ++entry) {
        if (!entry.value().isBool() || !isUsableLabel(entry.key()))
            return std::nullopt;
        state.disabled.insert(entry.key(), entry.value().toBool());
    }
    return state;
}

QByteArray LaunchdState::encode() const
{
    QJsonObject services;
    for (const LaunchdService &service : this->services) {
        QJsonObject object;
        object.insert(QStringLiteral("plist"), service.plist);
        insertOptional(object, QStringLiteral("program"), service.program);
        object.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(service.arguments));
        insertOptional(object, QStringLiteral("workingDirectory"), service.workingDirectory);
        insertOptional(object, QStringLiteral("standardOutPath"), service.standardOutPath);
        insertOptional(object, QStringLiteral("standardErrorPath"), service.standardErrorPath);
        QJsonObject environment;
        for (auto variable = service.environment.begin(); variable != service.environment.end(); ++variable)
            environment.insert(variable.key(), variable.value());
        object.insert(QStringLiteral("environment"), environment);
        insertOptional(object, QStringLiteral("exitTimeOut"), service.exitTimeOut);
        if (service.abandonProcessGroup)
            object.insert(QStringLiteral("abandonProcessGroup"), true);
        insertOptional(object, QStringLiteral("pid"), service.pid);
        insertOptional(object, QStringLiteral("pidStart"), service.pidStart);
        insertOptional(object, QStringLiteral("pidBoot"), service.pidBoot);
        insertOptional(object, QStringLiteral("lastExit"), service.lastExit);
        object.insert(QStringLiteral("runs"), QJsonValue(service.runs));
        services.insert(service.label, object);
    }
    QJsonObject disabled;
    for (auto entry = this->disabled.begin(); entry != this->disabled.end(); ++entry)
        disabled.insert(entry.key(), entry.value());
    QJsonObject root;
    root.insert(QStringLiteral("version"), 1);
    root.insert(QStringLiteral("services"), services);
    root.insert(QStringLiteral("disabled"), disabled);
    // Compact: the bytes written are the state's size, which its limit is judged by.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void LaunchdState::forgetProcessesNotOfBoot(const QString &bootId)
{
    for (LaunchdService &service : services) {
        if (service.pid && (bootId.isEmpty() || service.pidBoot != bootId))
            service.forgetProcess();
    }
}

bool LaunchdState::isUsableLabel(const QString &label)
{
    return HistoryStore::namesFolder(label);
}
