/*
 * Drives a JobListView through an AppModel over fake services and checks what its widgets and
 * table then show. Most tests build a snapshot with SnapshotBuilder and hand it to the model,
 * which the view follows at once; the selection test writes plists and refreshes instead, so its
 * results arrive later and are waited for. Mouse and context menu events go to the viewport of the
 * table or its header, and their effect is read back from the model, while changes made to the
 * model are read back from the view. Tests that need geometry, visibility or drawn pixels show a
 * window first. The last two use a whole MainWindow and set their own snapshot only after its
 * first load has ended.
 */
#include "Zentrova/browser/JobListView.h"

#include "DrawnContrast.h"
#include "Eventually.h"
#include "TestFiles.h"
#include "Zentrova/browser/JobTableDelegate.h"
#include "Zentrova/browser/JobTableModel.h"
#include "Zentrova/browser/RowMenu.h"
#include "Zentrova/browser/Sidebar.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/shell/MainWindow.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/SnapshotBuilder.h"
#include "Zentrova/widgets/Chip.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Stat.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

using Launchd = SnapshotBuilder::Launchd;
using Run = SnapshotBuilder::Run;

// Each test gets its own services, model and view, so a sort order, search or selection left by
// one test does not reach the next.
class JobListViewTest : public testing::Test
{
protected:
    // The fixed size leaves the same room for columns and empty space in each test that clicks.
    // ASSERT_TRUE needs a void function and returns only from this helper: after a failure here
    // the calling test goes on, with the failure recorded.
    void show()
    {
        view.resize(1000, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Four of the user's jobs, one in each column's corner: Alpha (the program's, ready, ran an hour
    // ago, next at 9:30), local.beta (not loaded, never ran), Charlie (the program's, running,
    // ran two minutes ago, no next run), local.delta (failed with exit 1, next at 18:00).
    void fourJobs()
    {
        // Run times count back in minutes from fakes.now, so Run::ended(60, 0) is a run an hour
        // ago that exited with 0, whatever the real clock says.
        SnapshotBuilder jobs(fakes.home(), fakes.now);
        jobs.task(u"Alpha"_s, Trigger::daily(9, 30), Launchd(), Run::ended(60, 0));
        jobs.job(u"local.beta"_s, Ownership::Mine, jobs.userAgents(), u"<key>RunAtLoad</key><true/>"_s, Launchd::notLoaded());
        jobs.task(u"Charlie"_s, Trigger::everyMinutes(15), Launchd::running(77), Run::ended(2, 0));
        jobs.job(u"local.delta"_s, Ownership::Mine, jobs.userAgents(),
                 u"<key>StartCalendarInterval</key><dict><key>Hour</key><integer>18</integer>"
                 "<key>Minute</key><integer>0</integer></dict>"_s,
                 Launchd::exited(1));
        // The tests read rows and counts straight after this call, so the view has to follow the
        // model's change without waiting for the event loop.
        model.setSnapshot(jobs.snapshot());
    }

    // The names in the order of the table's rows, as the rows hold them: a line break in a name is
    // still there, unlike in the text that cell() returns for the name column.
    QStringList shownNames() const
    {
        QStringList names;
        for (const JobRow &row : view.tableModel()->rows())
            names.append(row.name);
        return names;
    }

    // Reads any role as text. A role without data gives an empty string, so this cannot tell a
    // missing value from an empty one.
    QString cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return view.tableModel()->index(row, column).data(role).toString();
    }

    // Gives the first row of that name, or -1 if none is shown. The number holds only until the
    // rows change or are sorted again, so look it up after the last such step.
    int rowNamed(const QString &name) const
    {
        const QStringList names = shownNames();
        return int(names.indexOf(name));
    }

    // Clicks the middle of the section, because a press near its edge would start a column resize
    // instead of a sort. A section at x 200 that is 100 wide is clicked at 250. The position is
    // the viewport's, so it allows for scrolling, but the column must be in sight.
    void clickHeader(int column)
    {
        QHeaderView *header = view.table()->horizontalHeader();
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }

    // Joins number and caption, "4" and "jobs" giving "4 jobs", so one comparison covers both the
    // count and its singular or plural. The name must be a Stat's object name, since the widget
    // found is used directly.
    QString stat(const char *name) const
    {
        const auto *count = view.findChild<Stat *>(QString::fromLatin1(name));
        return count->value() + u' ' + count->label();
    }

    // The order matters: the model is built from the services and the view keeps a reference to
    // the model. Destruction runs the other way round, so the view goes before what it refers to.
    FakeServices fakes;
    AppModel model{fakes.services()};
    JobListView view{model};
};

} // namespace

// Two jobs need a look: local.beta, which is not loaded, and local.delta, which failed. The
// history count is also two, but for Alpha and Charlie: local.delta has an exit code from launchd
// but no recorded run, so it does not count.
TEST_F(JobListViewTest, countsDescribeTheShownRowsAndFollowTheSearch)
{
    fourJobs();
    EXPECT_EQ(stat("countJobs"), u"4 jobs"_s);
    EXPECT_EQ(stat("countRunning"), u"1 running now"_s);
    EXPECT_EQ(stat("countNeedALook"), u"2 need a look"_s);
    EXPECT_EQ(stat("countOff"), u"0 turned off"_s);
    EXPECT_EQ(stat("countWithHistory"), u"2 with run history"_s);

    // Spaces around the search text and its case make no difference to the match.
    model.setSearch(u" ALPHA "_s);
    EXPECT_EQ(shownNames(), QStringList{u"Alpha"_s});
    EXPECT_EQ(stat("countJobs"), u"1 job"_s);
    EXPECT_EQ(stat("countNeedALook"), u"0 need a look"_s);
    EXPECT_EQ(stat("countWithHistory"), u"1 with run history"_s);

    model.setSearch(u"nothing like it"_s);
    EXPECT_EQ(stat("countJobs"), u"0 jobs"_s);

    // The search is cleared before the pane changes, as it filters whichever pane is shown and
    // would leave this one empty too. Of the two rows, the failed job sorts above the one that is
    // not loaded.
    model.setSearch({});
    model.setPane(Pane::Failing);
    EXPECT_EQ(shownNames(), (QStringList{u"local.delta"_s, u"local.beta"_s}));
    EXPECT_EQ(view.findChild<ElidedLabel *>(u"listTitle"_s)->text(), u"Needs a Look"_s);
    EXPECT_EQ(view.findChild<ElidedLabel *>(u"listSubtitle"_s)->text(),
              u"Jobs that failed last time, aren't loaded or have a broken plist (Apple's left out)."_s);
}

TEST_F(JobListViewTest, aHeaderClickSortsByItsColumnFirstAndASecondClickReverses)
{
    fourJobs();
    show();
    // The starting order is by status: failed, not loaded, running, ready.
    EXPECT_EQ(shownNames(), (QStringList{u"local.delta"_s, u"local.beta"_s, u"Charlie"_s, u"Alpha"_s}));
    EXPECT_EQ(view.table()->horizontalHeader()->sortIndicatorSection(), int(JobTableModel::StatusColumn));

    // An expected order, given only as far as the clicked key decides it. By last run, for
    // example, local.beta and local.delta both have no run and tie at the front, so just the last
    // two names are listed.
    struct SortCase {
        JobTableModel::Column column;
        RowSort::Key key;
        QStringList first;  // the first rows in ascending order
        QStringList last;   // the last rows
    };
    // The rows build on one another, because each click leaves its key in the sort order; moving a
    // row changes the full order expected at the end. Status is left out, since it already leads
    // when the test starts and a first click on it would reverse it. In the schedule order
    // local.delta at 18:00 comes before Alpha at 9:30, so that key is not the time of day.
    const SortCase cases[] = {
        {JobTableModel::NameColumn, RowSort::Key::Name, {u"Alpha"_s, u"Charlie"_s, u"local.beta"_s, u"local.delta"_s}, {}},
        {JobTableModel::ScheduleColumn, RowSort::Key::Schedule, {u"local.beta"_s, u"Charlie"_s, u"local.delta"_s, u"Alpha"_s}, {}},
        // Jobs that never ran come first.
        {JobTableModel::LastRunColumn, RowSort::Key::LastRun, {}, {u"Alpha"_s, u"Charlie"_s}},
        {JobTableModel::LastResultColumn, RowSort::Key::LastResult, {u"local.delta"_s}, {u"local.beta"_s}},
        // Jobs without a next run come last.
        {JobTableModel::NextRunColumn, RowSort::Key::NextRun, {u"Alpha"_s, u"local.delta"_s}, {}},
    };
    for (const SortCase &c : cases) {
        SCOPED_TRACE(int(c.column));
        clickHeader(c.column);
        ASSERT_FALSE(model.sortOrder().isEmpty());
        EXPECT_EQ(model.sortOrder().first(), (RowSort{c.key, Qt::AscendingOrder, false}));
        const QStringList names = shownNames();
        EXPECT_EQ(names.mid(0, c.first.size()), c.first);
        // An empty list passes without checking anything: the slice from the end of the names is
        // empty too.
        EXPECT_EQ(names.mid(names.size() - c.last.size()), c.last);

        clickHeader(c.column);
        EXPECT_EQ(model.sortOrder().first(), (RowSort{c.key, Qt::DescendingOrder, false}));
        const QStringList reversed = shownNames();
        // Only the ends are compared after the reversal, since tied rows are ordered by the
        // earlier keys and need not swap. With last result, local.delta leads ascending and so
        // must be at the bottom descending.
        if (!c.first.isEmpty()) {
            EXPECT_EQ(reversed.last(), c.first.first());
        }
        if (!c.last.isEmpty()) {
            EXPECT_EQ(reversed.first(), c.last.last());
        }
        EXPECT_EQ(view.table()->horizontalHeader()->sortIndicatorSection(), int(c.column));
        EXPECT_EQ(view.table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }
    // The earlier comparators break ties after the clicked one, each key once.
    EXPECT_EQ(model.sortOrder(),
              (QList<RowSort>{{RowSort::Key::NextRun, Qt::DescendingOrder, false},
                              {RowSort::Key::LastResult, Qt::DescendingOrder, false},
                              {RowSort::Key::LastRun, Qt::DescendingOrder, false},
                              {RowSort::Key::Schedule, Qt::DescendingOrder, false},
                              {RowSort::Key::Name, Qt::DescendingOrder, false},
                              {RowSort::Key::Status, Qt::AscendingOrder, false}}));
}

// The table's texts, colours and roles come from its model, so this test reads them without
// showing the view.
TEST_F(JobListViewTest, cellsShowTimesResultsAndTheLabelUnderADifferentName)
{
    fourJobs();
    // The expected colours come from the application's palette, which matches the table's as long
    // as the view is given no palette of its own.
    const QColor primary = Tints::primary(QApplication::palette());
    const QColor secondary = Tints::secondary(QApplication::palette());
    const int alpha = rowNamed(u"Alpha"_s), beta = rowNamed(u"local.beta"_s), charlie = rowNamed(u"Charlie"_s),
              delta = rowNamed(u"local.delta"_s);

    EXPECT_EQ(cell(alpha, JobTableModel::StatusColumn), u"Ready"_s);
    EXPECT_EQ(cell(alpha, JobTableModel::StatusColumn, Qt::AccessibleTextRole), u"Status: Ready"_s);
    EXPECT_EQ(cell(alpha, JobTableModel::StatusColumn, JobTableModel::SymbolRole), u"checkmark.circle"_s);
    EXPECT_EQ(cell(alpha, JobTableModel::NameColumn, JobTableModel::LabelRole), u"local.pellimore.alpha"_s);
    // A job whose name is its label gives no second line, so the same text is not written twice in
    // the cell.
    EXPECT_EQ(cell(beta, JobTableModel::NameColumn, JobTableModel::LabelRole), QString());
    EXPECT_EQ(cell(alpha, JobTableModel::ScheduleColumn, Qt::ToolTipRole), u"Every day at 9:30 AM"_s);

    EXPECT_EQ(cell(alpha, JobTableModel::LastRunColumn), u"1 hour ago"_s);
    EXPECT_EQ(cell(charlie, JobTableModel::LastRunColumn), u"2 minutes ago"_s);
    EXPECT_EQ(cell(beta, JobTableModel::LastRunColumn), u"—"_s);
    // The dash for a missing time has the quieter colour, which sets it apart from a real value.
    EXPECT_EQ(view.tableModel()->index(beta, JobTableModel::LastRunColumn).data(Qt::ForegroundRole).value<QColor>(), secondary);
    EXPECT_EQ(cell(alpha, JobTableModel::NextRunColumn), u"May 6, 9:30 AM"_s);
    EXPECT_EQ(cell(delta, JobTableModel::NextRunColumn), u"May 6, 6:00 PM"_s);
    // Charlie repeats every 15 minutes, yet there is no next run to show for it.
    EXPECT_EQ(cell(charlie, JobTableModel::NextRunColumn), u"—"_s);

    struct ResultCase {
        int row;
        QString text;
        QColor colour;
    };
    const ResultCase results[] = {
        {alpha, u"Finished OK"_s, primary},
        {delta, u"Failed (exit 1)"_s, Tints::red()},
        {beta, u"—"_s, secondary},
    };
    // The tooltip must hold the same text as the cell, because the column may be made narrower
    // than its text.
    for (const ResultCase &c : results) {
        SCOPED_TRACE(c.text.toStdString());
        const QModelIndex index = view.tableModel()->index(c.row, JobTableModel::LastResultColumn);
        EXPECT_EQ(index.data().toString(), c.text);
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), c.text);
        EXPECT_EQ(index.data(Qt::ForegroundRole).value<QColor>(), c.colour);
    }
}

// The tinted texts of the table as drawn on their rows: a failed run's result in red on a plain,
// an alternate and a selected row, the status chip, and the label under a task's name.
TEST_F(JobListViewTest, tintedCellTextsReadAsDrawnOnTheirRows)
{
    // Contrast depends on what lies behind the text, so the same red result is measured on each
    // kind of row background.
    SnapshotBuilder jobs(fakes.home(), fakes.now);
    jobs.task(u"Alpha"_s, Trigger::daily(9, 30), Launchd(), Run::ended(60, 0));
    // Failed jobs sort together, so three of them fill neighbouring rows and are sure to cover
    // both an even and an odd one.
    for (const QString &label : {u"local.delta"_s, u"local.echo"_s, u"local.foxtrot"_s})
        jobs.job(label, Ownership::Mine, jobs.userAgents(), u"<key>RunAtLoad</key><true/>"_s, Launchd::exited(1));
    model.setSnapshot(jobs.snapshot());
    // As the application sets it.
    view.setPalette(Tints::withReadableSelection(view.palette(), TextStyles::font(TextStyle::Caption, view.font())));
    show();
    QTableView *table = view.table();
    ASSERT_TRUE(table->alternatingRowColors());
    // One pixel comes off each side, to keep the edges of neighbouring cells out of the
    // measurement.
    const auto cellArea = [&](int row, int column) { return table->visualRect(view.tableModel()->index(row, column)).adjusted(1, 1, -1, -1); };
    const auto failedRows = [&] {
        QList<int> rows;
        for (int row = 0; row < view.tableModel()->rowCount(); ++row) {
            if (cell(row, JobTableModel::LastResultColumn) == u"Failed (exit 1)"_s)
                rows.append(row);
        }
        return rows;
    };
    const QList<int> failed = failedRows();
    ASSERT_EQ(failed.size(), 3);

    struct Case {
        QString name;
        int row;
        int column;
        bool selected;
    };
    QList<Case> cases;
    bool plain = false, alternate = false;
    // Odd rows have the alternate background. Failed runs on rows 0, 1 and 2 set plain, alternate
    // and plain again; the check after the loop fails if either kind is missing.
    for (const int row : failed) {
        (row % 2 ? alternate : plain) = true;
        cases.append({u"a failed result on row "_s + QString::number(row), row, int(JobTableModel::LastResultColumn), false});
        cases.append({u"the status chip on row "_s + QString::number(row), row, int(JobTableModel::StatusColumn), false});
    }
    ASSERT_TRUE(plain && alternate) << "failed runs on plain and alternate rows";
    cases.append({u"a failed result, selected"_s, failed.first(), int(JobTableModel::LastResultColumn), true});
    cases.append({u"the label under a name"_s, rowNamed(u"Alpha"_s), int(JobTableModel::NameColumn), false});
    cases.append({u"the label under a name, selected"_s, rowNamed(u"Alpha"_s), int(JobTableModel::NameColumn), true});
    cases.append({u"a time, selected"_s, rowNamed(u"Alpha"_s), int(JobTableModel::LastRunColumn), true});

    const QFont caption = TextStyles::font(TextStyle::Caption, table->font());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = view.tableModel()->rows().at(c.row).entry.path;
        // Each case sets the selection or clears it, so a selected case does not colour the row of
        // the next one.
        model.setSelection(c.selected ? std::optional<QString>(path) : std::nullopt);
        // Makes sure the table has taken over the model's selection before its pixels are read;
        // otherwise a case could measure the wrong background and still pass.
        ASSERT_EQ(table->selectionModel()->isRowSelected(c.row, {}), c.selected);
        QRect area = cellArea(c.row, c.column);
        QFont font = table->font();
        if (c.column == JobTableModel::StatusColumn) {
            // The capsule alone, not the row beside it.
            const QSize capsule = Chip::sizeFor(Chip::fontFor(table->font()), cell(c.row, c.column), true);
            // The offset and the centring must match where the chip is drawn. With its centre at y
            // 20, a capsule 18 high starts at 11.
            area = QRect(area.left() + 4, area.center().y() - capsule.height() / 2, capsule.width(), capsule.height());
            font = Chip::fontFor(table->font());
        } else if (c.column == JobTableModel::NameColumn) {
            // The label's line under the name's: the bottom line of the two, centred in the row.
            const int name = QFontMetrics(table->font()).height();
            const int label = QFontMetrics(caption).height();
            // The two lines and the pixel between them are centred as one block. In an area 40
            // high, with a name of 17 and a label of 13, the block is 31 high and starts at 4, so
            // the label starts at 4 + 17 + 1 = 22.
            const int top = area.top() + (area.height() - (name + 1 + label)) / 2 + name + 1;
            area = QRect(area.left(), top, area.width(), label);
            font = caption;
        }
        const DrawnContrast::Reading reading = DrawnContrast::ofWidget(table->viewport(), area);
        // The pixel count shows that text was really found in the area; without it, a misplaced
        // area could pass on a ratio that says nothing about the text. The contrast required
        // depends on the font, so font has to be the one this text is drawn in.
        EXPECT_GT(reading.textPixels, 20) << reading;
        EXPECT_GE(reading.ratio, Tints::requiredContrast(font)) << reading;
    }
}

// Markup in a label must come out as typed, and a line break becomes a space in the displayed text
// only: the row itself keeps the name unchanged.
TEST_F(JobListViewTest, showsLabelsFromFilesAsPlainTextOnOneLine)
{
    SnapshotBuilder jobs(fakes.home(), fakes.now);
    jobs.job(u"<b>x</b>"_s, Ownership::OtherApp, SnapshotBuilder::sharedAgents(), {}, Launchd());
    jobs.job(u"two\nlines"_s, Ownership::OtherApp, SnapshotBuilder::sharedAgents(), {}, Launchd());
    model.setSnapshot(jobs.snapshot());
    model.setPane(Pane::OtherApps);
    EXPECT_EQ(shownNames(), (QStringList{u"<b>x</b>"_s, u"two\nlines"_s}));
    EXPECT_EQ(cell(0, JobTableModel::NameColumn), u"<b>x</b>"_s);
    EXPECT_EQ(cell(1, JobTableModel::NameColumn), u"two lines"_s);
}

// No snapshot is set for the cases, so each pane is empty and only the pane and the search text
// decide the wording. A search of two spaces counts as a search here, and is quoted as typed.
TEST_F(JobListViewTest, theEmptyStateSaysWhyThePaneIsEmpty)
{
    struct EmptyCase {
        Pane pane;
        QString search;
        QString title;
        QString description;
    };
    const EmptyCase cases[] = {
        {Pane::Failing, u"  "_s, u"No matches"_s, u"Nothing matches “  ”."_s},
        {Pane::Mine, u"zzz"_s, u"No matches"_s, u"Nothing matches “zzz”."_s},
        {Pane::Failing, {}, u"Nothing needs a look"_s, {}},
        {Pane::Mine, {}, u"No jobs here"_s, u"Click New Task to make your first one."_s},
        {Pane::Apple, {}, u"No jobs here"_s, {}},
    };
    show();
    auto *empty = view.findChild<QWidget *>(u"emptyState"_s);
    for (const EmptyCase &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // The model keeps both values from the case before, so each case sets both, even when the
        // search is empty.
        model.setPane(c.pane);
        model.setSearch(c.search);
        EXPECT_TRUE(empty->isVisible());
        EXPECT_EQ(view.findChild<ElidedLabel *>(u"emptyTitle"_s)->text(), c.title);
        auto *description = view.findChild<ElidedLabel *>(u"emptyDescription"_s);
        // A hidden description counts as an empty one, whatever text its label still holds.
        EXPECT_EQ(description->isVisible() ? description->text() : QString(), c.description);
        EXPECT_EQ(Symbols::name(view.findChild<QLabel *>(u"emptySymbol"_s)), Sidebar::symbol(c.pane));
    }

    // While a load runs the pane is not called empty; the busy indicator shows instead.
    model.setLoading(true);
    // The pane still has no rows at this point, so the loading flag alone hides the empty state
    // and brings it back.
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(view.findChild<QWidget *>(u"loadingIndicator"_s)->isVisible());
    model.setLoading(false);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(view.findChild<QWidget *>(u"loadingIndicator"_s)->isVisible());

    // The last case left the Apple pane showing, where none of these four jobs belongs, so the
    // pane is changed as well.
    fourJobs();
    model.setPane(Pane::Mine);
    model.setSearch({});
    EXPECT_FALSE(empty->isVisible());
}

// Uses real plists in the fake home, because the selection has to survive a full refresh that
// reads the folder again.
TEST_F(JobListViewTest, theSelectionFollowsItsPlistAcrossRefreshes)
{
    const QString folder = fakes.paths().launchAgents;
    for (const QString &label : {u"local.b"_s, u"local.c"_s})
        ASSERT_TRUE(TestFiles::tryWrite(folder + u"/"_s + label + u".plist"_s, JobFixtures::plist(label)));
    model.refresh();
    // The refresh ends later, so the rows are waited for; the click below needs them in place.
    ASSERT_EVENTUALLY_EQ(shownNames(), (QStringList{u"local.b"_s, u"local.c"_s}));
    show();

    QTableView *table = view.table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(view.tableModel()->index(0, 1)).center());
    const QString selected = folder + u"/local.b.plist"_s;
    ASSERT_EQ(model.selection(), std::optional<QString>(selected));

    // A new job sorts above it: the selection stays on its plist, now the second row.
    ASSERT_TRUE(TestFiles::tryWrite(folder + u"/local.a.plist"_s, JobFixtures::plist(u"local.a"_s)));
    // Created after the click, so it counts only what the refresh causes. A reload that reported
    // the table losing its selection for a moment, or getting it back, would be counted here.
    QSignalSpy selectionChanges(&model, &AppModel::selectionChanged);
    model.refresh();
    ASSERT_EVENTUALLY_EQ(shownNames().size(), 3);
    EXPECT_EQ(selectionChanges.size(), 0);
    EXPECT_EQ(model.selection(), std::optional<QString>(selected));
    ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
    // The order is now local.a, local.b, local.c, so the selected plist has moved from row 0 to
    // row 1.
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 1);

    // The model's selection moves the table's; a search that hides the row keeps the selection.
    model.setSelection(folder + u"/local.c.plist"_s);
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 2);
    model.setSearch(u"local.a"_s);
    // With its row filtered out, the table has nothing to select, but that must not clear the
    // model's path: the path is what brings the selection back when the search ends.
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(model.selection(), std::optional<QString>(folder + u"/local.c.plist"_s));
    model.setSearch({});
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 2);

    // Its plist gone, the refresh clears the selection.
    ASSERT_TRUE(QFile::remove(folder + u"/local.c.plist"_s));
    model.refresh();
    // Unlike a row hidden by the search, a plist that is gone from the folder ends the selection
    // in the model too.
    ASSERT_EVENTUALLY(!model.selection().has_value());
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
}

// Selects row 0 and opens the menu on row 2, so an action that used the selection would name the
// wrong job.
TEST_F(JobListViewTest, theRowMenuActsOnTheClickedRowNotTheSelectedOne)
{
    fourJobs();
    show();
    QTableView *table = view.table();
    // Both rows are copies, so they stay valid for the comparisons even if the table reloads in
    // between.
    const JobRow selected = view.tableModel()->rows().at(0);
    const JobRow clicked = view.tableModel()->rows().at(2);
    model.setSelection(selected.entry.path);

    const QPoint position = table->visualRect(view.tableModel()->index(2, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, table->viewport()->mapToGlobal(position));
    QApplication::sendEvent(table->viewport(), &event);
    // The menu is a child of the table and opens without blocking; otherwise sendEvent would not
    // return until it was closed.
    auto *menu = table->findChild<RowMenu *>(u"rowMenu"_s);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->row(), clicked);
    menu->findChild<QAction *>(u"rowDelete"_s)->trigger();
    ASSERT_TRUE(model.pendingDelete().has_value());
    EXPECT_EQ(model.pendingDelete()->entry.path, clicked.entry.path);
    // Neither opening the menu nor choosing from it may move the selection to the clicked row.
    EXPECT_EQ(model.selection(), std::optional<QString>(selected.entry.path));
    menu->close();

    // Below the last row there is no row, and no menu.
    ASSERT_EVENTUALLY(table->findChild<RowMenu *>() == nullptr);
    const QPoint below(10, table->viewport()->height() - 2);
    // Confirms that four rows leave free space at the bottom of the viewport; on a row, the click
    // would rightly open a menu.
    ASSERT_FALSE(table->indexAt(below).isValid());
    QContextMenuEvent empty(QContextMenuEvent::Mouse, below, table->viewport()->mapToGlobal(below));
    QApplication::sendEvent(table->viewport(), &empty);
    EXPECT_EQ(table->findChild<RowMenu *>(), nullptr);
}

TEST_F(JobListViewTest, aDoubleClickOpensTheEditorOnlyForTheProgramsTasks)
{
    SnapshotBuilder jobs(fakes.home(), fakes.now);
    jobs.task(u"Backup"_s, Trigger::daily(9, 0), Launchd());
    jobs.job(u"local.mine"_s, Ownership::Mine, jobs.userAgents(), {}, Launchd());
    jobs.job(u"com.example.app"_s, Ownership::OtherApp, SnapshotBuilder::sharedAgents(), {}, Launchd());
    model.setSnapshot(jobs.snapshot());
    // The three jobs have different owners, and the All pane shows them together.
    model.setPane(Pane::All);
    show();
    const auto doubleClick = [this](const QString &name) {
        const QRect cell = view.table()->visualRect(view.tableModel()->index(rowNamed(name), JobTableModel::NameColumn));
        // A double click as the platform sends it: a click, then a press that is a double click.
        QTest::mouseClick(view.table()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view.table()->viewport(), Qt::LeftButton, {}, cell.center());
    };
    // The two jobs that must not open the editor come first, because once Backup has opened it an
    // empty editor could no longer be checked. The selection shows that their clicks did reach the
    // right rows.
    doubleClick(u"local.mine"_s);
    ASSERT_TRUE(model.selection().has_value());
    EXPECT_TRUE(model.selection()->endsWith(u"/local.mine.plist"_s));
    doubleClick(u"com.example.app"_s);
    EXPECT_TRUE(model.selection()->endsWith(u"/com.example.app.plist"_s));
    EXPECT_FALSE(model.editor().has_value());
    doubleClick(u"Backup"_s);
    ASSERT_TRUE(model.editor().has_value());
    EXPECT_EQ(model.editor()->task.name, u"Backup"_s);
}

// The time columns draw every time they write whole, at the window's first-start and least
// sizes alike, as the table's own cells lay them out (the font's fractional widths, the style's
// margins): "48 seconds ago" and "May 28, 10:58 PM" are read whole, never cut short with an
// ellipsis.
TEST_F(JobListViewTest, theTimeColumnsDrawEveryTimeTheyWriteWhole)
{
    SnapshotBuilder jobs(fakes.home(), fakes.now);
    // Ages in minutes, the unit Run::ended takes. They run from 12 minutes to 330 * 1440 = 475200,
    // nearly a year, so that the column has to write times of very different lengths.
    const qint64 day = 24 * 60;
    const qint64 minutesAgo[] = {12, 59, 23 * 60 + 59, 6 * day, 27 * day, 330 * day};
    // Three of each, so that the table scrolls and its scroll bar takes some of its width.
    int number = 0;
    // Six ages three times over make 18 jobs, "Job 1" to "Job 18"; number ends at 18 and is
    // compared with the row count below.
    for (int copy = 0; copy < 3; ++copy) {
        for (qint64 minutes : minutesAgo)
            jobs.task(u"Job "_s + QString::number(++number), Trigger::monthly(28, 22, 58), Launchd(), Run::ended(minutes, 0));
    }
    // Taken once and set again for each window, since a new window's first refresh replaces the
    // model's snapshot.
    const Snapshot snapshot = jobs.snapshot();
    // The application's font, and a desktop's larger one.
    const QFont applicationFont = QApplication::font();
    QFont larger = applicationFont;
    larger.setPointSizeF(11);
    // Puts the application's font back when the test ends, also when an ASSERT returns early;
    // otherwise later tests would run with the larger font.
    const struct FontBack {
        QFont font;
        ~FontBack() { QApplication::setFont(font); }
    } fontBack{applicationFont};
    for (const QFont &font : {applicationFont, larger}) {
        // Set before the window is built, so that its widgets and column widths start from this
        // font.
        QApplication::setFont(font);
        MainWindow window(model);
        // The window's first refresh reads the empty home; the jobs come after it.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EVENTUALLY(!model.loading());
        model.setSnapshot(snapshot);
        model.setPane(Pane::Mine);
        for (const QSize size : {MainWindow::defaultSize, MainWindow::leastSize}) {
            SCOPED_TRACE(font.toString().toStdString() + ", width " + QString::number(size.width()).toStdString());
            window.resize(size);
            ASSERT_EVENTUALLY_EQ(window.size(), size);
            const auto *table = window.findChild<QTableView *>(u"jobTable"_s);
            ASSERT_EQ(table->model()->rowCount(), number);
            // The scroll bar narrows the viewport and so the columns, which makes widths measured
            // before it appears too generous.
            ASSERT_EVENTUALLY(table->verticalScrollBar()->isVisible());
            ASSERT_EQ(table->font().pointSizeF(), font.pointSizeF());
            for (const int column : {int(JobTableModel::LastRunColumn), int(JobTableModel::NextRunColumn)}) {
                // Adds the widest texts the column can write in this locale to those of the 18
                // jobs, so the check does not depend on the sample including the longest one.
                QStringList texts = JobTableModel::widestTexts(column, model.services().locale);
                for (int row = 0; row < table->model()->rowCount(); ++row)
                    texts.append(table->model()->index(row, column).data().toString());
                // A cell of the column as the table lays it out for its delegate.
                const QModelIndex first = table->model()->index(0, column);
                // Filled in by hand, since the table's own way of preparing this option is
                // protected. Font, rectangle and widget must be the table's, because the room left
                // for text follows from them.
                QStyleOptionViewItem cell;
                cell.initFrom(table->viewport());
                cell.widget = table;
                cell.font = table->font();
                cell.fontMetrics = QFontMetrics(table->font());
                cell.rect = table->visualRect(first);
                cell.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
                cell.features = QStyleOptionViewItem::HasDisplay;
                // With a grid shown, QTableView takes a pixel off this rectangle, so equality also
                // means that the cell has the full width of its column.
                ASSERT_EQ(cell.rect.width(), table->horizontalHeader()->sectionSize(column));
                // shownText gives the text as it would be drawn in this cell, so any shortening
                // makes it differ from the original.
                for (const QString &text : std::as_const(texts))
                    EXPECT_EQ(JobTableDelegate::shownText(text, cell), text) << cell.rect.width() << " pixels";
            }
            // Each column still fits the table, with no room taken from beyond its right edge.
            EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width());
        }
    }
}

// The five counts' numbers and captions read on their tinted boxes as the screen draws them, one
// device pixel to a pixel: "job" in the caption's small letters on the grey of the count of all
// jobs read 4.06:1.
TEST_F(JobListViewTest, theCountsReadAsDrawnOnTheirBoxes)
{
    MainWindow window(model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EVENTUALLY(!model.loading());
    // At another scale the text would be drawn with more pixels, and the measured ratios would not
    // be those of a plain screen.
    ASSERT_EQ(window.devicePixelRatio(), 1.0);
    // One job ("job"), and four ("jobs").
    SnapshotBuilder one(fakes.home(), fakes.now);
    one.task(u"Alpha"_s, Trigger::daily(9, 30), Launchd(), Run::ended(60, 0));
    const Snapshot single = one.snapshot();
    // The fixture's helper sets the snapshot on the model itself, so it is read back from there to
    // be used in the loop.
    fourJobs();
    const Snapshot four = model.snapshot();
    model.setPane(Pane::Mine);
    for (const Snapshot &snapshot : {single, four}) {
        model.setSnapshot(snapshot);
        for (const char *name : {"countJobs", "countRunning", "countNeedALook", "countOff", "countWithHistory"}) {
            const auto *stat = window.findChild<Stat *>(QString::fromLatin1(name));
            ASSERT_NE(stat, nullptr);
            // The object names of the two labels inside each Stat.
            for (const char *part : {"value", "label"}) {
                auto *label = stat->findChild<ElidedLabel *>(QString::fromLatin1(part));
                SCOPED_TRACE(std::string(name) + " " + part + " \"" + label->text().toStdString() + "\"");
                const DrawnContrast::Reading reading = DrawnContrast::ofWidget(label);
                // A lone digit such as "0" covers few pixels, so the floor is lower than the 20
                // asked of the table's texts.
                EXPECT_GT(reading.textPixels, 5) << reading;
                EXPECT_GE(reading.ratio, Tints::requiredContrast(label->font())) << reading;
            }
        }
    }
}
