#include "AutostartLoginItem.h"

#include "launchd/FakeLaunchctl.h"
#include "launchd/Plist.h"

#include <QDir>
#include <QFile>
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
                 home.filePath(u".config/autostart"_s), home.filePath(u"support/LoginItems"_s),
                 u"/opt/launchctl"_s, 501};
    }
    void installAgent()
    {
        QDir().mkpath(home.filePath(u"bin"_s));
        QFile program(setup.agentProgram);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        program.setPermissions(program.permissions() | QFile::ExeOwner);
    }
};

} // namespace

TEST_F(LoginItemFixture, statusFollowsTheProgramAndTheEntry)
{
    AutostartLoginItem item(setup, launchctl);
    EXPECT_EQ(item.status(), 3);  // no agent program
    EXPECT_EQ(item.registerAgent(), u"The agent program is missing: "_s + setup.agentProgram);
    EXPECT_TRUE(launchctl.calls().isEmpty());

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

TEST_F(LoginItemFixture, registerWritesTheAgentsPlistAndAnEntryThatBootstrapsIt)
{
    installAgent();
    AutostartLoginItem item(setup, launchctl);
    ASSERT_EQ(item.registerAgent(), std::nullopt);

    QFile plist(item.plistPath());
    ASSERT_TRUE(plist.open(QIODevice::ReadOnly));
    const auto value = Plist::read(plist.readAll());
    ASSERT_TRUE(std::holds_alternative<PlistValue>(value));
    const PlistDictionary *job = std::get<PlistValue>(value).asDictionary();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(*job->value(u"Label"_s)->asString(), setup.label);
    EXPECT_EQ(*job->value(u"ProgramArguments"_s)->asArray(), PlistArray{PlistValue(setup.agentProgram)});
    EXPECT_EQ(job->value(u"RunAtLoad"_s)->asBoolean(), true);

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
    const AutostartLoginItem::Setup setup{u"agent"_s, u"/a"_s, u"/b"_s, u"/c"_s, u"/opt/launch ctl"_s, 7};
    const QString text = QString::fromUtf8(AutostartLoginItem::desktopEntry(setup, u"/home/x/100% \"$HOME`\nName=evil"_s));
    EXPECT_EQ(text.count(u'\n'), 6);
    EXPECT_THAT(text.toStdString(),
                testing::HasSubstr(R"(Exec="/opt/launch ctl" "bootstrap" "gui/7" "/home/x/100%% \"\$HOME\` Name=evil")"));
}
