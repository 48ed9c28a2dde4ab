/*
 * Turns a task's action into the argument vector that runs it, reads such vectors back, and words
 * the action for display. The action is one variant value, and most of the code branches on
 * kind(), which is derived from the variant's index. arguments() and fromArguments() form a pair:
 * the fixed shapes that one writes are recognised by the other, and a non-empty vector of another
 * shape becomes a Script. A change to one of the two therefore needs the matching change in the
 * other.
 */
#include "tasks/TaskAction.h"

#include "launchd/Words.h"
#include "text/Text.h"

#include <QDir>
#include <utility>

// These paths are both written by arguments() and compared by fromArguments(). If one changed, a
// vector holding the old path would read back as a Script.
static const QString kOpen = QStringLiteral("/usr/bin/open");
static const QString kZsh = QStringLiteral("/bin/zsh");
static const QString kShortcuts = QStringLiteral("/usr/bin/shortcuts");

TaskAction TaskAction::openApp(QString path)
{
    return {OpenApp{std::move(path)}};
}

TaskAction TaskAction::openFile(QString path)
{
    return {OpenFile{std::move(path)}};
}

TaskAction TaskAction::script(QString path, QStringList arguments)
{
    return {Script{std::move(path), std::move(arguments)}};
}

TaskAction TaskAction::command(QString text)
{
    return {Command{std::move(text)}};
}

TaskAction TaskAction::shortcut(QString name)
{
    return {Shortcut{std::move(name)}};
}

TaskAction::Kind TaskAction::kind() const
{
    // The cast relies on the variant listing its alternatives in the order of the enum: index 0 is
    // OpenApp, 4 is Shortcut. If the orders differed, the std::get calls in the switches would
    // throw.
    return Kind(value.index());
}

std::optional<QString> TaskAction::path() const
{
    if (const auto *app = std::get_if<OpenApp>(&value))
        return app->path;
    if (const auto *file = std::get_if<OpenFile>(&value))
        return file->path;
    if (const auto *script = std::get_if<Script>(&value))
        return script->path;
    return std::nullopt;
}

QStringList TaskAction::arguments() const
{
    // Each path, text or name is a single element, so "/tmp/a b" needs no quoting.
    switch (kind()) {
    case Kind::OpenApp:
        return {kOpen, QStringLiteral("-a"), std::get<OpenApp>(value).path};
    case Kind::OpenFile:
        return {kOpen, std::get<OpenFile>(value).path};
    case Kind::Script: {
        const auto &script = std::get<Script>(value);
        // Arguments are appended unchanged, so an empty one keeps its place.
        return QStringList{script.path} + script.arguments;
    }
    case Kind::Command:
        // The whole command line is one element; zsh itself splits and expands it.
        return {kZsh, QStringLiteral("-lc"), std::get<Command>(value).text};
    case Kind::Shortcut:
        return {kShortcuts, QStringLiteral("run"), std::get<Shortcut>(value).name};
    }
    return {};
}

TaskAction TaskAction::fromArguments(const QStringList &vector)
{
    // This has to come first, because the code below reads vector[0].
    if (vector.isEmpty())
        return command(QString());
    if (vector.size() == 2 && vector[0] == kOpen)
        return openFile(vector[1]);
    // The size must match exactly. "/usr/bin/shortcuts" "run" "A" "B" has four elements and goes
    // on to become a Script, which loses none of them.
    if (vector.size() == 3) {
        if (vector[0] == kOpen && vector[1] == u"-a")
            return openApp(vector[2]);
        if (vector[0] == kZsh && vector[1] == u"-lc")
            return command(vector[2]);
        if (vector[0] == kShortcuts && vector[1] == u"run")
            return shortcut(vector[2]);
    }
    // For a single element mid(1) is empty, which gives a Script without arguments.
    return script(vector[0], vector.mid(1));
}

// The last component of a path, trailing slashes ignored; "/" stays "/".
static QString lastComponent(const QString &path)
{
    // For "/Applications/Tool.app/" end drops from 23 to 22, the slash before the name is at 13,
    // and the 22 - 13 - 1 = 8 characters from 14 on are "Tool.app".
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == u'/')
        --end;
    // Nothing is left when the path was empty or held only slashes.
    if (end == 0)
        return path.isEmpty() ? QString() : QStringLiteral("/");
    // Without a slash the index is -1, so the whole name is taken from position 0.
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

QString TaskAction::summary(const QString &home) const
{
    switch (kind()) {
    case Kind::OpenApp:
        return QStringLiteral("Open ") + lastComponent(std::get<OpenApp>(value).path).remove(QStringLiteral(".app"));
    case Kind::OpenFile:
        return QStringLiteral("Open ") + Words::tildePath(std::get<OpenFile>(value).path, home);
    case Kind::Script: {
        const auto &script = std::get<Script>(value);
        QString text = QStringLiteral("Run ") + Words::tildePath(script.path, home);
        if (!script.arguments.isEmpty())
            text += u' ' + script.arguments.join(u' ');
        return text;
    }
    case Kind::Command:
        return QStringLiteral("Run \u201C") + std::get<Command>(value).text + QStringLiteral("\u201D");
    case Kind::Shortcut:
        return QStringLiteral("Run the Shortcut \u201C") + std::get<Shortcut>(value).name + QStringLiteral("\u201D");
    }
    return {};
}

QString TaskAction::summary() const
{
    return summary(QDir::homePath());
}

QList<TaskAction::Kind> TaskAction::allKinds()
{
    // kindFromName() searches only this list, so a kind left out here could not be found by its
    // name.
    return {Kind::OpenApp, Kind::OpenFile, Kind::Script, Kind::Command, Kind::Shortcut};
}

QString TaskAction::kindName(Kind kind)
{
    switch (kind) {
    case Kind::OpenApp:
        return QStringLiteral("openApp");
    case Kind::OpenFile:
        return QStringLiteral("openFile");
    case Kind::Script:
        return QStringLiteral("script");
    case Kind::Command:
        return QStringLiteral("command");
    case Kind::Shortcut:
        return QStringLiteral("shortcut");
    }
    return {};
}

std::optional<TaskAction::Kind> TaskAction::kindFromName(QStringView name)
{
    // Only the incoming text is passed through Text::canonical. Case still counts: "OpenApp" finds
    // nothing.
    const QString canonical = Text::canonical(name.toString());
    for (const Kind kind : allKinds()) {
        if (kindName(kind) == canonical)
            return kind;
    }
    return std::nullopt;
}

QString TaskAction::title(Kind kind)
{
    // With no default label, a compiler that warns about unhandled enum values can point out a new
    // kind here.
    switch (kind) {
    case Kind::OpenApp:
        return QStringLiteral("Open an app");
    case Kind::OpenFile:
        return QStringLiteral("Open a file or folder");
    case Kind::Script:
        return QStringLiteral("Run a script");
    case Kind::Command:
        return QStringLiteral("Run a shell command");
    case Kind::Shortcut:
        return QStringLiteral("Run a Shortcut");
    }
    return {};
}
