/*
 * Checks the sidebar through its public interface and through real clicks, key presses and drawn
 * pixels. The tests that click, type or measure show the widget and wait until it is exposed,
 * because item rectangles and pixels mean nothing before that. A QSignalSpy on paneChosen tells a
 * user's change, which is reported, from a change by setCurrentPane(), which is not.
 */
#include "Zentrova/browser/Sidebar.h"

#include "DrawnContrast.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(Sidebar, listsThePanesInTheirSectionsWithTitlesAndSymbols)
{
    Sidebar sidebar;
    // An assertion that stops the test, since the loop below dereferences the three top-level
    // items.
    ASSERT_EQ(sidebar.topLevelItemCount(), 3);
    const QStringList sections{u"Tasks"_s, u"Look only"_s, u"Tools"_s};
    const QList<int> sizes{3, 2, 2};
    QList<Pane> order;
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(sidebar.topLevelItem(s)->text(0), sections.at(s));
        EXPECT_FALSE(sidebar.topLevelItem(s)->flags() & Qt::ItemIsSelectable);
        ASSERT_EQ(sidebar.topLevelItem(s)->childCount(), sizes.at(s));
        for (int r = 0; r < sizes.at(s); ++r)
            order.append(*Panes::fromRawValue(sidebar.topLevelItem(s)->child(r)->data(0, Sidebar::PaneRole).toString()));
    }
    // Ties the sidebar's table to the model's list: a pane left out, listed twice or moved makes
    // the two orders differ.
    EXPECT_EQ(order, Panes::allCases());
    EXPECT_EQ(sidebar.item(Pane::Agent)->text(0), u"Agent & Settings"_s);
    EXPECT_EQ(sidebar.item(Pane::Agent)->data(0, Sidebar::SymbolRole).toString(), u"bolt.horizontal.circle"_s);
    EXPECT_EQ(sidebar.item(Pane::Failing)->text(0), u"Needs a Look"_s);
    EXPECT_GE(sidebar.minimumWidth(), 190);
    EXPECT_EQ(sidebar.sizeHint().width(), 210);
}

TEST(Sidebar, alwaysKeepsOnePaneSelectedAndReportsOnlyRealChanges)
{
    Sidebar sidebar;
    sidebar.resize(210, 400);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    QSignalSpy chosen(&sidebar, &Sidebar::paneChosen);

    // The click goes to the viewport, which receives a scroll area's mouse events and in whose
    // coordinates visualItemRect() answers.
    const auto click = [&sidebar](QTreeWidgetItem *item) {
        QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, sidebar.visualItemRect(item).center());
    };
    click(sidebar.item(Pane::Apple));
    // One report is the baseline: none of the four clicks that follow may raise it.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<Pane>(), Pane::Apple);
    EXPECT_EQ(sidebar.currentPane(), Pane::Apple);

    click(sidebar.item(Pane::Apple));               // the pane already shown
    click(sidebar.topLevelItem(2));                  // a section header
    // A Ctrl-click on the selected row clears a single selection, so selectionMoved() finds
    // nothing chosen and has to select Apple again.
    QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      sidebar.visualItemRect(sidebar.item(Pane::Apple)).center());  // deselecting
    // The point is empty only while the ten rows, three headers and seven panes, end above y = 390
    // in a list 400 pixels high.
    QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, QPoint(100, 390));  // empty space
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_EQ(sidebar.currentPane(), Pane::Apple);
    ASSERT_EQ(sidebar.selectedItems().size(), 1);
    EXPECT_EQ(sidebar.selectedItems().first(), sidebar.item(Pane::Apple));

    sidebar.setCurrentPane(Pane::Agent);  // the model's pane: shown without a report
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_EQ(sidebar.selectedItems().first(), sidebar.item(Pane::Agent));
}

TEST(Sidebar, drawsNoBadgeForZero)
{
    Sidebar sidebar;
    sidebar.setBadge(Pane::Mine, 12);
    sidebar.setBadge(Pane::Failing, 0);
    EXPECT_EQ(sidebar.badge(Pane::Mine), u"12"_s);
    EXPECT_EQ(sidebar.badge(Pane::Failing), QString());
    // A badge that was drawn has to disappear again when its count falls to 0, which the Failing
    // case above does not show.
    sidebar.setBadge(Pane::Mine, 0);
    EXPECT_EQ(sidebar.badge(Pane::Mine), QString());
}

namespace {

// One key press: the pane selected before it, the key, and the pane expected after it. Where both
// panes are the same, the key must also report nothing.
struct KeyCase {
    Pane from;
    Qt::Key key;
    Pane to;
};

} // namespace

// The keys that move through the list step over the section headers; at either end they stay.
TEST(Sidebar, arrowKeysMoveFromPaneToPaneAcrossTheSections)
{
    Sidebar sidebar;
    sidebar.resize(210, 400);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    sidebar.setFocus();
    // All to OtherApps and Apple to Backups cross a header downwards, and the two Up cases cross
    // the same headers back. Home from Apple first meets the "Tasks" header and has to go on to
    // Mine. Agent with Down and Mine with Up are the two ends of the list.
    const QList<KeyCase> cases{
        {Pane::Mine, Qt::Key_Down, Pane::Failing},      {Pane::All, Qt::Key_Down, Pane::OtherApps},
        {Pane::OtherApps, Qt::Key_Up, Pane::All},       {Pane::Apple, Qt::Key_Down, Pane::Backups},
        {Pane::Backups, Qt::Key_Up, Pane::Apple},       {Pane::Agent, Qt::Key_Down, Pane::Agent},
        {Pane::Mine, Qt::Key_Up, Pane::Mine},           {Pane::Apple, Qt::Key_Home, Pane::Mine},
        {Pane::Failing, Qt::Key_End, Pane::Agent},      {Pane::OtherApps, Qt::Key_Left, Pane::OtherApps},
        {Pane::OtherApps, Qt::Key_Right, Pane::OtherApps},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE((Panes::rawValue(c.from) + u" key "_s + QString::number(c.key)).toStdString());
        // The starting pane is set before the spy exists, and each case has its own spy, so the
        // count below belongs to this one key press.
        sidebar.setCurrentPane(c.from);
        QSignalSpy chosen(&sidebar, &Sidebar::paneChosen);
        QTest::keyClick(&sidebar, c.key);
        EXPECT_EQ(sidebar.currentPane(), c.to);
        // The tree's current item is checked besides the pane, because the next key moves from
        // that item and not from m_current.
        EXPECT_EQ(sidebar.currentItem(), sidebar.item(c.to));
        EXPECT_EQ(chosen.count(), c.to == c.from ? 0 : 1);
    }
}

// A selected pane's symbol is drawn in the selection's text colour, as its title is, and reads on
// the selection as drawn: on the palette's own selection and on the darker one the application
// makes at start. Every other text of the list reads on the list as drawn.
TEST(Sidebar, theSelectedPanesSymbolAndEveryTextReadAsDrawn)
{
    const QPalette plain = QApplication::palette();
    const QPalette readable = Tints::withReadableSelection(plain, TextStyles::font(TextStyle::Caption, QApplication::font()));
    // Each palette gets a fresh sidebar and goes through the same measurements.
    for (const auto &[name, palette] : {std::pair{"the palette's own selection", plain}, {"the readable selection", readable}}) {
        SCOPED_TRACE(name);
        Sidebar sidebar;
        sidebar.setPalette(palette);
        sidebar.resize(210, 400);
        // Gives column 1 a text that can be measured further down.
        sidebar.setBadge(Pane::All, 128);
        sidebar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
        QStyle *style = sidebar.style();
        // The common style keeps a text margin of the focus frame's margin plus one on each side
        // of the icon. With a frame margin of 2 and an icon of 16, the margin is 3 and the strip
        // measured below is 2 * 3 + 16 = 22 pixels wide.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &sidebar) + 1;
        const int icon = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &sidebar);
        for (const Pane pane : {Pane::Mine, Pane::Apple, Pane::Agent}) {
            SCOPED_TRACE(Panes::rawValue(pane).toStdString());
            sidebar.setCurrentPane(pane);
            const QRect cell = sidebar.visualRect(sidebar.indexFromItem(sidebar.item(pane), 0));
            // The symbol alone: the cell's start, up to where its title's margin begins.
            const QRect symbol(cell.left(), cell.top(), 2 * margin + icon, cell.height());
            const DrawnContrast::Reading reading = DrawnContrast::ofWidget(sidebar.viewport(), symbol);
            // The pixel count goes with the ratio so that a strip with next to nothing drawn in it
            // fails.
            EXPECT_GT(reading.textPixels, 10) << reading;
            EXPECT_GE(reading.ratio, 3.0) << reading;
        }
        // The section headers and a badge, on the list.
        sidebar.setCurrentPane(Pane::Mine);
        // Mine is selected by now, so the row of All is unselected and its badge "128" is measured
        // on the list's own background, as the headers are.
        for (const QModelIndex &index : {sidebar.indexFromItem(sidebar.topLevelItem(0)), sidebar.indexFromItem(sidebar.topLevelItem(1)),
                                         sidebar.indexFromItem(sidebar.item(Pane::All), 1)}) {
            SCOPED_TRACE(index.data().toString().toStdString());
            const DrawnContrast::Reading reading = DrawnContrast::ofWidget(sidebar.viewport(), sidebar.visualRect(index));
            EXPECT_GT(reading.textPixels, 10) << reading;
            EXPECT_GE(reading.ratio, Tints::textContrast) << reading;
        }
    }
}
