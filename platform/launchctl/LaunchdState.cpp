#include "platform/launchctl/LaunchdState.h"

#include "tasks/JsonNumber.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <csignal>
#include <limits>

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
        object.insert(key, double(*number));
}

std::optional<LaunchdService> serviceFrom(const QString &label, const QJsonValue &value)
{
    if (!value.isObject() || label.isEmpty())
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
    if (!pid || *pid <= 0 || *pid > std::numeric_limits<pid_t>::max())
        return false;
    // A process of another user would answer EPERM; it still exists.
    return ::kill(pid_t(*pid), 0) == 0 || errno == EPERM;
}

LaunchdState LaunchdState::decode(const QByteArray &data)
{
    LaunchdState state;
    const QJsonObject root = QJsonDocument::fromJson(data).object();
    const QJsonObject services = root.value(QStringLiteral("services")).toObject();
    for (auto entry = services.begin(); entry != services.end(); ++entry) {
        if (const auto service = serviceFrom(entry.key(), entry.value()))
            state.services.insert(entry.key(), *service);
    }
    const QJsonObject disabled = root.value(QStringLiteral("disabled")).toObject();
    for (auto entry = disabled.begin(); entry != disabled.end(); ++entry) {
        if (entry.value().isBool())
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
        insertOptional(object, QStringLiteral("lastExit"), service.lastExit);
        object.insert(QStringLiteral("runs"), double(service.runs));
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
