/*
 * Tests the line breaking of PathLine::fit() on its own, then the whole widget against a fake
 * workspace and home folder. Widths are fractions of the measured path, so the cases do not depend
 * on the exact font.
 */
#include "PathLine.h"

#include "Zentrova/AppModel.h"
#include "Zentrova/Symbols.h"
#include "Zentrova/testing/FakeServices.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(PathLine, fitsAPathOnOneOrTwoLinesAndCutsItsMiddleBeyond)
{
    const QFontMetrics metrics(QFont(u"Monospace"_s, 10));
    const QString path = u"/Users/me/Library/Application Support/Pellimore/History/local.pellimore.backup"_s;
    const int whole = metrics.horizontalAdvance(path);

    EXPECT_EQ(PathLine::fit(path, metrics, whole), QStringList{path});
    EXPECT_TRUE(PathLine::fit(QString(), metrics, 100).isEmpty());

    // Two lines of two thirds hold four thirds of the path, so it must break without losing a
    // character.
    const QStringList broken = PathLine::fit(path, metrics, whole * 2 / 3);
    ASSERT_EQ(broken.size(), 2);
    EXPECT_EQ(broken.join(QString()), path);  // nothing lost, nothing added
    EXPECT_LE(metrics.horizontalAdvance(broken[0]), whole * 2 / 3);

    // Two lines of a quarter hold only half the path, so the middle has to go while both ends
    // remain.
    const int narrow = whole / 4;
    const QStringList cut = PathLine::fit(path, metrics, narrow);
    ASSERT_EQ(cut.size(), 2);
    const QString joined = cut.join(QString());
    EXPECT_TRUE(joined.contains(u'…'));
    EXPECT_TRUE(joined.startsWith(u"/Users"_s));
    EXPECT_TRUE(joined.endsWith(u"backup"_s));
    for (const QString &line : cut)
        EXPECT_LE(metrics.horizontalAdvance(line), narrow);
}

TEST(PathLine, showInFinderIsOnlyOfferedForSomethingThatExists)
{
    FakeServices fakes;
    AppModel model(fakes.services());
    // The folder does not exist yet, which is why the button starts out disabled.
    const QString folder = QDir(fakes.home()).filePath(u"Library/LaunchAgents"_s);
    PathLine line(model, folder);
    line.resize(400, 40);
    line.show();
    // Waits until the line is really on screen and laid out, so the label holds its fitted text.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&line));

    auto *reveal = line.findChild<QToolButton *>(u"showInFinder"_s);
    ASSERT_TRUE(reveal);
    EXPECT_EQ(Symbols::name(reveal), u"arrow.up.forward.square"_s);
    EXPECT_EQ(reveal->toolTip(), u"Show in Finder"_s);
    EXPECT_EQ(reveal->accessibleName(), u"Show LaunchAgents in Finder"_s);
    EXPECT_FALSE(reveal->isEnabled());
    const auto *text = line.findChild<QLabel *>(u"pathText"_s);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    // At this width the path may or may not be broken, so line breaks are removed before
    // comparing.
    EXPECT_EQ(text->text().remove(u'\n'), folder);

    ASSERT_TRUE(QDir().mkpath(folder));
    // Creating the folder does not notify the widget; the button changes only through this call.
    line.recheck();
    EXPECT_TRUE(reveal->isEnabled());
    reveal->click();
    EXPECT_EQ(fakes.workspace->revealed, QStringList{folder});
}
