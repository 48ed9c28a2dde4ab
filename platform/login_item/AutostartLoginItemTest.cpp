#include "AutostartLoginItem.h"

#include "TestFiles.h"
#include "launchd/FakeLaunchctl.h"
#include "launchd/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// The arguments of the entry's Exec line as a desktop reads them: the string escapes of the value
// first, then the double quotes with their backslash escapes, then "%%" as a percent sign.
QStringList execArguments(const QString &entry)
{
    QString value;
    for (const QString &line : entry.split(u'\n')) {
        if (line.startsWith(u"Exec="_s))
            value = line.mid(5);
    }
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == u's' ? u' ' : next == u'n' ? u'\n' : next == u't' ? u'\t' : next == u'r' ? u'\r' : next;
        } else {
            unescaped += value[i];
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool started = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted && c == u'\\' && i + 1 < unescaped.size()) {
            current += unescaped[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            started = true;
        } else if (c == u' ' && !quoted) {
            if (started)
                arguments.append(current.replace(u"%%"_s, u"%"_s));
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments.append(current.replace(u"%%"_s, u"%"_s));
    return arguments;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

struct LoginItemFixture : testing::Test {
    QTemporaryDir home;
    FakeLaunchctl launchctl;
    AutostartLoginItem::Setup setup;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        setup = {u"com.orbex42.Zentrova.agent"_s, home.filePath(u"bin/PellimoreAgent"_s),
                 u"com.orbex42.Zentrova.agent.plist"_s, home.filePath(u".config/autostart"_s),
                 u"/opt/launchctl"_s, 501};
    }
    void installProgram()
    {
        QDir().mkpath(home.filePath(u"bin"_s));
        QFile program(setup.agentProgram);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        program.setPermissions(program.permissions() | QFile::ExeOwner);
    }
    // The program and, beside it, its plist, as the agent's build installs them.
    void installAgent()
    {
        installProgram();
        QFile plist(home.filePath(u"bin/com.orbex42.Zentrova.agent.plist"_s));
        ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
        plist.write(agentPlist);
    }

    static constexpr const char *agentPlist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\"><dict><key>Label</key><string>com.orbex42.Zentrova.agent</string>"
        "<key>RunAtLoad</key><true/></dict></plist>\n";
};

} // namespace

TEST_F(LoginItemFixture, statusFollowsTheProgramItsPlistAndTheEntry)
{
    AutostartLoginItem item(setup, launchctl);
    EXPECT_EQ(item.status(), 3);  // no agent program
    EXPECT_EQ(item.registerAgent(), u"The agent program is missing: "_s + setup.agentProgram);
    installProgram();
    EXPECT_EQ(item.status(), 3);  // no plist beside it
    EXPECT_EQ(item.registerAgent(), u"The agent's launchd plist is missing: "_s
                                        + home.filePath(u"bin/com.orbex42.Zentrova.agent.plist"_s));
    EXPECT_TRUE(launchctl.calls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(item.entryPath()));

    installAgent();
    EXPECT_EQ(item.status(), 0);
    EXPECT_EQ(item.registerAgent(), std::nullopt);
    EXPECT_EQ(item.status(), 1);
    EXPECT_EQ(launchctl.calls(), (QList<QStringList>{{u"bootstrap"_s, u"gui/501"_s, item.plistPath()}}));

    EXPECT_EQ(item.unregisterAgent(), std::nullopt);
    EXPECT_EQ(item.status(), 0);
    EXPECT_EQ(launchctl.calls().last(), (QStringList{u"bootout"_s, u"gui/501/com.orbex42.Zentrova.agent"_s}));
    EXPECT_EQ(item.unregisterAgent(), std::nullopt);  // twice is fine
}

TEST_F(LoginItemFixture, registerBootstrapsThePlistBesideTheProgramAndLeavesItAsInstalled)
{
    installAgent();
    AutostartLoginItem item(setup, launchctl);
    ASSERT_EQ(item.registerAgent(), std::nullopt);

    EXPECT_EQ(item.plistPath(), home.filePath(u"bin/com.orbex42.Zentrova.agent.plist"_s));
    QFile plist(item.plistPath());
    ASSERT_TRUE(plist.open(QIODevice::ReadOnly));
    EXPECT_EQ(plist.readAll(), QByteArray(agentPlist));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), (QStringList{u".config"_s, u"bin"_s}));

    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(item.entryPath(), home.filePath(u".config/autostart/com.orbex42.Zentrova.agent.desktop"_s));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_THAT(text.toStdString(), testing::HasSubstr("[Desktop Entry]\nType=Application\n"));
    const QStringList exec = execArguments(text);
    ASSERT_EQ(exec.size(), 7);
    EXPECT_EQ(exec.mid(0, 2), (QStringList{u"/bin/sh"_s, u"-c"_s}));
    EXPECT_EQ(exec.mid(3), (QStringList{u"/opt/launchctl"_s, u"gui/501"_s, item.plistPath(), u"com.orbex42.Zentrova.agent"_s}));
}

TEST_F(LoginItemFixture, aRefusedBootstrapFallsBackToKickstart)
{
    installAgent();
    const QStringList bootstrap{u"bootstrap"_s, u"gui/501"_s, home.filePath(u"bin/com.orbex42.Zentrova.agent.plist"_s)};
    const QStringList kickstart{u"kickstart"_s, u"gui/501/com.orbex42.Zentrova.agent"_s};
    const struct {
        const char *name;
        CommandResult bootstrapAnswer;
        CommandResult kickstartAnswer;
        std::optional<QString> error;
        QList<QStringList> calls;
        int status;
    } cases[] = {
        {"loaded now", {}, {}, std::nullopt, {bootstrap}, 1},
        // A shutdown leaves the agent listed as loaded: the kickstart starts it.
        {"loaded before", {37, u"Bootstrap failed: 37: Operation already in progress\n"_s}, {}, std::nullopt,
         {bootstrap, kickstart}, 1},
        {"neither", {5, u"Bootstrap failed: 5: Input/output error\n"_s},
         {113, u"Could not find service \"com.orbex42.Zentrova.agent\" in domain for user gui: 501\n"_s},
         u"launchctl couldn't start the agent: Bootstrap failed: 5: Input/output error"_s, {bootstrap, kickstart}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeLaunchctl scripted;
        scripted.answer(u"bootstrap"_s, c.bootstrapAnswer);
        scripted.answer(u"kickstart"_s, c.kickstartAnswer);
        AutostartLoginItem item(setup, scripted);
        EXPECT_EQ(item.registerAgent(), c.error);
        EXPECT_EQ(scripted.calls(), c.calls);
        EXPECT_EQ(item.status(), c.status);  // a failed register leaves no autostart entry behind
    }
}

TEST_F(LoginItemFixture, theEntryStartsTheAgentWhetherOrNotItIsLoaded)
{
    // Every character the Exec quoting reserves, in the folder of the plist and of launchctl.
    const QString odd = home.filePath(u"100% \"$HOME`\\ x"_s);
    setup.agentProgram = odd + u"/PellimoreAgent"_s;
    setup.launchctlProgram = odd + u"/launchctl"_s;
    const QString log = home.filePath(u"calls"_s);
    const QString plist = odd + u"/com.orbex42.Zentrova.agent.plist"_s;
    const struct {
        const char *name;
        int bootstrapStatus;
        QString calls;
    } cases[] = {
        {"not loaded", 0, u"bootstrap|gui/501|"_s + plist + u"\n"_s},
        {"loaded", 37, u"bootstrap|gui/501|"_s + plist + u"\nkickstart|gui/501/com.orbex42.Zentrova.agent\n"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A launchctl that writes down each call's arguments and answers the bootstrap as told.
        TestFiles::write(setup.launchctlProgram,
                         "#!/bin/sh\n"
                         "(IFS='|'; printf '%s\\n' \"$*\") >> '" + QFile::encodeName(log) + "'\n"
                         "[ \"$1\" = bootstrap ] && exit " + QByteArray::number(c.bootstrapStatus) + "\n"
                         "exit 0\n");
        ASSERT_TRUE(QFile::setPermissions(setup.launchctlProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile::remove(log);

        const QStringList exec = execArguments(QString::fromUtf8(AutostartLoginItem::desktopEntry(setup, plist)));
        ASSERT_FALSE(exec.isEmpty());
        EXPECT_EQ(Shell::run(exec.first(), exec.mid(1), 10).status, 0);
        QFile calls(log);
        ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(calls.readAll()), c.calls);
    }
}

TEST(AutostartLoginItem, pathsWithReservedCharactersStayOneLineAndOneArgument)
{
    const AutostartLoginItem::Setup setup{u"agent"_s, u"/a"_s, u"agent.plist"_s, u"/b"_s, u"/opt/launch ctl"_s, 7};
    const QString text = QString::fromUtf8(AutostartLoginItem::desktopEntry(setup, u"/home/x/100% \"$HOME`\\\nName=evil"_s));
    EXPECT_EQ(text.count(u'\n'), 6);
    // Quoted for the command line, then each backslash doubled for the string value around it.
    EXPECT_THAT(text.toStdString(),
                testing::HasSubstr(R"("/opt/launch ctl" "gui/7" "/home/x/100%% \\"\\$HOME\\`\\\\ Name=evil" "agent")"));
}

TEST_F(LoginItemFixture, aFolderThatCannotBeMadeIsNamedInOneSentence)
{
    installAgent();
    // A file where the autostart folder's parent should be.
    TestFiles::write(home.filePath(u".config"_s), "not a folder");
    AutostartLoginItem item(setup, launchctl);
    EXPECT_EQ(item.registerAgent(), u"Couldn't create the folder of "_s + item.entryPath());
    EXPECT_TRUE(launchctl.calls().isEmpty());
}

TEST_F(LoginItemFixture, aLinkInPlaceOfTheEntryIsReplacedNotFollowed)
{
    installAgent();
    const QString elsewhere = home.filePath(u"elsewhere.desktop"_s);
    TestFiles::write(elsewhere, "kept");
    ASSERT_TRUE(QDir().mkpath(setup.autostartFolder));
    AutostartLoginItem item(setup, launchctl);
    ASSERT_TRUE(QFile::link(elsewhere, item.entryPath()));

    ASSERT_EQ(item.registerAgent(), std::nullopt);
    EXPECT_FALSE(QFileInfo(item.entryPath()).isSymLink());
    EXPECT_EQ(execArguments(QString::fromUtf8(contents(item.entryPath()))).size(), 7);
    EXPECT_EQ(contents(elsewhere), QByteArray("kept"));
}
