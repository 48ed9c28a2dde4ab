#include "Zentrova/widgets/TextStyle.h"

#include <QFontDatabase>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

// A desktop may size its fonts in points or in pixels; every style follows either.
TEST(TextStyles, sizeEachStyleFromTheBodyInPointsOrPixels)
{
    QFont points;
    points.setPointSizeF(13);
    QFont pixels;
    pixels.setPixelSize(26);
    const struct {
        const char *name;
        TextStyle style;
        double points;
        int pixels;
        QFont::Weight weight;
    } cases[] = {
        {"large title", TextStyle::LargeTitle, 26, 52, QFont::Normal},
        {"second title", TextStyle::Title2, 17, 34, QFont::Normal},
        {"headline", TextStyle::Headline, 13, 26, QFont::DemiBold},
        {"body", TextStyle::Body, 13, 26, QFont::Normal},
        {"callout", TextStyle::Callout, 12, 24, QFont::Normal},
        {"caption", TextStyle::Caption, 10, 20, QFont::Normal},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QFont fromPoints = TextStyles::font(c.style, points);
        EXPECT_DOUBLE_EQ(fromPoints.pointSizeF(), c.points);
        EXPECT_EQ(fromPoints.weight(), c.weight);
        const QFont fromPixels = TextStyles::font(c.style, pixels);
        EXPECT_EQ(fromPixels.pixelSize(), c.pixels);
        EXPECT_EQ(fromPixels.weight(), c.weight);
        EXPECT_EQ(TextStyles::font(c.style, points, QFont::Bold).weight(), QFont::Bold);
    }
}

TEST(TextStyles, scaledKeepsTheWeightAndAtLeastOnePixel)
{
    QFont bold;
    bold.setPointSizeF(13);
    bold.setWeight(QFont::Bold);
    const QFont larger = TextStyles::scaled(bold, 14.0 / 13.0);
    EXPECT_DOUBLE_EQ(larger.pointSizeF(), 14);
    EXPECT_EQ(larger.weight(), QFont::Bold);

    QFont tiny;
    tiny.setPixelSize(1);
    EXPECT_EQ(TextStyles::scaled(tiny, 0.1).pixelSize(), 1);
}

// Figures in a column (a run's start, its duration) line up: a font whose digits are all as wide
// is kept; one whose digits differ gives way to the fixed-pitch font at its size and weight.
TEST(TextStyles, monospacedDigitsLineFiguresUp)
{
    QFont even(u"DejaVu Sans"_s);
    even.setPointSizeF(11);
    ASSERT_TRUE(TextStyles::hasMonospacedDigits(even));
    EXPECT_EQ(TextStyles::monospacedDigits(even), even);

    // A symbol font draws its digits as pictures of differing widths.
    QFont uneven(u"D050000L"_s);
    uneven.setPointSizeF(11);
    uneven.setWeight(QFont::DemiBold);
    if (TextStyles::hasMonospacedDigits(uneven))
        GTEST_SKIP() << "no font with uneven digits here";
    const QFont fixed = TextStyles::monospacedDigits(uneven);
    EXPECT_TRUE(TextStyles::hasMonospacedDigits(fixed));
    EXPECT_EQ(fixed.pointSizeF(), 11);
    EXPECT_EQ(fixed.weight(), QFont::DemiBold);
    EXPECT_EQ(fixed.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}
