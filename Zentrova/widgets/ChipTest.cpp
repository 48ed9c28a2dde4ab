/*
 * Checks chips in three ways: by their size hints and layout, by the colours that foreground
 * computes, and by the pixels actually drawn. The computed check covers many tints and backgrounds
 * cheaply, while the two drawn checks confirm that painting uses the computed ink and that
 * antialiased text still reads. Opacities and spacings are repeated here as plain numbers, so they
 * have to follow the constants in the chip and the card.
 */
#include "Zentrova/widgets/Chip.h"

#include "Zentrova/browser/StatusPresentation.h"
#include "Zentrova/widgets/Card.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/Tints.h"
#include "menu_baseline/Contrast.h"

#include "DrawnContrast.h"
#include "Screenshot.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(Chip, withoutASymbolHasNoImageAndNoGapForIt)
{
    const Chip plain(u"Ready"_s, std::nullopt, Tints::green());
    const Chip withSymbol(u"Ready"_s, u"checkmark.circle"_s, Tints::green());
    const QFontMetrics metrics(Chip::fontFor(plain.font()));
    // 16 is the padding of 8 on both sides; below, 4 is the gap between symbol and text and 6 the
    // padding of 3 above and below.
    EXPECT_EQ(plain.sizeHint().width(), 16 + ElidedLabel::naturalWidth(u"Ready"_s, Chip::fontFor(plain.font())));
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
    // 500 letters would ask for far more than 120 pixels, so this passes because the chip's
    // minimum comes from an ellipsis and not from its text.
    EXPECT_LT(row.minimumSizeHint().width(), 120);
    row.resize(200, 40);
    const QImage shot = Screenshot::take(&row, u"chip-long-text"_s);
    // The image is in device pixels: at a ratio of 2 it is 400 by 80, which divides back to 200 by
    // 40. A row widened by its chip would be larger.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(200, 40));
    EXPECT_LE(chip->width(), 200);
    EXPECT_EQ(chip->height(), chip->sizeHint().height());
}

// The text of every chip the views show reaches 4.5:1 against what is really behind it: its
// capsule (the tint at 12 %) painted on the window, on a card, or on a table row; on a selected
// row the light capsule on the highlight. The system tints alone give 1.5:1 ("Not loaded") to
// 2:1 ("Ready").
TEST(Chip, everyChipsTextReadsOnItsBackground)
{
    const QPalette palette = QApplication::palette();
    const QFont font = Chip::fontFor(QApplication::font());
    struct Tinted {
        const char *name;
        QColor tint;
    };
    QList<Tinted> tints;
    for (const RowStatus status : {RowStatus::Broken, RowStatus::Failed, RowStatus::NotLoaded, RowStatus::Off,
                                   RowStatus::Running, RowStatus::Ready})
        tints.append({"status", StatusPresentation::tint(status, palette)});
    // Ownership, run outcome, tries, import tags and the agent's rules.
    for (const QColor &tint : {Tints::teal(), Tints::indigo(), Tints::orange(), Tints::gray(), Tints::purple(),
                               Tints::green(), Tints::red(), Tints::blue()})
        tints.append({"tint", tint});

    struct Behind {
        const char *name;
        QColor colour;
        // Empty when the chip fills its capsule with its own faded tint.
        std::optional<QColor> capsule;
    };
    const QColor window = palette.color(QPalette::Window);
    const QList<Behind> behinds{
        {"window", window, std::nullopt},
        {"card", Contrast::blended(Tints::faded(Tints::orange(), 0.07), window), std::nullopt},
        {"table row", palette.color(QPalette::Base), std::nullopt},
        {"alternate row", palette.color(QPalette::AlternateBase), std::nullopt},
        {"selected row", palette.color(QPalette::Highlight), Tints::faded(palette.color(QPalette::Base), 0.9)},
    };
    for (const Tinted &t : tints) {
        for (const Behind &b : behinds) {
            SCOPED_TRACE(std::string(t.name) + " " + t.tint.name().toStdString() + " on " + b.name);
            // Worked out here the way the chip is filled: the given capsule, or the tint at 12 %,
            // flattened onto what lies behind.
            const QColor capsule = Contrast::blended(b.capsule.value_or(Tints::faded(t.tint, 0.12)), b.colour);
            const QColor text = Chip::foreground(font, t.tint, b.colour, b.capsule);
            EXPECT_GE(Contrast::ratio(text, capsule), Tints::textContrast);
            // A translucent ink would mix with the capsule when drawn, and the ratio above would
            // not describe what is seen.
            EXPECT_EQ(text.alpha(), 255);
        }
    }
}

// What a chip paints is that colour: its darkest pixel is the text colour, not the lighter tint.
TEST(Chip, paintsItsTextInTheReadableColour)
{
    const QFont font = Chip::fontFor(QApplication::font());
    const QColor behind(Qt::white);
    QImage image(200, 40, QImage::Format_ARGB32);
    image.fill(behind);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        Chip::paint(&painter, image.rect(), font, u"Not loaded"_s, std::nullopt, Tints::orange(), behind);
    }
    const QColor capsule = Contrast::blended(Tints::faded(Tints::orange(), 0.12), behind);
    // 1 is the ratio of a colour with itself, the lowest there is. The white around the capsule is
    // scanned too, but differs little from the pale fill.
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            strongest = qMax(strongest, Contrast::ratio(image.pixelColor(x, y), capsule));
    }
    // The colour as a screen holds it, in whole channel values.
    const QColor ink = QColor::fromRgb(Chip::foreground(font, Tints::orange(), behind).rgb());
    // The upper bound allows 0.01 for rounding in the drawn pixels; the lower bound below also
    // fails an image with no text in it.
    EXPECT_LE(strongest, Contrast::ratio(ink, capsule) + 0.01);
    EXPECT_GT(strongest, Contrast::ratio(Tints::orange(), capsule) + 1.5) << "darker than the bare tint";
}

// Each status chip as drawn, on the window and inside a tinted card: its text, antialiased on the
// translucent capsule, still reads.
TEST(Chip, everyStatusChipReadsAsDrawn)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *plainRow = new QWidget(&window);
    auto *plainLayout = new QHBoxLayout(plainRow);
    // Made without a parent because the card takes it over as its content.
    auto *cardRow = new QWidget;
    auto *cardLayout = new QHBoxLayout(cardRow);
    layout->addWidget(plainRow);
    layout->addWidget(new Card(u"Status"_s, std::nullopt, Tints::orange(), cardRow, &window));
    struct Case {
        QString where;
        Chip *chip;
    };
    QList<Case> cases;
    for (const RowStatus status : {RowStatus::Broken, RowStatus::Failed, RowStatus::NotLoaded, RowStatus::Off,
                                   RowStatus::Running, RowStatus::Ready}) {
        const QColor tint = StatusPresentation::tint(status, window.palette());
        const QString text = StatusPresentation::text(status);
        auto *onWindow = new Chip(text, StatusPresentation::symbol(status), tint, plainRow);
        plainLayout->addWidget(onWindow);
        auto *onCard = new Chip(text, StatusPresentation::symbol(status), tint, cardRow);
        cardLayout->addWidget(onCard);
        cases.append({text + u" on the window"_s, onWindow});
        cases.append({text + u" on a card"_s, onCard});
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where.toStdString());
        const DrawnContrast::Reading reading = DrawnContrast::ofWidget(c.chip);
        // A minimum of text pixels keeps a chip that drew almost nothing from passing on its ratio
        // alone.
        EXPECT_GT(reading.textPixels, 20) << reading;
        EXPECT_GE(reading.ratio, Tints::textContrast) << reading;
    }
}
