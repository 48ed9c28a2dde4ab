/*
 * Drives a BackupsView with fake services and checks the widgets it builds, finding them by object
 * name. The fixture shows an empty view over its own model; tests then push snapshots made by
 * SnapshotBuilder into that model and read the rows back. The date tests call savedText directly
 * with a fixed locale and time zone. The restore test uses a ModelBench instead, because it needs
 * a real delete to produce a backup and then waits for the model's asynchronous work.
 */
#include "Zentrova/panes/BackupsView.h"

#include "Eventually.h"
#include "TestFiles.h"
#include "Zentrova/browser/PaneHeader.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/ModelBench.h"
#include "Zentrova/testing/SnapshotBuilder.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Symbols.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// The members depend on one another in declaration order: the model takes its services from the
// fakes and the view takes the model. C++ destroys them in reverse, so the view goes first and the
// fakes last. Reordering them would break both ends.
class BackupsViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Sends QStandardPaths to its test locations, so settings or caches written there stay
        // apart from the user's own.
        QStandardPaths::setTestModeEnabled(true);
        view.show();
        // A failed assertion in SetUp keeps the test body from running, so no test looks at a
        // window that was not exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Searches the view again on each call. Tests must not keep row pointers across a new snapshot
    // or a hide and show, since the view may replace its rows then.
    QList<QWidget *> rows() const { return view.findChildren<QWidget *>(u"backupRow"_s); }
    // The row must contain an ElidedLabel of this name; the result of findChild is dereferenced
    // without a check.
    static QString label(const QWidget *row, const char *name)
    {
        return row->findChild<ElidedLabel *>(QString::fromLatin1(name))->text();
    }
    static QPushButton *restore(const QWidget *row) { return row->findChild<QPushButton *>(u"restoreBackup"_s); }

    FakeServices fakes;
    AppModel model{fakes.services()};
    BackupsView view{model};
};

} // namespace

// The model starts without a snapshot being set, so this is the state of a view that has nothing
// to list.
TEST_F(BackupsViewTest, withNoBackupsOnlyTheHeaderAndTheEmptyStateShow)
{
    const auto *header = view.findChild<PaneHeader *>(u"backupsHeader"_s);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->title(), u"Deleted (Backups)"_s);
    EXPECT_EQ(header->subtitle(), u"Every delete and every edit saves a copy of the old plist here. Restore puts it "
                                  u"back in ~/Library/LaunchAgents and loads it."_s);
    const QWidget *empty = view.findChild<QWidget *>(u"noBackups"_s);
    ASSERT_TRUE(empty);
    // A lower bound and not an exact height, so the empty state may grow with fonts or window
    // size.
    EXPECT_GE(empty->height(), 220);
    EXPECT_EQ(empty->findChild<ElidedLabel *>(u"noBackupsTitle"_s)->text(), u"No backups"_s);
    EXPECT_EQ(empty->findChild<ElidedLabel *>(u"noBackupsDescription"_s)->text(),
              u"Deleted and edited tasks show up here."_s);
    EXPECT_EQ(Symbols::name(empty->findChild<QLabel *>(u"noBackupsSymbol"_s)), u"arrow.uturn.backward.circle"_s);
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(BackupsViewTest, eachBackupIsARowAndALabelInUseCannotBeRestored)
{
    // Backup ages are given in minutes before fakes.now. The expected texts put that moment at May
    // 6, 2024, 9:00 AM: 30 minutes earlier is 8:30, and 5 minutes earlier is 8:55.
    SnapshotBuilder jobs(fakes.home(), fakes.now);
    jobs.backup(u"local.backup"_s, 30);
    // 60 * 24 * 400 minutes is 400 days. Going back from May 6, 2024 crosses February 29, so 366
    // days reach May 6, 2023 and the other 34 reach April 2, 2023, at the same time of day.
    jobs.backup(u"local.backup"_s, 60 * 24 * 400);
    jobs.backup(u"<b>local.markup</b>"_s, 5);
    model.setSnapshot(jobs.snapshot());
    // findChild also finds hidden widgets, so the empty state has to be gone from the view as soon
    // as setSnapshot returns, not merely hidden.
    EXPECT_EQ(view.findChild<QWidget *>(u"noBackups"_s), nullptr);
    ASSERT_EQ(rows().size(), 3);

    // The markup row holds the newest backup, saved at 8:55, yet it comes last, so the rows are
    // not simply sorted by date.
    EXPECT_EQ(label(rows()[0], "backupLabel"), u"local.backup"_s);
    EXPECT_EQ(label(rows()[0], "backupSaved"), u"Saved May 6, 2024, 8:30 AM"_s);
    EXPECT_EQ(label(rows()[1], "backupSaved"), u"Saved Apr 2, 2023, 9:00 AM"_s);
    EXPECT_EQ(label(rows()[2], "backupLabel"), u"<b>local.markup</b>"_s);  // as written, never as markup
    EXPECT_EQ(Symbols::name(rows()[0]->findChild<QLabel *>(u"backupSymbol"_s)), u"doc.badge.clock"_s);
    for (const QWidget *row : rows())
        EXPECT_TRUE(restore(row)->isEnabled());

    // Both backups of a label that a job has taken again are disabled, and say why.
    const QString taken = fakes.paths().plistURL(u"local.backup"_s);
    ASSERT_TRUE(TestFiles::tryWrite(taken, JobFixtures::plist(u"local.backup"_s)));
    // The plist was written without telling the model. Hiding and showing the view is what makes
    // it look again at which labels are taken, with the snapshot unchanged.
    view.hide();
    view.show();
    ASSERT_EQ(rows().size(), 3);
    for (int index : {0, 1}) {
        EXPECT_FALSE(restore(rows()[index])->isEnabled());
        // Compared as UTF-8 bytes, because the separator dot is not an ASCII character.
        EXPECT_THAT(label(rows()[index], "backupSaved").toStdString(),
                    testing::EndsWith(" · a job with this label exists now"));
    }
    // A row whose label is free keeps its button and its plain date, so the check works per label
    // and not for the list as a whole.
    EXPECT_TRUE(restore(rows()[2])->isEnabled());
    EXPECT_EQ(label(rows()[2], "backupSaved"), u"Saved May 6, 2024, 8:55 AM"_s);

    ASSERT_TRUE(QFile::remove(taken));
    // The snapshot lists the same backups as before; setting it again is enough for the view to
    // notice that the file is gone and enable both rows.
    model.setSnapshot(jobs.snapshot());
    EXPECT_TRUE(restore(rows()[0])->isEnabled());
    EXPECT_TRUE(restore(rows()[1])->isEnabled());
}

TEST_F(BackupsViewTest, showInFinderRevealsTheBackupAndNamesIt)
{
    SnapshotBuilder jobs(fakes.home(), fakes.now);
    jobs.backup(u"local.backup"_s, 30);
    model.setSnapshot(jobs.snapshot());
    ASSERT_EQ(rows().size(), 1);
    auto *reveal = rows()[0]->findChild<QToolButton *>(u"showBackup"_s);
    ASSERT_TRUE(reveal);
    EXPECT_EQ(reveal->toolTip(), u"Show in Finder"_s);
    // The tooltip is the same text for any backup, so the accessible name carries the label to
    // tell one button from the next.
    EXPECT_EQ(reveal->accessibleName(), u"Show local.backup backup in Finder"_s);
    EXPECT_EQ(Symbols::name(reveal), u"arrow.up.forward.square"_s);
    EXPECT_TRUE(reveal->autoRaise());
    reveal->click();
    // The fake workspace records the paths it was asked to reveal. Comparing the whole list also
    // proves that one click makes exactly one request.
    EXPECT_EQ(fakes.workspace->revealed, QStringList{model.snapshot().backups[0].path});
}

TEST(BackupsViewDates, theDayComesWhereTheLocaleWritesIt)
{
    // The time is fixed in UTC and the zone is passed in, so the result does not depend on the
    // machine running the test.
    const QDateTime saved(QDate(2024, 3, 5), QTime(21, 7), QTimeZone::utc());
    const Backup backup{u"/b/local.x.plist"_s, u"local.x"_s, saved};
    const QTimeZone zone = QTimeZone::utc();
    EXPECT_EQ(BackupsView::savedText(backup, false, QLocale(QLocale::English, QLocale::UnitedStates), zone),
              u"Saved Mar 5, 2024, 9:07 PM"_s);
    EXPECT_EQ(BackupsView::savedText(backup, false, QLocale(QLocale::English, QLocale::UnitedKingdom), zone),
              u"Saved 5 Mar 2024, 21:07"_s);
    // Madrid is one hour ahead of UTC in early March, before summer time starts, so 21:07 becomes
    // 10:07 PM. The true argument adds the note about the label.
    EXPECT_EQ(BackupsView::savedText(backup, true, QLocale(QLocale::English, QLocale::UnitedStates),
                                     QTimeZone(QByteArrayLiteral("Europe/Madrid"))),
              u"Saved Mar 5, 2024, 10:07 PM · a job with this label exists now"_s);
}

// Restore from the list, through the model's task service on a temporary home.
TEST(BackupsViewRestore, restoreFromTheListPutsThePlistBackAndRefreshes)
{
    QStandardPaths::setTestModeEnabled(true);
    ModelBench bench;
    const QString label = u"local.pellimore.hello"_s;
    ASSERT_TRUE(bench.writeTask(ModelBench::task(label, u"Say hello"_s)));
    ASSERT_TRUE(bench.refreshed());
    ASSERT_TRUE(bench.row(label));
    // Deleting through the model is what creates the backup; the assertion after it makes sure the
    // plist has really left its place before the restore.
    ASSERT_TRUE(finished(bench.model.deleteJob(*bench.row(label))));
    ASSERT_FALSE(QFileInfo::exists(bench.plistPath(label)));

    BackupsView view(bench.model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QList<QWidget *> rows = view.findChildren<QWidget *>(u"backupRow"_s);
    ASSERT_EQ(rows.size(), 1);
    auto *restore = rows[0]->findChild<QPushButton *>(u"restoreBackup"_s);
    ASSERT_TRUE(restore && restore->isEnabled());
    // Forgets the launchctl calls made by the setup and the delete, so the bootstrap found below
    // can only come from the restore.
    bench.fakes.launchctl->reset();

    restore->click();
    // The click returns before the restore is done, so the notice is polled for. Once it is there
    // the file and launchctl checks can run without waiting.
    ASSERT_EVENTUALLY_EQ(bench.model.notice(), (Notice{u"Restored local.pellimore.hello."_s, false}));
    EXPECT_TRUE(QFileInfo(bench.plistPath(label)).isFile());
    EXPECT_THAT(bench.fakes.launchctl->changes(),
                testing::Contains(QStringList{u"bootstrap"_s, u"gui/501"_s, bench.plistPath(label)}));
    // The refresh lists the job again, so the row now says its label is in use.
    ASSERT_EVENTUALLY(bench.row(label));
    // Restoring leaves the backup in the list, so one row is still expected. It is looked up again
    // because the refresh may have replaced the row that was clicked.
    ASSERT_EVENTUALLY_EQ(view.findChildren<QWidget *>(u"backupRow"_s).size(), 1);
    const QWidget *row = view.findChildren<QWidget *>(u"backupRow"_s).first();
    EXPECT_FALSE(row->findChild<QPushButton *>(u"restoreBackup"_s)->isEnabled());
    EXPECT_THAT(row->findChild<ElidedLabel *>(u"backupSaved"_s)->text().toStdString(),
                testing::EndsWith(" · a job with this label exists now"));
}
