/*
 * Shows stats in real windows and checks the text they expose, the width they take and the
 * contrast of their colours. The windows have to be exposed first, because layout gives the stat
 * its width and showEvent settles its label colours only then.
 */
#include "Zentrova/widgets/Stat.h"

#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Tints.h"
#include "menu_baseline/Contrast.h"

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
    // The long caption must not set the row's minimum width, or the resize to 120 below would not
    // take effect.
    EXPECT_LT(row.minimumSizeHint().width(), 120);

    row.resize(120, row.sizeHint().height());
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    auto *label = stat->findChild<ElidedLabel *>(u"label"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->shownLines().size(), 1);
    EXPECT_TRUE(label->isElided());
    // The stat fills the row between the layout's margins; doubling the left one relies on the
    // right one being equal.
    EXPECT_EQ(stat->width(), 120 - 2 * layout->contentsMargins().left());

    stat->setValue(u"1"_s, u"job"_s);
    EXPECT_EQ(stat->value(), u"1"_s);
    EXPECT_EQ(stat->accessibleName(), u"1 job"_s);
}

// The count row's and the agent pane's stats: the value (a large semibold number) and the caption
// read on the stat's tinted box in the window. The faded secondary caption alone gave 2.4:1.
TEST(Stat, valueAndCaptionReadOnTheTintedBox)
{
    for (const QColor &tint : {Tints::accent(QPalette()), Tints::blue(), Tints::red(), Tints::gray(), Tints::teal(),
                               Tints::purple()}) {
        SCOPED_TRACE(tint.name().toStdString());
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *stat = new Stat(u"27"_s, u"with run history"_s, tint, &window);
        layout->addWidget(stat);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Works out the box colour separately from the stat: the tint at 0.08, matching
        // statBackgroundOpacity, laid over the window colour. Changing the opacity there means
        // changing it here.
        const QColor box = Contrast::blended(Tints::faded(tint, 0.08), window.palette().color(QPalette::Window));
        for (const char *name : {"value", "label"}) {
            SCOPED_TRACE(name);
            const auto *label = stat->findChild<ElidedLabel *>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr);
            // The threshold is asked for per label, as the large value and the small caption have
            // different fonts.
            EXPECT_GE(Contrast::ratio(label->palette().color(QPalette::WindowText), box),
                      Tints::requiredContrast(label->font()));
        }
    }
}
