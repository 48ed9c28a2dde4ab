#include "Zentrova/widgets/Tints.h"

#include <QWidget>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(Tints, contrastIsTheRatioOfRelativeLuminances)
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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first.name().toStdString() + " on " + c.second.name().toStdString());
        EXPECT_NEAR(Tints::contrast(c.first, c.second), c.ratio, 0.01);
    }
    EXPECT_NEAR(Tints::luminance(Qt::red), 0.2126, 1e-4);
}

TEST(Tints, largeTextNeedsLessContrast)
{
    struct Case {
        double points;
        QFont::Weight weight;
        double needed;
    };
    const Case cases[] = {
        {17.9, QFont::Normal, 4.5}, {18.0, QFont::Normal, 3.0}, {13.9, QFont::Bold, 4.5},
        {14.0, QFont::Bold, 3.0},   {14.0, QFont::DemiBold, 4.5},
    };
    for (const Case &c : cases) {
        QFont font;
        font.setPointSizeF(c.points);
        font.setWeight(c.weight);
        SCOPED_TRACE(c.points);
        EXPECT_EQ(Tints::requiredContrast(font), c.needed);
    }
}

TEST(Tints, translucentColoursAreBlendedOnWhatIsBehind)
{
    const QColor half = Tints::blended(Tints::faded(Qt::black, 0.5), Qt::white);
    EXPECT_EQ(half.alpha(), 255);
    EXPECT_NEAR(half.redF(), 0.5, 0.01);
    EXPECT_EQ(Tints::blended(Qt::red, Qt::white), QColor(Qt::red));
    EXPECT_EQ(Tints::blended(Qt::transparent, Qt::blue), QColor(Qt::blue));

    // A widget's backdrop: the window's background with the fill of every box it sits in.
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    auto *card = new QWidget(&window);
    card->setProperty(Tints::fillProperty, Tints::faded(Qt::black, 0.5));
    auto *inner = new QWidget(card);
    auto *label = new QWidget(inner);
    EXPECT_EQ(Tints::backdrop(&window), QColor(Qt::white));
    EXPECT_EQ(Tints::backdrop(label), half);
    inner->setProperty(Tints::fillProperty, Tints::faded(Qt::black, 0.5));
    EXPECT_NEAR(Tints::backdrop(label).redF(), 0.25, 0.01);
}

// Every tint the views write text in, on light and dark backgrounds: the text colour reaches the
// contrast asked for, keeps the tint's hue, and is the tint itself where that already reads.
TEST(Tints, readableKeepsTheHueAndReachesTheContrast)
{
    const QList<QColor> tints{Tints::red(),  Tints::orange(), Tints::green(),  Tints::blue(), Tints::gray(),
                              Tints::teal(), Tints::purple(), Tints::indigo(), Tints::faded(Qt::black, 0.55)};
    const QList<QColor> backgrounds{Qt::white, QColor(0xef, 0xef, 0xef), QColor(0xf7, 0xf7, 0xf7),
                                    QColor(0x1e, 0x1e, 0x1e), Tints::blended(Tints::faded(Tints::orange(), 0.12), Qt::white)};
    for (const QColor &tint : tints) {
        for (const QColor &background : backgrounds) {
            for (const double ratio : {Tints::textContrast, Tints::largeTextContrast}) {
                SCOPED_TRACE(tint.name(QColor::HexArgb).toStdString() + " on " + background.name().toStdString() + " at "
                             + std::to_string(ratio));
                const QColor text = Tints::readable(tint, background, ratio);
                EXPECT_EQ(text.alpha(), 255);
                EXPECT_GE(Tints::contrast(text, background), ratio);
                const QColor shown = Tints::blended(tint, background);
                if (shown.hslSaturation() > 40) {
                    EXPECT_NEAR(text.hslHueF(), shown.hslHueF(), 0.02) << "the hue is kept";
                }
                if (Tints::contrast(shown, background) >= ratio) {
                    EXPECT_EQ(text, shown) << "a tint that reads stays as it is";
                } else {  // no darker (or lighter) than needed
                    EXPECT_LT(Tints::contrast(text, background), ratio + 0.2);
                }
            }
        }
    }
}

// Text painted in a tint reads on the box it stands in, in both of its text roles.
TEST(Tints, paintTextMakesTheTintReadableOnItsBackdrop)
{
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    window.setPalette(palette);
    auto *card = new QWidget(&window);
    card->setProperty(Tints::fillProperty, Tints::faded(Tints::orange(), 0.12));
    for (const QColor &tint : {Tints::orange(), Tints::red(), Tints::secondary(palette)}) {
        SCOPED_TRACE(tint.name(QColor::HexArgb).toStdString());
        QWidget text(card);
        Tints::paintText(&text, tint);
        const QColor behind = Tints::backdrop(&text);
        EXPECT_GE(Tints::contrast(text.palette().color(QPalette::WindowText), behind), Tints::textContrast);
        EXPECT_EQ(text.palette().color(QPalette::Text), text.palette().color(QPalette::WindowText));
    }
}
