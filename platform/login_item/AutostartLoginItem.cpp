#include "AutostartLoginItem.h"

#include "tasks/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

AutostartLoginItem::AutostartLoginItem(Setup setup, Launchctl &launchctl)
    : m_setup(std::move(setup)), m_launchctl(launchctl)
{
}

QString AutostartLoginItem::entryPath() const
{
    return QDir(m_setup.autostartFolder).filePath(m_setup.label + u".desktop"_s);
}

QString AutostartLoginItem::plistPath() const
{
    return QFileInfo(m_setup.agentProgram).dir().filePath(m_setup.plistName);
}

// What keeps the agent from being registered at all, in the user's words; nothing when both the
// program and its plist are in place.
static std::optional<QString> missingPart(const QString &program, const QString &plist)
{
    const QFileInfo programFile(program);
    if (!programFile.isFile() || !programFile.isExecutable())
        return u"The agent program is missing: "_s + program;
    if (!QFileInfo(plist).isFile())
        return u"The agent's launchd plist is missing: "_s + plist;
    return std::nullopt;
}

int AutostartLoginItem::status() const
{
    if (missingPart(m_setup.agentProgram, plistPath()))
        return 3;
    return QFileInfo::exists(entryPath()) ? 1 : 0;
}

// Desktop entry Exec arguments: quoted, with the characters the Desktop Entry format reserves escaped.
static QString execArgument(const QString &argument)
{
    QString quoted = argument;
    quoted.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'`', u"\\`"_s).replace(u'$', u"\\$"_s);
    // A literal percent sign is written twice in an Exec value.
    quoted.replace(u'%', u"%%"_s);
    return u'"' + quoted + u'"';
}

// Line breaks would end the key's value and start a new key.
static QString oneLine(QString text)
{
    return text.replace(u'\n', u' ').replace(u'\r', u' ');
}

QString AutostartLoginItem::domain() const
{
    return u"gui/"_s + QString::number(m_setup.uid);
}

// The login runs a shell that bootstraps the agent and, when that fails (as it does for an agent
// that a shutdown left listed as loaded), kickstarts it. The paths and the label reach the shell
// as its own arguments, never inside the script, so no quoting of theirs matters to it.
static const QString autostartScript = uR"("$0" bootstrap "$1" "$2" || "$0" kickstart "$1/$3")"_s;

QByteArray AutostartLoginItem::desktopEntry(const Setup &setup, const QString &plistPath)
{
    const QStringList exec{u"/bin/sh"_s, u"-c"_s, autostartScript, setup.launchctlProgram,
                           u"gui/"_s + QString::number(setup.uid), plistPath, setup.label};
    QStringList quoted;
    for (const QString &argument : exec)
        quoted.append(execArgument(oneLine(argument)));
    // The Exec value is also a string value, read with the string escapes before the quoting:
    // every backslash of the quoting is written twice.
    const QString execValue = quoted.join(u' ').replace(u'\\', u"\\\\"_s);
    const QString text = u"[Desktop Entry]\n"
                         u"Type=Application\n"
                         u"Name="_s + oneLine(setup.label) + u"\n"
                         u"Exec="_s + execValue + u"\n"
                         u"NoDisplay=true\n"
                         u"X-GNOME-Autostart-enabled=true\n"_s;
    return text.toUtf8();
}

static std::optional<QString> writeFile(const QString &path, const QByteArray &bytes)
{
    // No full stop: the caller ends the sentence.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return u"Couldn't create the folder of "_s + path;
    if (const auto reason = Files::writeAtomically(path, bytes))
        return u"Couldn't write "_s + path + u": "_s + *reason;
    return std::nullopt;
}

std::optional<QString> AutostartLoginItem::registerAgent()
{
    if (auto missing = missingPart(m_setup.agentProgram, plistPath()))
        return missing;
    if (auto error = writeFile(entryPath(), desktopEntry(m_setup, plistPath())))
        return error;
    const CommandResult bootstrapped = m_launchctl.run({u"bootstrap"_s, domain(), plistPath()});
    if (bootstrapped.status == 0)
        return std::nullopt;
    // launchctl refuses to bootstrap a loaded agent (37 here, other numbers on other systems),
    // which a shutdown leaves loaded without a process; kickstart starts it when it is not running.
    if (m_launchctl.run({u"kickstart"_s, domain() + u'/' + m_setup.label}).status == 0)
        return std::nullopt;
    QFile::remove(entryPath());
    const QString output = bootstrapped.output.trimmed();
    return u"launchctl couldn't start the agent"_s + (output.isEmpty() ? QString() : u": "_s + output);
}

std::optional<QString> AutostartLoginItem::unregisterAgent()
{
    if (QFileInfo::exists(entryPath()) && !QFile::remove(entryPath()))
        return u"Couldn't remove "_s + entryPath() + u"."_s;
    // Booting out an agent that is not running changes nothing the user needs to hear about.
    m_launchctl.run({u"bootout"_s, domain() + u'/' + m_setup.label});
    return std::nullopt;
}
