// The Agent & Settings pane over the real login-item layer: the XDG autostart entry in a
// temporary home, the agent's plist as its build installs it beside the program, the launchctl
// stand-in keeping its state in a temporary folder, and the agent program really started by it.
#include "Zentrova/panes/AgentView.h"

#include "Eventually.h"
#include "ScopedVariable.h"

#include "launchd/LaunchctlParse.h"
#include "launchd/SystemLaunchctl.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/model/BundleInfo.h"
#include "Zentrova/services/SystemLoginItemService.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/ModelBench.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Stat.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

TEST(AgentViewLoginItem, turningTheAgentOnStartsItAtOnceAndAtEveryLogin)
{
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir launchd;
    ASSERT_TRUE(launchd.isValid());
    const ScopedVariable state("PELLIMORE_LAUNCHCTL_STATE", QFile::encodeName(launchd.path()));
    FakeServices fakes;
    // The agent, started by the stand-in, inherits this home and keeps its log there.
    const ScopedVariable home("HOME", QFile::encodeName(fakes.home()));
    fakes.uid = ::getuid();  // the stand-in keeps the calling user's domain only

    const QString autostart = QDir(fakes.home()).filePath(u".config/autostart"_s);
    const QString program = BundleInfo::agentProgram();  // the build's agent, found as the application finds it
    AppServices services = fakes.services();
    const auto launchctl = std::make_shared<SystemLaunchctl>();
    services.launchctl = launchctl;
    services.loginItems = std::make_shared<SystemLoginItemService>(
        AutostartLoginItem::Setup{BundleInfo::agentIdentifier(), program, BundleInfo::agentPlistName(), autostart,
                                  SystemLaunchctl::toolPath(), fakes.uid},
        launchctl, fakes.workspace);
    AppModel model(services);
    AgentView view(model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(finished(model.refresh()));

    const auto find = [&view](const char *name) { return view.findChild<QWidget *>(QString::fromLatin1(name)); };
    const auto mainButton = [&] { return static_cast<QPushButton *>(find("agentMainButton")); };
    ASSERT_TRUE(mainButton());
    EXPECT_EQ(mainButton()->text(), u"Turn Agent On"_s);
    EXPECT_EQ(model.agentState(), AgentState::Off);

    mainButton()->click();
    EXPECT_EQ(model.notice(), (Notice{u"Pellimore Agent is on."_s, false}));
    const QString entry = QDir(autostart).filePath(u"com.orbex42.Zentrova.agent.desktop"_s);
    QFile entryFile(entry);
    ASSERT_TRUE(entryFile.open(QIODevice::ReadOnly));
    const QString plist = QFileInfo(program).dir().filePath(u"com.orbex42.Zentrova.agent.plist"_s);
    EXPECT_THAT(QString::fromUtf8(entryFile.readAll()).toStdString(),
                testing::HasSubstr((u"\""_s + SystemLaunchctl::toolPath() + u"\" \"gui/"_s + QString::number(fakes.uid)
                                    + u"\" \""_s + plist + u"\" \"com.orbex42.Zentrova.agent\"\n"_s)
                                       .toStdString()));

    // The refresh that follows reads the login item as on and launchctl listing the agent with
    // its process.
    ASSERT_EVENTUALLY_EQ_WITHIN(static_cast<Stat *>(find("agentStat"))->value(), u"On"_s, 20000);
    EXPECT_TRUE(model.agentRunning());
    EXPECT_EQ(static_cast<ElidedLabel *>(find("agentStatus"))->text(),
              u"On and running. It starts the tasks below when the Mac wakes, joins a network or sits idle."_s);
    EXPECT_EQ(mainButton()->text(), u"Turn Agent Off"_s);

    // The running agent writes its log in the support folder; the next reload offers it.
    const QString log = QDir(fakes.paths().support).filePath(u"agent.log"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(log); }, 20000));
    ASSERT_TRUE(finished(model.refresh()));
    EXPECT_NE(find("showAgentLog"), nullptr);

    mainButton()->click();
    ASSERT_EVENTUALLY_EQ_WITHIN(mainButton()->text(), u"Turn Agent On"_s, 20000);
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(LaunchctlParse::list(launchctl->run({u"list"_s}).output).contains(BundleInfo::agentIdentifier()));
    EXPECT_FALSE(model.agentRunning());
}

TEST(AgentViewLoginItem, anAutostartFolderThatCannotBeMadeIsReportedInWholeSentences)
{
    FakeServices fakes;
    const QString config = QDir(fakes.home()).filePath(u".config"_s);
    QFile blocker(config);  // a file where the autostart folder's parent belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString autostart = config + u"/autostart"_s;
    AppServices services = fakes.services();
    services.loginItems = std::make_shared<SystemLoginItemService>(
        AutostartLoginItem::Setup{BundleInfo::agentIdentifier(), BundleInfo::agentProgram(), BundleInfo::agentPlistName(),
                                  autostart, SystemLaunchctl::toolPath(), fakes.uid},
        fakes.launchctl, fakes.workspace);
    AppModel model(services);

    ASSERT_TRUE(finished(model.turnAgentOn()));
    EXPECT_EQ(model.notice(), (Notice{u"Couldn't turn the agent on: Couldn't create the folder of "_s + autostart
                                          + u"/com.orbex42.Zentrova.agent.desktop. If macOS asks, allow it in System "
                                            u"Settings › Login Items."_s,
                                      true}));
    EXPECT_TRUE(fakes.launchctl->changes().isEmpty());
}
