#include "Zentrova/shell/MainWindow.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

struct FitCase {
    QSize available;
    QSize fitted;
};

} // namespace

// The default size where the screen has room for it and its frame; less where it has not.
TEST(MainWindow, theFirstStartFitsTheDefaultSizeIntoTheScreen)
{
    const QList<FitCase> cases{
        {{2560, 1400}, {1180, 780}},
        {{1196, 828}, {1180, 780}},   // exactly room for the frame
        {{1195, 827}, {1179, 779}},   // one short each way
        {{1366, 738}, {1180, 690}},   // a 1366 × 768 laptop with a 30-pixel panel
        {{800, 600}, {784, 552}},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.available.width()) + "x" + testing::PrintToString(c.available.height()));
        EXPECT_EQ(MainWindow::fittedSize(c.available), c.fitted);
    }
}
