/*
 * Checks that Stat reads out as one phrase and shortens a long label instead of growing.
 */
#include "Stat.h"

#include "Zentrova/ElidedLabel.h"
#include "Zentrova/Tints.h"

#include <QHBoxLayout>
#include <QTest>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(Stat, readsValueAndLabelAsOneAndCutsALongLabelToOneLine)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *stat = new Stat(u"12"_s, u"with run history and a caption far too long for its box"_s, Tints::teal(), &row);
    layout->addWidget(stat);
    EXPECT_EQ(stat->accessibleName(), u"12 with run history and a caption far too long for its box"_s);
    // The long caption must not set the row's minimum width.
    EXPECT_LT(row.minimumSizeHint().width(), 120);

    row.resize(120, row.sizeHint().height());
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    auto *label = stat->findChild<ElidedLabel *>(u"label"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->shownLines().size(), 1);
    EXPECT_TRUE(label->isElided());
    // The stat fills the row between its margins: with margins of 9 it would be 102 wide.
    EXPECT_EQ(stat->width(), 120 - 2 * layout->contentsMargins().left());

    stat->setValue(u"1"_s, u"job"_s);
    EXPECT_EQ(stat->value(), u"1"_s);
    // The accessible name has to follow setValue(), not keep the constructor's texts.
    EXPECT_EQ(stat->accessibleName(), u"1 job"_s);
}
