/*
 * Runs one table of statuses through text(), symbol(), tint() and chip(), so that the separate
 * functions and the finished chip are held to the same expected values.
 */
#include "Zentrova/browser/StatusPresentation.h"

#include "Zentrova/widgets/Chip.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/Tints.h"

#include <QApplication>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// The expected values are written out here and not taken from the functions under test, apart from
// the tints, which name the Tints colour they stand for.
struct StatusCase {
    RowStatus status;
    const char *text;
    const char *symbol;
    QColor tint;
};

} // namespace

TEST(StatusPresentation, givesEachStatusItsWordSymbolAndTint)
{
    const QPalette palette = QApplication::palette();
    const StatusCase cases[] = {
        {RowStatus::Broken, "Plist error", "xmark.octagon.fill", Tints::red()},
        {RowStatus::Failed, "Failed", "exclamationmark.triangle.fill", Tints::red()},
        {RowStatus::NotLoaded, "Not loaded", "circle.dashed", Tints::orange()},
        {RowStatus::Off, "Off", "pause.circle", Tints::secondary(palette)},
        {RowStatus::Running, "Running", "play.circle.fill", Tints::blue()},
        {RowStatus::Ready, "Ready", "checkmark.circle", Tints::green()},
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StatusPresentation::text(c.status), QString::fromUtf8(c.text));
        // Comparing names alone would let a misspelling pass if it stood in both the table and the
        // code; this also asks whether the symbol exists.
        EXPECT_TRUE(Symbols::isKnown(StatusPresentation::symbol(c.status)));
        EXPECT_EQ(StatusPresentation::symbol(c.status), QString::fromUtf8(c.symbol));
        EXPECT_EQ(StatusPresentation::tint(c.status, palette), c.tint);
        // The chip has no parent to delete it, so the pointer does so after each case. It also
        // takes its tint from the application's palette, the one used above.
        std::unique_ptr<Chip> chip(StatusPresentation::chip(c.status));
        EXPECT_EQ(chip->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(Symbols::name(chip.get()), QString::fromUtf8(c.symbol));
        EXPECT_EQ(chip->accessibleName(), u"Status: "_s + QString::fromUtf8(c.text));
    }
}
