#include "menu_baseline/Contrast.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gmock/gmock.h>

TEST(Contrast, ratioIsTheRatioOfRelativeLuminances)
{
    struct Case {
        QColor first, second;
        double ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {Qt::white, Qt::white, 1.0},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},  // the lightest grey that reads on white
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {QColor(0xff, 0x95, 0x00), Qt::white, 2.20},  // the system orange as text on white
        {QColor(0xff, 0x3b, 0x30), Qt::white, 3.55},  // the system red as text on white
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first.name().toStdString() + " on " + c.second.name().toStdString());
        EXPECT_NEAR(Contrast::ratio(c.first, c.second), c.ratio, 0.01);
    }
    EXPECT_NEAR(Contrast::luminance(Qt::red), 0.2126, 1e-4);
    EXPECT_NEAR(Contrast::luminance(QColor(0, 0, 255, 0)), 0.0722, 1e-4) << "alpha is ignored";
}

TEST(Contrast, middleIsTheMedianByLuminance)
{
    const QColor dark(0x20, 0x20, 0x20), mid(0x80, 0x80, 0x80), light(0xe0, 0xe0, 0xe0);
    struct Case {
        const char *name;
        QList<QColor> colours;
        QColor middle;
    };
    const Case cases[] = {
        {"none", {}, QColor()},
        {"one", {light}, light},
        {"odd count, any order", {light, dark, mid}, mid},
        {"even count takes the darker middle", {light, dark, mid, QColor(Qt::white)}, mid},
        {"a few outliers do not move it", {mid, mid, mid, Qt::black, Qt::white, Qt::black}, mid},
        // Green weighs more than blue: by luminance the green is the lighter of the two.
        {"by luminance, not by channel sum", {QColor(0, 0, 255), QColor(0, 160, 0), Qt::black}, QColor(0, 0, 255)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Contrast::middle(c.colours), c.middle);
    }
}

// Small letters have stems thinner than a pixel: the coverage taken for a caption's letters is
// well below a whole pixel, and what the darkest pixel of a short word is sure to reach wherever
// the word falls across the pixel grid. Larger or bolder letters cover more, up to the most taken
// for any text.
TEST(Contrast, inkCoverageIsWhatAShortWordsDarkestPixelIsSureToReach)
{
    QFont small = QGuiApplication::font();
    small.setPixelSize(9);
    QFont bold = small;
    bold.setWeight(QFont::Bold);
    QFont large = small;
    large.setPixelSize(24);
    const double coverage = Contrast::inkCoverage(small);
    EXPECT_LT(coverage, 0.85) << "thinner stems than a pixel";
    EXPECT_GT(coverage, 0.5);
    EXPECT_GT(Contrast::inkCoverage(bold), coverage);
    EXPECT_EQ(Contrast::inkCoverage(large), Contrast::largestInkCoverage);
    EXPECT_EQ(Contrast::inkCoverage(small), coverage) << "the same font, the same measure";

    for (const QString &word : {QStringLiteral("job"), QStringLiteral("on"), QStringLiteral("turned off")}) {
        for (int eighth = 0; eighth < 8; ++eighth) {
            SCOPED_TRACE(word.toStdString() + " moved by " + std::to_string(eighth) + "/8");
            QImage image(120, 30, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                painter.setFont(small);
                painter.setPen(Qt::black);
                painter.drawText(QPointF(5 + eighth / 8.0, 20), word);
            }
            int darkest = 255;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    darkest = qMin(darkest, qGray(image.pixel(x, y)));
            }
            EXPECT_GE(1.0 - darkest / 255.0, coverage);
        }
    }
}
