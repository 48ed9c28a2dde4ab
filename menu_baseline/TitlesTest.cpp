#include "menu_baseline/Titles.h"

#include <QAction>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TitleCase {
    QString given;
    QString stored; // what the action or button holds
};

} // namespace

// QAction::iconText() and QAbstractButton's drawing drop the mnemonic markers, so what they give
// is the text the user sees.
TEST(Titles, everyAmpersandShowsAsWritten)
{
    const QList<TitleCase> cases{
        {u"Agent & Settings"_s, u"Agent && Settings"_s},
        {u"&Run"_s, u"&&Run"_s},
        {u"R&&D"_s, u"R&&&&D"_s},
        {u"Tom & Jerry &"_s, u"Tom && Jerry &&"_s},
        {u"Refresh"_s, u"Refresh"_s},
        {QString(), QString()},
    };
    for (const TitleCase &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(Titles::literal(c.given), c.stored);

        QAction action;
        Titles::set(&action, c.given);
        EXPECT_EQ(action.text(), c.stored);
        EXPECT_EQ(action.iconText(), c.given.trimmed());

        QPushButton button;
        Titles::set(&button, c.given);
        EXPECT_EQ(button.text(), c.stored);
        // A title with a marker would give the button a mnemonic shortcut; a literal one has none.
        EXPECT_TRUE(QKeySequence::mnemonic(button.text()).isEmpty());
    }
}
