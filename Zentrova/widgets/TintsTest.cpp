#include "Zentrova/widgets/Tints.h"
#include "menu_baseline/Contrast.h"

#include "DrawnContrast.h"
#include "Zentrova/widgets/TextStyle.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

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
    const QColor half = Contrast::blended(Tints::faded(Qt::black, 0.5), Qt::white);
    EXPECT_EQ(half.alpha(), 255);
    EXPECT_NEAR(half.redF(), 0.5, 0.01);
    EXPECT_EQ(Contrast::blended(Qt::red, Qt::white), QColor(Qt::red));
    EXPECT_EQ(Contrast::blended(Qt::transparent, Qt::blue), QColor(Qt::blue));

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

// A line of caption-sized text in `ink` on `background`, drawn as the views draw it.
static QImage captionDrawn(const QColor &ink, const QColor &background)
{
    QImage image(220, 24, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(TextStyles::font(TextStyle::Caption, QApplication::font()));
    painter.setPen(ink);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Failed (exit 1) · local.sync"));
    return image;
}

// Every tint the views write text in, on light and dark backgrounds: the text colour reaches the
// contrast asked for as small text really comes out (antialiased), keeps the tint's hue, is the
// tint itself where that reads with room to spare, and is no darker (or lighter) than a small
// margin over what is needed.
TEST(Tints, readableKeepsTheHueAndReachesTheContrastAsDrawn)
{
    const QList<QColor> tints{Tints::red(),  Tints::orange(), Tints::green(),  Tints::blue(), Tints::gray(),
                              Tints::teal(), Tints::purple(), Tints::indigo(), Tints::faded(Qt::black, 0.55)};
    const QList<QColor> backgrounds{Qt::white, QColor(0xef, 0xef, 0xef), QColor(0xf7, 0xf7, 0xf7),
                                    QColor(0x1e, 0x1e, 0x1e), Contrast::blended(Tints::faded(Tints::orange(), 0.12), Qt::white),
                                    QColor(0x30, 0x8c, 0xc6)};
    for (const QColor &tint : tints) {
        for (const QColor &background : backgrounds) {
            for (const double ratio : {Tints::textContrast, Tints::largeTextContrast}) {
                SCOPED_TRACE(tint.name(QColor::HexArgb).toStdString() + " on " + background.name().toStdString() + " at "
                             + std::to_string(ratio));
                const QColor text = Contrast::readable(tint, background, ratio);
                EXPECT_EQ(text.alpha(), 255);
                const DrawnContrast::Reading drawn = DrawnContrast::measure(captionDrawn(text, background), QRect(0, 0, 220, 24));
                EXPECT_GT(drawn.textPixels, 50) << drawn;
                EXPECT_EQ(drawn.face.rgb(), background.rgb()) << drawn;
                EXPECT_GE(drawn.ratio, ratio) << drawn;
                const QColor shown = Contrast::blended(tint, background);
                if (shown.hslSaturation() > 40) {
                    EXPECT_NEAR(text.hslHueF(), shown.hslHueF(), 0.02) << "the hue is kept";
                }
                if (Contrast::ratio(shown, background) >= ratio + 1.0) {
                    EXPECT_EQ(text, shown) << "a tint that reads stays as it is";
                } else {
                    // Stems at 90 % need about a fifth more contrast than the colour itself has.
                    EXPECT_LT(Contrast::ratio(text, background), (ratio + Contrast::margin) * 1.3)
                        << "no darker (or lighter) than needed";
                }
            }
        }
    }
}

// Text right at the contrast asked for, as a colour, comes out below it as small antialiased
// text: the readable colour for it is darker, and one just reaching the contrast and margin with
// its stems fully inked would be too light.
TEST(Tints, readableAimsAboveTheBareContrast)
{
    const QColor white(Qt::white);
    // The lightest grey that reads on white at 4.5:1 as a colour...
    const QColor bare(0x76, 0x76, 0x76);
    ASSERT_GE(Contrast::ratio(bare, white), Tints::textContrast);
    const QColor text = Contrast::readable(bare, white, Contrast::textContrast);
    EXPECT_LT(text.lightness(), bare.lightness());
    EXPECT_GE(Contrast::ratio(Contrast::blended(Tints::faded(text, Contrast::inkCoverage), white), white),
              Tints::textContrast + Contrast::margin);
    // ...and one just lighter than the readable one does not reach it with its stems' coverage.
    const QColor lighter = QColor::fromHslF(text.hslHueF(), text.hslSaturationF(), text.lightnessF() + 0.01f).toRgb();
    EXPECT_LT(Contrast::ratio(Contrast::blended(Tints::faded(lighter, Contrast::inkCoverage), white), white),
              Tints::textContrast + Contrast::margin);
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
        EXPECT_GE(Contrast::ratio(text.palette().color(QPalette::WindowText), behind), Tints::textContrast);
        EXPECT_EQ(text.palette().color(QPalette::Text), text.palette().color(QPalette::WindowText));
    }
}

// A selection the highlighted text does not read on is made darker (or, under dark text, lighter)
// in its hue; one that reads already is left as the desktop chose it.
TEST(Tints, theSelectionIsMadeReadableForItsText)
{
    struct Case {
        const char *name;
        QColor highlight;
        QColor text;
        bool kept;
    };
    const Case cases[] = {
        {"Fusion's light blue under white", QColor(0x30, 0x8c, 0xc6), Qt::white, false},
        {"a pale yellow under black", QColor(0x80, 0x70, 0x10), Qt::black, false},
        {"a dark blue under white", QColor(0x0a, 0x40, 0x90), Qt::white, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPalette palette;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, c.highlight);
            palette.setColor(group, QPalette::HighlightedText, c.text);
        }
        const QPalette readable = Tints::withReadableSelection(palette);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor highlight = readable.color(group, QPalette::Highlight);
            EXPECT_GE(Contrast::ratio(highlight, c.text), Tints::textContrast);
            EXPECT_EQ(highlight == c.highlight, c.kept) << highlight.name().toStdString();
            EXPECT_NEAR(highlight.hslHueF(), c.highlight.hslHueF(), 0.01);
            EXPECT_EQ(readable.color(group, QPalette::HighlightedText), c.text);
        }
    }
}
