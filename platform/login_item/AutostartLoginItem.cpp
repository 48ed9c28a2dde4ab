#include "AutostartLoginItem.h"

#include "launchd/Plist.h"
#include "launchd/PlistValue.h"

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
    return QDir(m_setup.plistFolder).filePath(m_setup.label + u".plist"_s);
}

int AutostartLoginItem::status() const
{
    const QFileInfo program(m_setup.agentProgram);
    if (!program.isFile() || !program.isExecutable())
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
    const QString text = u"[Desktop Entry]\n"
                         u"Type=Application\n"
                         u"Name="_s + oneLine(setup.label) + u"\n"
                         u"Exec="_s + quoted.join(u' ') + u"\n"
                         u"NoDisplay=true\n"
                         u"X-GNOME-Autostart-enabled=true\n"_s;
    return text.toUtf8();
}

QByteArray AutostartLoginItem::agentPlist(const Setup &setup)
{
    PlistDictionary job;
    job.insert(u"Label"_s, PlistValue(setup.label));
    job.insert(u"ProgramArguments"_s, PlistValue(PlistArray{PlistValue(setup.agentProgram)}));
    job.insert(u"RunAtLoad"_s, PlistValue::boolean(true));
    return Plist::toXml(PlistValue(std::move(job)));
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
    if (status() == 3)
        return u"The agent program is missing: "_s + m_setup.agentProgram;
    if (auto error = writeFile(plistPath(), agentPlist(m_setup)))
        return error;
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
