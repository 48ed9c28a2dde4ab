// Pictures of the Agent & Settings pane, the Deleted (Backups) pane and the help window for a
// reviewer (saved when PELLIMORE_SHOTS_DIR is set).
#include "TestFiles.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/panes/HelpView.h"
#include "Zentrova/shell/HelpWindow.h"
#include "Zentrova/shell/MainWindow.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/ShownMainWindow.h"
#include "Zentrova/testing/SnapshotBuilder.h"

#include "Screenshot.h"

#include <QDir>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// Photographs the main window's tool panes. Each test puts the model into a state, takes a picture
// and checks that the image is not null; how it looks is left to the person viewing it.
class ToolPanesShots : public ShownMainWindow
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp() so that anything built there from the fakes already finds AI
        // available.
        fakes.ai = AIAvailability::available();
        ShownMainWindow::SetUp();
    }

    // The realistic browser, with the agent running and starting three tasks.
    Snapshot fixture()
    {
        SnapshotBuilder jobs(fakes.home(), fakes.now);
        jobs.task(u"Sync Notes When Idle"_s, Trigger::whenIdle(15), {});
        jobs.task(u"Mount Backup Drive"_s, Trigger::onNetworkChange(), {});
        jobs.task(u"Check Mail After Sleep"_s, Trigger::onWake(), {});
        jobs.backup(u"local.pellimore.clean-downloads"_s, 45);
        jobs.backup(u"com.me.rsync-photos"_s, 60 * 26);
        jobs.backup(u"local.pellimore.sync-notes-when-idle"_s, 60 * 24 * 12);
        Snapshot snapshot = jobs.snapshot();
        // Goes into the finished snapshot, under the agent's own label, beside what the builder
        // produced.
        snapshot.state.user.insert(u"com.orbex42.Zentrova.agent"_s, LoadedJob{812, std::nullopt});
        return snapshot;
    }
};

} // namespace

// Takes one window through three states in turn: agent on, turn-off refused, agent off. Each state
// starts from what the previous one left in the model, so the order matters.
TEST_F(ToolPanesShots, agentPane)
{
    // The log and the folder are created before the model changes, so they exist by the time the
    // pane is shown. A failed write ends the test here.
    ASSERT_TRUE(TestFiles::tryWrite(QDir(fakes.paths().support).filePath(u"agent.log"_s), "started (3 rules)\n"));
    ASSERT_TRUE(QDir().mkpath(fakes.paths().launchAgents));
    model.setSnapshot(fixture());
    model.setAgentState(AgentState::On);
    model.setPane(Pane::Agent);
    const QImage shot = Screenshot::take(&window, u"agent-pane"_s);
    EXPECT_FALSE(shot.isNull());
    // A Turn Agent Off that launchctl refused: the agent runs on and the pane still offers it.
    model.setNotice(Notice{u"Couldn't turn the agent off: Could not change the launchd state: The launchd state folder "
                           u"/home/ada/.local/state/pellimore/launchd is not used: others may write to it (mode 0775). "
                           u"Only a folder and a state file of this user's own that no one else may write are used."_s,
                           true});
    EXPECT_FALSE(Screenshot::take(&window, u"agent-pane-turn-off-refused"_s).isNull());
    // Without this the refusal would still be set when the agent-off picture is taken.
    model.setNotice(std::nullopt);

    // The empty snapshot also drops the agent's loaded entry, so it agrees with the Off state set
    // next.
    model.setSnapshot(Snapshot());
    model.setAgentState(AgentState::Off);
    EXPECT_FALSE(Screenshot::take(&window, u"agent-pane-off"_s).isNull());
}

TEST_F(ToolPanesShots, backupsPane)
{
    // The empty picture has to come first, because fixture() brings in three backups.
    model.setPane(Pane::Backups);
    EXPECT_FALSE(Screenshot::take(&window, u"backups-pane-empty"_s).isNull());

    // One backup's label is taken by a job again.
    ASSERT_TRUE(TestFiles::tryWrite(fakes.paths().plistURL(u"com.me.rsync-photos"_s),
                                       JobFixtures::plist(u"com.me.rsync-photos"_s)));
    // Set only after the plist is on disk, so the job file and the backup with the same label are
    // both present for this picture.
    model.setSnapshot(fixture());
    EXPECT_FALSE(Screenshot::take(&window, u"backups-pane"_s).isNull());
}

TEST(HelpWindowShots, topAndBottom)
{
    HelpWindow help;
    const QImage top = Screenshot::take(&help, u"help-window"_s);
    // The image is measured in device pixels. At a ratio of 2 it is 1520 by 1120, and dividing
    // gives the expected 760 by 560.
    EXPECT_EQ(top.size() / top.devicePixelRatio(), QSize(760, 560));
    auto *view = help.findChild<HelpView *>();
    ASSERT_TRUE(view);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    // A maximum of 0 would mean the whole text fits, and the bottom picture would merely repeat
    // the top one.
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(Screenshot::take(&help, u"help-window-bottom"_s).isNull());
}
