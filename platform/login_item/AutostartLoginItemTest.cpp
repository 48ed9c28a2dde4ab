#include "AutostartLoginItem.h"

#include "TestFiles.h"
#include "launchd/FakeLaunchctl.h"
#include "launchd/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

QStringList execArguments(const QString &entry)
{
    return AutostartLoginItem::execArguments(entry.toUtf8());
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
                 home.filePath(u"bin/launchctl"_s), 501};
    }
    static void installExecutable(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        TestFiles::write(path, "#!/bin/sh\n");
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void installProgram()
    {
        installExecutable(setup.agentProgram);
        installExecutable(setup.launchctlProgram);
    }
    // The agent's launchd plist, naming its program as the agent's build writes it.
    static QByteArray agentPlist(const QString &program)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<plist version=\"1.0\"><dict><key>Label</key><string>com.orbex42.Zentrova.agent</string>"
               "<key>ProgramArguments</key><array><string>" + program.toUtf8() + "</string></array>"
               "<key>RunAtLoad</key><true/></dict></plist>\n";
    }
    // The program and, beside it, its plist, as the agent's build installs them, with the launchctl
    // the autostart entry runs.
    void installAgent(const AutostartLoginItem::Setup &copy)
    {
        installExecutable(copy.agentProgram);
        installExecutable(copy.launchctlProgram);
        TestFiles::write(QFileInfo(copy.agentProgram).dir().filePath(copy.plistName), agentPlist(copy.agentProgram));
    }
    void installAgent() { installAgent(setup); }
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
    EXPECT_EQ(plist.readAll(), agentPlist(setup.agentProgram));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), (QStringList{u".config"_s, u"bin"_s}));

    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(item.entryPath(), home.filePath(u".config/autostart/com.orbex42.Zentrova.agent.desktop"_s));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_THAT(text.toStdString(), testing::HasSubstr("[Desktop Entry]\nType=Application\n"));
    const QStringList exec = execArguments(text);
    ASSERT_EQ(exec.size(), 7);
    EXPECT_EQ(exec.mid(0, 2), (QStringList{u"/bin/sh"_s, u"-c"_s}));
    EXPECT_EQ(exec.mid(3), (QStringList{setup.launchctlProgram, u"gui/501"_s, item.plistPath(), u"com.orbex42.Zentrova.agent"_s}));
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

// The entry is judged by what it runs at login, which may be another copy's files: an
// installation, or a build folder removed since.
TEST_F(LoginItemFixture, theStatusReadsTheEntryAsItIsWritten)
{
    installAgent();
    AutostartLoginItem::Setup other = setup;
    other.agentProgram = home.filePath(u"other/PellimoreAgent"_s);
    other.launchctlProgram = home.filePath(u"other/launchctl"_s);
    const QString otherPlist = home.filePath(u"other/com.orbex42.Zentrova.agent.plist"_s);
    const QByteArray otherEntry = AutostartLoginItem::desktopEntry(other, otherPlist);
    const struct {
        const char *name;
        QByteArray entry;
        std::function<void()> prepare;
        int status;
    } cases[] = {
        {"another copy, all there", otherEntry, [&] { installAgent(other); }, 1},
        {"another copy, its folder gone", otherEntry, [] {}, 3},
        {"its launchctl gone", otherEntry, [&] { installAgent(other); QFile::remove(other.launchctlProgram); }, 3},
        {"its plist gone", otherEntry, [&] { installAgent(other); QFile::remove(otherPlist); }, 3},
        {"the program its plist names gone", otherEntry, [&] { installAgent(other); QFile::remove(other.agentProgram); }, 3},
        {"its launchctl not executable", otherEntry,
         [&] { installAgent(other); QFile::setPermissions(other.launchctlProgram, QFile::ReadOwner); }, 3},
        {"its plist damaged", otherEntry, [&] { installAgent(other); TestFiles::write(otherPlist, "<plist"); }, 3},
        {"another command that is there", "[Desktop Entry]\nType=Application\nExec=true --now\n", [] {}, 1},
        {"another command that is gone", "[Desktop Entry]\nExec=\"/nowhere/agent\" --now\n", [] {}, 3},
        {"no Exec", "[Desktop Entry]\nType=Application\n", [] {}, 3},
        {"an Exec in another group only", "[Desktop Action x]\nExec=true\n", [] {}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home.filePath(u"other"_s)).removeRecursively();
        c.prepare();
        AutostartLoginItem item(setup, launchctl);
        QDir().mkpath(setup.autostartFolder);
        TestFiles::write(item.entryPath(), c.entry);
        EXPECT_EQ(item.status(), c.status);
        EXPECT_EQ(contents(item.entryPath()), c.entry);  // reading changes nothing
    }
}

TEST_F(LoginItemFixture, turningOnOverAnEntryOfARemovedCopyWritesTheEntryForThisCopy)
{
    installAgent();
    AutostartLoginItem::Setup removed = setup;
    removed.agentProgram = home.filePath(u"removed-build/libexec/PellimoreAgent"_s);
    removed.launchctlProgram = home.filePath(u"removed-build/libexec/launchctl"_s);
    AutostartLoginItem item(setup, launchctl);
    QDir().mkpath(setup.autostartFolder);
    TestFiles::write(item.entryPath(), AutostartLoginItem::desktopEntry(
        removed, home.filePath(u"removed-build/libexec/com.orbex42.Zentrova.agent.plist"_s)));
    ASSERT_EQ(item.status(), 3);

    ASSERT_EQ(item.registerAgent(), std::nullopt);
    EXPECT_EQ(item.status(), 1);
    const QStringList exec = AutostartLoginItem::execArguments(contents(item.entryPath()));
    ASSERT_EQ(exec.size(), 7);
    EXPECT_EQ(exec[3], setup.launchctlProgram);
    EXPECT_EQ(exec[5], item.plistPath());
}

TEST_F(LoginItemFixture, anEntryThatIsNotAFileIsNotFound)
{
    installAgent();
    AutostartLoginItem item(setup, launchctl);
    ASSERT_TRUE(QDir().mkpath(item.entryPath()));
    EXPECT_EQ(item.status(), 3);
}

TEST_F(LoginItemFixture, anEntryLargerThanTheLimitIsNotRead)
{
    installAgent();
    AutostartLoginItem item(setup, launchctl);
    QDir().mkpath(setup.autostartFolder);
    const QByteArray entry = AutostartLoginItem::desktopEntry(setup, item.plistPath());
    const QByteArray comment = "# " + QByteArray(AutostartLoginItem::entrySizeLimit - entry.size() - 3, 'x') + "\n";
    ASSERT_EQ(entry.size() + comment.size(), AutostartLoginItem::entrySizeLimit);
    TestFiles::write(item.entryPath(), entry + comment);
    EXPECT_EQ(item.status(), 1);
    TestFiles::write(item.entryPath(), entry + "#" + comment);
    EXPECT_EQ(item.status(), 3);
}
