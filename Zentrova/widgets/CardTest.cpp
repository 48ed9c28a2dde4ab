/*
 * Checks the card's geometry in shown windows, since child positions are settled once the layout
 * has run. Expected positions are written as plain numbers: 14 for padding, 8 between symbol and
 * title, 10 between headline and content, so changing those spacings in the card means changing
 * them here.
 */
#include "Zentrova/widgets/Card.h"

#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/Tints.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(Card, withoutASymbolStartsItsTitleAtThePadding)
{
    Card plain(u"Program"_s, std::nullopt, Tints::blue(), nullptr);
    Card withSymbol(u"Program"_s, u"gearshape.2"_s, Tints::blue(), nullptr);
    for (Card *card : {&plain, &withSymbol}) {
        card->resize(300, card->sizeHint().height());
        card->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(card));
    }
    EXPECT_EQ(plain.findChild<QLabel *>(u"cardSymbol"_s), nullptr);
    EXPECT_EQ(plain.findChild<ElidedLabel *>(u"cardTitle"_s)->x(), 14);

    auto *icon = withSymbol.findChild<QLabel *>(u"cardSymbol"_s);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(Symbols::name(icon), u"gearshape.2"_s);
    EXPECT_EQ(icon->x(), 14);
    EXPECT_EQ(withSymbol.findChild<ElidedLabel *>(u"cardTitle"_s)->x(), 14 + icon->width() + 8);
}

TEST(Card, inANarrowColumnSpansItsWidthWithItsContentAtTheLeft)
{
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(u"Show in Finder"_s);
    auto *card = new Card(u"Plist"_s, u"doc.badge.clock"_s, Tints::gray(), button, &column);
    layout->addWidget(card);
    column.resize(260, column.sizeHint().height());
    column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
    EXPECT_EQ(card->width(), 260);
    EXPECT_EQ(button->x(), 14);
    EXPECT_EQ(button->width(), button->sizeHint().width());
    // QRect::bottom() is the last row inside the rectangle, so 1 more is the first row below the
    // title and 10 more the stack's spacing: a title at y 14 and 20 high ends at 33, putting the
    // button at 44.
    EXPECT_EQ(button->y(), card->findChild<ElidedLabel *>(u"cardTitle"_s)->geometry().bottom() + 1 + 10);
}
