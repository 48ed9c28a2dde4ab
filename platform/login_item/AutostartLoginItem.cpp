#include "AutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

QByteArray AutostartLoginItem::desktopEntry(const Setup &setup, const QString &plistPath)
{
    const QStringList exec{setup.launchctlProgram, u"bootstrap"_s, u"gui/"_s + QString::number(setup.uid), plistPath};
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
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return u"Couldn't create the folder of "_s + path + u"."_s;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return u"Couldn't write "_s + path + u": "_s + file.errorString();
    return std::nullopt;
}

std::optional<QString> AutostartLoginItem::registerAgent()
{
    if (auto missing = missingPart(m_setup.agentProgram, plistPath()))
        return missing;
    if (auto error = writeFile(entryPath(), desktopEntry(m_setup, plistPath())))
        return error;
    const CommandResult result
        = m_launchctl.run({u"bootstrap"_s, u"gui/"_s + QString::number(m_setup.uid), plistPath()});
    if (result.status != 0 && !result.output.contains(u"already"_s, Qt::CaseInsensitive)) {
        QFile::remove(entryPath());
        const QString output = result.output.trimmed();
        return u"launchctl couldn't start the agent"_s + (output.isEmpty() ? QString() : u": "_s + output);
    }
    return std::nullopt;
}

std::optional<QString> AutostartLoginItem::unregisterAgent()
{
    if (QFileInfo::exists(entryPath()) && !QFile::remove(entryPath()))
        return u"Couldn't remove "_s + entryPath() + u"."_s;
    // Booting out an agent that is not running changes nothing the user needs to hear about.
    m_launchctl.run({u"bootout"_s, u"gui/"_s + QString::number(m_setup.uid) + u'/' + m_setup.label});
    return std::nullopt;
}
