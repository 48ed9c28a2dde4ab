// Pictures of the application's windows for a reviewer (saved when PELLIMORE_SHOTS_DIR is set).
// Each view adds its own shots in its own test file with Screenshot::take.
#include "Zentrova/AppModel.h"
#include "Zentrova/AppShell.h"
#include "Zentrova/HelpWindow.h"
#include "Zentrova/MainWindow.h"
#include "Zentrova/testing/FakeServices.h"

#include "Screenshot.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(ShellShots, emptyMainAndHelpWindows)
{
    FakeServices fakes;
    AppModel model(fakes.services());
    AppShell shell(model);
    shell.launch({});
    const QImage mainShot = Screenshot::take(shell.mainWindow(), u"main-window-empty"_s);
    EXPECT_EQ(mainShot.size() / mainShot.devicePixelRatio(), QSize(1180, 780));

    const QImage helpShot = Screenshot::take(shell.showHelp(), u"help-window-empty"_s);
    EXPECT_EQ(helpShot.size() / helpShot.devicePixelRatio(), QSize(760, 560));
}
