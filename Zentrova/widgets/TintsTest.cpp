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

// `text` in `ink` and `font` on `background`, drawn as the views draw it, `offset` of a pixel to
// the right of a whole pixel (a layout places a word's letters anywhere across the pixel grid).
static QImage drawn(const QString &text, const QFont &font, const QColor &ink, const QColor &background, double offset)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 4, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QPointF(4 + offset, 2 + metrics.ascent()), text);
    return image;
}

// Every tint the views write text in, on light and dark backgrounds and on the grey of a count's
// box: the text colour reaches the contrast asked for as text really comes out (antialiased; in
// a caption's small letters no pixel is covered whole), in short words and long, wherever they
// fall across the pixel grid; it keeps the tint's hue, is the tint itself where that reads with
// room to spare, and is no darker (or lighter) than its letters need.
TEST(Tints, readableKeepsTheHueAndReachesTheContrastAsDrawn)
{
    const QList<QColor> tints{Tints::red(),  Tints::orange(), Tints::green(),  Tints::blue(), Tints::gray(),
                              Tints::teal(), Tints::purple(), Tints::indigo(), Tints::faded(Qt::black, 0.55)};
    const QColor window(0xef, 0xef, 0xef);
    const QList<QColor> backgrounds{Qt::white,
                                    window,
                                    QColor(0xf7, 0xf7, 0xf7),
                                    QColor(0x1e, 0x1e, 0x1e),
                                    Contrast::blended(Tints::faded(Tints::orange(), 0.12), Qt::white),
                                    Contrast::blended(Tints::faded(Tints::gray(), 0.08), window),
                                    QColor(0x30, 0x8c, 0xc6)};
    const QFont body = QApplication::font();
    const QFont caption = TextStyles::font(TextStyle::Caption, body);
    const QStringList texts{u"job"_s, u"on"_s, u"Failed (exit 1) · local.sync"_s};
    for (const QFont &font : {caption, body}) {
        const double coverage = Contrast::inkCoverage(font);
        for (const QColor &tint : tints) {
            for (const QColor &background : backgrounds) {
                for (const double ratio : {Tints::textContrast, Tints::largeTextContrast}) {
                    SCOPED_TRACE(tint.name(QColor::HexArgb).toStdString() + " on " + background.name().toStdString() + " at "
                                 + std::to_string(ratio) + " in " + font.toString().toStdString());
                    const QColor text = Contrast::readable(tint, background, ratio, font);
                    EXPECT_EQ(text.alpha(), 255);
                    for (const QString &words : texts) {
                        for (const double offset : {0.0, 0.25, 0.5, 0.75}) {
                            const QImage image = drawn(words, font, text, background, offset);
                            const DrawnContrast::Reading reading = DrawnContrast::measure(image, image.rect());
                            EXPECT_GT(reading.textPixels, 5) << reading;
                            EXPECT_EQ(reading.face.rgb(), background.rgb()) << reading;
                            EXPECT_GE(reading.ratio, ratio) << words.toStdString() << " at " << offset << ": " << reading;
                        }
                    }
                    // Where no shade of the tint reads, black (or white) is what does.
                    const QColor shown = Contrast::blended(tint, background);
                    const bool extreme = text.lightness() == 0 || text.lightness() == 255;
                    if (shown.hslSaturation() > 40 && !extreme) {
                        EXPECT_NEAR(text.hslHueF(), shown.hslHueF(), 0.02) << "the hue is kept";
                    }
                    const auto stems = [&](const QColor &colour) {
                        return Contrast::ratio(Contrast::blended(Tints::faded(colour, coverage), background), background);
                    };
                    if (stems(shown) >= ratio + Contrast::margin) {
                        EXPECT_EQ(text, shown) << "a tint that reads stays as it is";
                    } else if (!extreme) {
                        EXPECT_LT(stems(text), ratio + 2 * Contrast::margin) << "no darker (or lighter) than needed";
                    }
                }
            }
        }
    }
}

// Text right at the contrast asked for, as a colour, comes out below it as small antialiased
// text: the readable colour for it is darker, the smaller the text the darker, and one just
// reaching the contrast and margin with its stems' coverage in the font would be too light.
TEST(Tints, readableAimsAboveTheBareContrast)
{
    const QColor white(Qt::white);
    // The lightest grey that reads on white at 4.5:1 as a colour...
    const QColor bare(0x76, 0x76, 0x76);
    ASSERT_GE(Contrast::ratio(bare, white), Tints::textContrast);
    const QFont body = QApplication::font();
    const QFont caption = TextStyles::font(TextStyle::Caption, body);
    const QColor forBody = Contrast::readable(bare, white, Contrast::textContrast, body);
    const QColor forCaption = Contrast::readable(bare, white, Contrast::textContrast, caption);
    EXPECT_LT(forBody.lightness(), bare.lightness());
    EXPECT_LT(forCaption.lightness(), forBody.lightness());
    for (const QFont &font : {body, caption}) {
        SCOPED_TRACE(font.toString().toStdString());
        const double coverage = Contrast::inkCoverage(font);
        const QColor text = Contrast::readable(bare, white, Contrast::textContrast, font);
        EXPECT_GE(Contrast::ratio(Contrast::blended(Tints::faded(text, coverage), white), white),
                  Tints::textContrast + Contrast::margin);
        // ...and one just lighter than the readable one does not reach it with its stems' coverage.
        const QColor lighter = QColor::fromHslF(text.hslHueF(), text.hslSaturationF(), text.lightnessF() + 0.01f).toRgb();
        EXPECT_LT(Contrast::ratio(Contrast::blended(Tints::faded(lighter, coverage), white), white),
                  Tints::textContrast + Contrast::margin);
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
        const QPalette readable = Tints::withReadableSelection(palette, QApplication::font());
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor highlight = readable.color(group, QPalette::Highlight);
            EXPECT_GE(Contrast::ratio(highlight, c.text), Tints::textContrast);
            EXPECT_EQ(highlight == c.highlight, c.kept) << highlight.name().toStdString();
            EXPECT_NEAR(highlight.hslHueF(), c.highlight.hslHueF(), 0.01);
            EXPECT_EQ(readable.color(group, QPalette::HighlightedText), c.text);
        }
    }
}
