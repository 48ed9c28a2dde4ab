#include "platform/launchctl/LaunchdState.h"

#include "platform/launchctl/ProcessIdentity.h"
#include "tasks/HistoryStore.h"
#include "tasks/JsonNumber.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>


namespace {

std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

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

std::optional<LaunchdService> serviceFrom(const QString &label, const QJsonValue &value)
{
    if (!value.isObject() || !LaunchdState::isUsableLabel(label))
        return std::nullopt;
    const QJsonObject object = value.toObject();
    LaunchdService service;
    service.label = label;
    service.plist = object.value(QStringLiteral("plist")).toString();
    service.program = optionalText(object, QStringLiteral("program"));
    for (const QJsonValue argument : object.value(QStringLiteral("arguments")).toArray()) {
        if (!argument.isString())
            return std::nullopt;
        service.arguments.append(argument.toString());
    }
    service.workingDirectory = optionalText(object, QStringLiteral("workingDirectory"));
    service.standardOutPath = optionalText(object, QStringLiteral("standardOutPath"));
    service.standardErrorPath = optionalText(object, QStringLiteral("standardErrorPath"));
    const QJsonObject environment = object.value(QStringLiteral("environment")).toObject();
    for (auto variable = environment.begin(); variable != environment.end(); ++variable) {
        if (variable.value().isString())
            service.environment.insert(variable.key(), variable.value().toString());
    }
    service.pid = JsonNumber::wholeInteger(object.value(QStringLiteral("pid")));
    service.pidStart = JsonNumber::wholeInteger(object.value(QStringLiteral("pidStart")));
    service.pidBoot = optionalText(object, QStringLiteral("pidBoot"));
    service.lastExit = JsonNumber::wholeInteger(object.value(QStringLiteral("lastExit")));
    service.runs = JsonNumber::wholeInteger(object.value(QStringLiteral("runs"))).value_or(0);
    if (service.executable().isEmpty())
        return std::nullopt;
    return service;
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
    // group, a state that names any other process (pid 1, the caller) must not make it a job's.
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
    if (!document.isObject())
        return std::nullopt;
    LaunchdState state;
    const QJsonObject root = document.object();
    const QJsonObject services = root.value(QStringLiteral("services")).toObject();
    for (auto entry = services.begin(); entry != services.end(); ++entry) {
        if (const auto service = serviceFrom(entry.key(), entry.value()))
            state.services.insert(entry.key(), *service);
    }
    const QJsonObject disabled = root.value(QStringLiteral("disabled")).toObject();
    for (auto entry = disabled.begin(); entry != disabled.end(); ++entry) {
        if (entry.value().isBool() && isUsableLabel(entry.key()))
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
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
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
