// Pictures of the job browser for a reviewer (saved when PELLIMORE_SHOTS_DIR is set): the main
// window on every pane over about forty jobs, with a selection and a notice, and empty panes.
#include "Zentrova/model/AppModel.h"
#include "Zentrova/shell/MainWindow.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/ShownMainWindow.h"
#include "Zentrova/testing/SnapshotBuilder.h"

#include "Screenshot.h"

#include <QStandardPaths>
#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

class MainWindowShots : public ShownMainWindow
{
protected:
    void expectWindowKeepsItsSize(const QImage &shot)
    {
        EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(1180, 780));
        EXPECT_LE(window.minimumSizeHint().width(), 980);
        EXPECT_LE(window.minimumSizeHint().height(), 640);
    }
};

} // namespace

TEST_F(MainWindowShots, everyPaneOverARealisticJobList)
{
    const Snapshot snapshot = SnapshotBuilder::realistic(fakes.home(), fakes.now);
    ASSERT_GE(snapshot.entries.size(), 38);
    model.setSnapshot(snapshot);
    for (Pane pane : Panes::allCases()) {
        SCOPED_TRACE(Panes::rawValue(pane).toStdString());
        model.setPane(pane);
        // The longest label of the pane is selected, so the picture shows how it is cut.
        const QList<JobRow> rows = model.visibleRows(pane);
        const auto longest = std::max_element(rows.begin(), rows.end(), [](const JobRow &a, const JobRow &b) {
            return a.entry.label.size() < b.entry.label.size();
        });
        model.setSelection(longest == rows.end() ? std::nullopt : std::optional<QString>(longest->entry.path));
        expectWindowKeepsItsSize(Screenshot::take(&window, u"main-window-"_s + Panes::rawValue(pane)));
    }
}

TEST_F(MainWindowShots, aNoticeAndASearch)
{
    model.setSnapshot(SnapshotBuilder::realistic(fakes.home(), fakes.now));
    model.setPane(Pane::All);
    model.setSearch(u"north"_s);
    model.setNotice(Notice{u"Couldn't turn “Nightly Git Fetch” on: launchctl answered “Bootstrap failed: 5: Input/output "
                           "error”. Try again after a restart, or look at the plist in the Plist tab."_s,
                           true});
    expectWindowKeepsItsSize(Screenshot::take(&window, u"main-window-search-and-notice"_s));
}

TEST_F(MainWindowShots, emptyPanes)
{
    expectWindowKeepsItsSize(Screenshot::take(&window, u"main-window-empty-mine"_s));
    model.setPane(Pane::Failing);
    expectWindowKeepsItsSize(Screenshot::take(&window, u"main-window-empty-failing"_s));
    model.setSnapshot(SnapshotBuilder::realistic(fakes.home(), fakes.now));
    model.setSearch(u"  zzz "_s);
    expectWindowKeepsItsSize(Screenshot::take(&window, u"main-window-no-matches"_s));
}
