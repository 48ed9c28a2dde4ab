#include "menu_baseline/ProminentButton.h"

#include "DrawnContrast.h"
#include "menu_baseline/Contrast.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct AccentCase {
    const char *name;
    QColor accent;
    QColor text;
    bool accentReads;  // the accent's own face, as the style draws it, already carries the title
};

const AccentCase kAccents[] = {
    {"the style's own blue", QColor(0x30, 0x8c, 0xc6), Qt::white, false},
    {"a light blue", QColor(0x7f, 0xc7, 0xff), Qt::white, false},
    {"a pale green", QColor(0x9c, 0xe0, 0x9c), Qt::white, false},
    {"a deep navy", QColor(0x14, 0x28, 0x50), Qt::white, true},
    {"a dark accent under a dark title", QColor(0x2a, 0x3b, 0x6e), QColor(0x10, 0x10, 0x10), false},
};

// A window holding one button of each kind, in the case's colours.
struct Buttons {
    explicit Buttons(const AccentCase &c)
    {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Highlight, c.accent);
        palette.setColor(QPalette::HighlightedText, c.text);
        window.setPalette(palette);
        auto *layout = new QHBoxLayout(&window);
        push = new QPushButton(u"Create Task"_s, &window);
        tool = new QToolButton(&window);
        tool->setText(u"Use This Schedule"_s);
        plain = new QPushButton(u"Create Task"_s, &window);
        layout->addWidget(push);
        layout->addWidget(tool);
        layout->addWidget(plain);
    }

    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    QWidget window;
    QPushButton *push = nullptr;
    QToolButton *tool = nullptr;
    QPushButton *plain = nullptr;
};

} // namespace

// The title reads on the face as the style draws it, for push and tool buttons, in every accent;
// the fill keeps the accent's hue and is the accent itself where that already reads.
TEST(ProminentButton, theTitleReadsOnTheFaceAsDrawn)
{
    for (const AccentCase &c : kAccents) {
        Buttons buttons(c);
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(buttons.push), static_cast<QAbstractButton *>(buttons.tool)}) {
            SCOPED_TRACE(std::string(c.name) + (button == buttons.push ? ", push button" : ", tool button"));
            ProminentButton::apply(button);
            EXPECT_TRUE(button->property(ProminentButton::property).toBool());
            ASSERT_TRUE(buttons.show());
            const DrawnContrast::Reading reading = DrawnContrast::ofButton(button);
            EXPECT_GT(reading.textPixels, 20) << reading;
            EXPECT_GE(reading.ratio, 4.5) << reading;
            if (!c.accentReads) {
                EXPECT_LT(reading.ratio, 9.0) << "no darker than the title needs: " << reading;
            }

            const QColor fill = button->palette().color(QPalette::Active, QPalette::Button);
            EXPECT_EQ(fill == c.accent, c.accentReads) << fill.name().toStdString();
            EXPECT_NEAR(fill.hslHueF(), c.accent.hslHueF(), 0.02);
            EXPECT_EQ(button->palette().color(QPalette::Inactive, QPalette::Button), fill);
            EXPECT_EQ(button->palette().color(QPalette::Active, QPalette::ButtonText), c.text);
            // The plain button beside it is not touched.
            EXPECT_FALSE(buttons.plain->property(ProminentButton::property).isValid());
        }
    }
}

// Hovered, the style draws the face lighter; the default button's face is tinted: the title reads
// in each of those too.
TEST(ProminentButton, theTitleReadsHoveredAndAsTheDefaultButton)
{
    Buttons buttons(kAccents[0]);
    buttons.push->setDefault(true);
    ProminentButton::apply(buttons.push);
    ASSERT_TRUE(buttons.show());
    const DrawnContrast::Reading still = DrawnContrast::ofButton(buttons.push);
    // No pointer moves over an offscreen window: the button is told it is under the mouse.
    buttons.push->setAttribute(Qt::WA_UnderMouse, true);
    ASSERT_TRUE(buttons.push->underMouse());
    const DrawnContrast::Reading hovered = DrawnContrast::ofButton(buttons.push);
    EXPECT_GE(still.ratio, 4.5) << still;
    EXPECT_GE(hovered.ratio, 4.5) << hovered;
    EXPECT_GT(Contrast::luminance(hovered.face), Contrast::luminance(still.face)) << "the hovered face is lighter";
}

// Disabled, a prominent button looks like any disabled button, so it never reads as pressable.
TEST(ProminentButton, aDisabledOneKeepsThePlainDisabledLook)
{
    Buttons buttons(kAccents[0]);
    ProminentButton::apply(buttons.push);
    buttons.push->setEnabled(false);
    buttons.plain->setEnabled(false);
    ASSERT_TRUE(buttons.show());
    const DrawnContrast::Reading prominent = DrawnContrast::ofButton(buttons.push);
    const DrawnContrast::Reading plain = DrawnContrast::ofButton(buttons.plain);
    EXPECT_EQ(prominent.face, plain.face);
    EXPECT_EQ(prominent.text, plain.text);
    buttons.push->setEnabled(true);
    EXPECT_NE(DrawnContrast::ofButton(buttons.push).face, plain.face);
}

// The fill is the lightest shade of the accent that carries the title: a shade lighter than it no
// longer reaches the contrast asked for on the drawn face.
TEST(ProminentButton, theFillIsTheLightestShadeThatReads)
{
    Buttons buttons(kAccents[0]);
    ASSERT_TRUE(buttons.show());
    const QColor fill = ProminentButton::fill(buttons.push, kAccents[0].accent, Qt::white, 4.5);
    ASSERT_TRUE(fill.isValid());
    ASSERT_NE(fill, kAccents[0].accent);
    QColor lighter = fill.toHsl();
    lighter = QColor::fromHslF(lighter.hslHueF(), lighter.hslSaturationF(), lighter.lightnessF() + 0.02f).toRgb();
    EXPECT_EQ(ProminentButton::fill(buttons.push, fill, Qt::white, 4.5), fill) << "the fill itself reads";
    EXPECT_NE(ProminentButton::fill(buttons.push, lighter, Qt::white, 4.5), lighter) << "a lighter one does not";
    // Mid grey on mid grey: no shade of it carries the title.
    EXPECT_FALSE(ProminentButton::fill(buttons.push, QColor(0x80, 0x80, 0x80), QColor(0x77, 0x77, 0x77), 4.5).isValid());
}
