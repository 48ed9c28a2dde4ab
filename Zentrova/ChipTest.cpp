/*
 * Checks the size, names and one-line behaviour of Chip, with and without a symbol. Expected
 * widths are worked out from font metrics, so the numbers hold for whichever font the platform
 * picks.
 */
#include "Chip.h"

#include "Zentrova/ElidedLabel.h"
#include "Zentrova/Symbols.h"
#include "Zentrova/Tints.h"

#include "Screenshot.h"

#include <QFontMetrics>
#include <QHBoxLayout>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(Chip, withoutASymbolHasNoImageAndNoGapForIt)
{
    const Chip plain(u"Ready"_s, std::nullopt, Tints::green());
    const Chip withSymbol(u"Ready"_s, u"checkmark.circle"_s, Tints::green());
    const QFontMetrics metrics(Chip::fontFor(plain.font()));
    EXPECT_EQ(plain.sizeHint().width(), 16 + ElidedLabel::naturalWidth(u"Ready"_s, Chip::fontFor(plain.font())));
    // The symbol adds a width equal to the font's height plus 4: with metrics 15 high, the second
    // chip is 19 wider than the plain one.
    EXPECT_EQ(withSymbol.sizeHint().width(), plain.sizeHint().width() + metrics.height() + 4);
    EXPECT_EQ(plain.sizeHint().height(), metrics.height() + 6);
    EXPECT_TRUE(Symbols::name(&plain).isEmpty());
    EXPECT_EQ(Symbols::name(&withSymbol), u"checkmark.circle"_s);
    EXPECT_EQ(withSymbol.accessibleName(), u"Ready"_s);
}

TEST(Chip, aLongTextIsCutToOneLineAndDoesNotWidenItsRow)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *chip = new Chip(QString(500, u'x'), u"xmark.octagon.fill"_s, Tints::red(), &row);
    layout->addWidget(chip);
    // The 500 characters must not reach the row's minimum width, or one long text could widen a
    // whole window.
    EXPECT_LT(row.minimumSizeHint().width(), 120);
    row.resize(200, 40);
    const QImage shot = Screenshot::take(&row, u"chip-long-text"_s);
    // The image is measured in device pixels, so it is divided by its ratio before the comparison.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(200, 40));
    EXPECT_LE(chip->width(), 200);
    EXPECT_EQ(chip->height(), chip->sizeHint().height());
}
