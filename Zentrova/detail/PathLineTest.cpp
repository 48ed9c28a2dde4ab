/*
 * Exercises PathLine with a real file system below a fake home folder and a fake workspace that
 * records what it is asked to reveal. The widget tests find the children by object name and
 * trigger the action directly, so those names are part of what is tested. The last test needs no
 * widget, since the name is worked out by a static function.
 */
#include "Zentrova/detail/PathLine.h"

#include "TestFiles.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/widgets/SelectableText.h"
#include "Zentrova/widgets/Symbols.h"

#include <QAction>
#include <QToolButton>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(PathLine, revealsAFileThatExistsThroughTheWorkspace)
{
    FakeServices fakes;
    AppModel model(fakes.services());
    const QString log = fakes.home() + u"/Library/Logs/report.log"_s;
    // The file has to be written before the row is built, because the row looks for it only in its
    // constructor.
    ASSERT_TRUE(TestFiles::tryWrite(log, "done\n"));

    // Declared after the model, so it is destroyed first and its reference to the model stays
    // valid.
    PathLine line(model, log);
    auto *text = line.findChild<SelectableText *>(u"pathText"_s);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), log);
    auto *button = line.findChild<QToolButton *>(u"showInFinderButton"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), u"Show report.log in Finder"_s);
    EXPECT_EQ(Symbols::name(button), u"arrow.up.forward.square"_s);
    EXPECT_EQ(line.showInFinder()->toolTip(), u"Show in Finder"_s);
    EXPECT_EQ(line.showInFinder()->objectName(), u"showInFinder"_s);
    ASSERT_TRUE(line.showInFinder()->isEnabled());

    line.showInFinder()->trigger();
    EXPECT_EQ(fakes.workspace->revealed, QStringList{log});
}

TEST(PathLine, disablesShowInFinderWhenNothingIsThereButKeepsThePath)
{
    FakeServices fakes;
    AppModel model(fakes.services());
    const QString missing = fakes.home() + u"/Library/Logs/gone.log"_s;
    PathLine line(model, missing);
    EXPECT_FALSE(line.showInFinder()->isEnabled());
    EXPECT_EQ(line.findChild<SelectableText *>(u"pathText"_s)->text(), missing);
    // A disabled QAction emits no triggered signal, so the recorded list must stay empty.
    line.showInFinder()->trigger();
    EXPECT_TRUE(fakes.workspace->revealed.isEmpty());

    // A folder counts as something at the path.
    PathLine folder(model, fakes.home() + u"/"_s);
    EXPECT_TRUE(folder.showInFinder()->isEnabled());
}

TEST(PathLine, namesTheLastComponent)
{
    // "/logs//" needs the trimming loop to run twice, "/" must survive it, and "relative" has no
    // slash to search for.
    const struct {
        const char *path;
        const char *last;
    } cases[] = {
        {"/logs/report.log", "report.log"},
        {"/logs/", "logs"},
        {"/logs//", "logs"},
        {"/", "/"},
        {"relative", "relative"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathLine::lastComponent(QString::fromUtf8(c.path)), QString::fromUtf8(c.last));
    }
}
