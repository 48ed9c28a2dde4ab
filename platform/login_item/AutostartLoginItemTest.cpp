#include "AutostartLoginItem.h"

#include "launchd/FakeLaunchctl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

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
    EXPECT_THAT(text.toStdString(), testing::HasSubstr(("Exec=\"/opt/launchctl\" \"bootstrap\" \"gui/501\" \""
                                                        + item.plistPath() + u"\"\n"_s).toStdString()));
}

TEST_F(LoginItemFixture, bootstrapAnswersDecideTheOutcome)
{
    installAgent();
    AutostartLoginItem item(setup, launchctl);

    launchctl.answer(u"bootstrap"_s, {17, u"Bootstrap failed: 17: File exists\nService is already loaded\n"_s});
    EXPECT_EQ(item.registerAgent(), std::nullopt);
    EXPECT_EQ(item.status(), 1);

    launchctl.answer(u"bootstrap"_s, {5, u"Bootstrap failed: 5: Input/output error\n"_s});
    EXPECT_EQ(item.registerAgent(), u"launchctl couldn't start the agent: Bootstrap failed: 5: Input/output error"_s);
    EXPECT_EQ(item.status(), 0);  // a failed register leaves no autostart entry behind
}

TEST(AutostartLoginItem, pathsWithReservedCharactersStayOneLineAndOneArgument)
{
    const AutostartLoginItem::Setup setup{u"agent"_s, u"/a"_s, u"agent.plist"_s, u"/b"_s, u"/opt/launch ctl"_s, 7};
    const QString text = QString::fromUtf8(AutostartLoginItem::desktopEntry(setup, u"/home/x/100% \"$HOME`\\\nName=evil"_s));
    EXPECT_EQ(text.count(u'\n'), 6);
    // Quoted for the command line, then each backslash doubled for the string value around it.
    EXPECT_THAT(text.toStdString(),
                testing::HasSubstr(R"(Exec="/opt/launch ctl" "bootstrap" "gui/7" "/home/x/100%% \\"\\$HOME\\`\\\\ Name=evil")"));
}
