/*
 * Runs the menu against a real model backed by fake services, so each command can be followed to
 * what it leaves behind: a revealed path, the clipboard, a launchctl call, a save panel or an open
 * editor. A table of job kinds covers titles and enabled states, and two further tests trigger the
 * commands. The menus live on the stack and are never shown, so delete-on-close doesn't come into
 * play.
 */
#include "Zentrova/browser/RowMenu.h"

#include "Eventually.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/SnapshotBuilder.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

using Launchd = SnapshotBuilder::Launchd;

// One kind of job with the menu expected for it. The flags follow two rules: runNow, turn and
// deleteJob agree in every case, as do edit and exportTask.
struct MenuCase {
    const char *name;
    Ownership ownership;
    Launchd launchd;
    const char *turnTitle;
    bool runNow, turn, edit, exportTask, deleteJob;
};

// Later tests pick cases by position, 0 for the program's task that is on and 3 for the user's own
// job that is on, so add new cases at the end.
const MenuCase kMenuCases[] = {
    {"program's task, on", Ownership::Zentrova, Launchd(), "Turn Off", true, true, true, true, true},
    {"program's task, off", Ownership::Zentrova, Launchd::turnedOff(false), "Turn On", true, true, true, true, true},
    {"program's task, not loaded", Ownership::Zentrova, Launchd::notLoaded(), "Turn On", true, true, true, true, true},
    {"mine, on", Ownership::Mine, Launchd(), "Turn Off", true, true, false, false, true},
    {"mine, off", Ownership::Mine, Launchd::turnedOff(true), "Turn On", true, true, false, false, true},
    {"other app", Ownership::OtherApp, Launchd(), "Turn Off", false, false, false, false, false},
    {"apple", Ownership::Apple, Launchd::running(12), "Turn Off", false, false, false, false, false},
};

class RowMenuTest : public testing::Test
{
protected:
    // Replaces the model's snapshot with one built from a fresh builder holding just this job,
    // which is why the first entry is the right one. Calling it again discards the earlier job
    // from the model, but rows already returned are copies and stay usable.
    JobRow rowFor(const MenuCase &c)
    {
        SnapshotBuilder jobs(fakes.home(), fakes.now);
        const QString path = c.ownership == Ownership::Zentrova
            ? jobs.task(u"Back Up"_s, Trigger::daily(9, 0), c.launchd)
            : jobs.job(u"com.example.job"_s, c.ownership,
                       c.ownership == Ownership::Mine ? jobs.userAgents() : SnapshotBuilder::sharedAgents(),
                       u"<key>RunAtLoad</key><true/>"_s, c.launchd);
        model.setSnapshot(jobs.snapshot());
        return model.makeRow(model.snapshot().entries.first());
    }

    static QAction *command(const QMenu &menu, const char *name)
    {
        return menu.findChild<QAction *>(QString::fromLatin1(name));
    }

    // Must be declared before the model, which is built from its services and, as the later
    // member, is destroyed first.
    FakeServices fakes;
    AppModel model{fakes.services()};
};

} // namespace

TEST_F(RowMenuTest, offersChangesOnlyForOwnJobsAndEditingOnlyForTheProgramsTasks)
{
    for (const MenuCase &c : kMenuCases) {
        SCOPED_TRACE(c.name);
        const RowMenu menu(model, rowFor(c));
        QStringList titles;
        // Separators are written as "---", so a single list comparison checks the wording, the
        // order and the grouping.
        for (QAction *action : menu.actions())
            titles.append(action->isSeparator() ? u"---"_s : action->text());
        EXPECT_EQ(titles, (QStringList{u"Run Now"_s, QString::fromLatin1(c.turnTitle), u"Edit…"_s, u"Export…"_s, u"---"_s,
                                       u"Show Plist in Finder"_s, u"Copy Label"_s, u"---"_s, u"Delete…"_s}));
        EXPECT_EQ(command(menu, "rowRunNow")->isEnabled(), c.runNow);
        EXPECT_EQ(command(menu, "rowTurn")->isEnabled(), c.turn);
        EXPECT_EQ(command(menu, "rowEdit")->isEnabled(), c.edit);
        EXPECT_EQ(command(menu, "rowExport")->isEnabled(), c.exportTask);
        EXPECT_EQ(command(menu, "rowDelete")->isEnabled(), c.deleteJob);
        EXPECT_TRUE(command(menu, "rowShowPlist")->isEnabled());
        EXPECT_TRUE(command(menu, "rowCopyLabel")->isEnabled());
    }
}

TEST_F(RowMenuTest, showsThePlistCopiesTheLabelAndAsksBeforeDeleting)
{
    const JobRow row = rowFor(kMenuCases[3]);
    RowMenu menu(model, row);
    command(menu, "rowShowPlist")->trigger();
    EXPECT_EQ(fakes.workspace->revealed, QStringList{row.entry.path});

    // Puts other text there first, so a label left over from elsewhere can't make the check pass.
    QGuiApplication::clipboard()->setText(u"something else"_s);
    command(menu, "rowCopyLabel")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"com.example.job"_s);

    command(menu, "rowDelete")->trigger();
    ASSERT_TRUE(model.pendingDelete().has_value());
    EXPECT_EQ(*model.pendingDelete(), row);
    // Asking to delete must leave launchd alone; only the pending row is set.
    EXPECT_TRUE(fakes.launchctl->changes().isEmpty());
}

TEST_F(RowMenuTest, itsCommandsActOnItsRow)
{
    const JobRow row = rowFor(kMenuCases[0]);
    // launchctl addresses a job in a user's login session as gui/, the user id, then the label.
    const QString service = u"gui/501/"_s + row.entry.label;
    RowMenu menu(model, row);
    command(menu, "rowRunNow")->trigger();
    // The outcome arrives later, so the test waits for each notice before the next command; this
    // also fixes the order of the calls compared below.
    ASSERT_EVENTUALLY(model.notice() == (Notice{u"Started “Back Up”."_s, false}));
    command(menu, "rowTurn")->trigger();
    ASSERT_EVENTUALLY(model.notice() == (Notice{u"Turned “Back Up” off; it stays off after login."_s, false}));
    // Run Now accounts for kickstart, and turning off for disable followed by bootout.
    EXPECT_EQ(fakes.launchctl->changes(),
              (QList<QStringList>{{u"kickstart"_s, service}, {u"disable"_s, service}, {u"bootout"_s, service}}));

    command(menu, "rowExport")->trigger();
    ASSERT_EQ(fakes.panels->saves.size(), 1);
    EXPECT_EQ(fakes.panels->saves.first().title, u"Export “Back Up”"_s);

    command(menu, "rowEdit")->trigger();
    ASSERT_TRUE(model.editor().has_value());
    // The editor must be replacing this row's plist, not starting a new task.
    EXPECT_EQ(model.editor()->replacing->path, row.entry.path);
}
