/*
 * Checks the symbol table as a whole and the round trip of a name through each apply() overload,
 * for known names and for one without a row.
 */
#include "Symbols.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(Symbols, everyNameGivesAnIconAndIsKeptOnTheWidget)
{
    const QStringList names = Symbols::names();
    // Without this an empty table would pass, as the loop below would check nothing.
    ASSERT_FALSE(names.isEmpty());
    // A second row for a name would never be found: the first one wins.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const QString &name : names) {
        // Names the symbol in a failure message, since the loop runs the same check for each.
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(Symbols::icon(name).isNull());
    }
    QAction action;
    Symbols::apply(&action, u"play.fill"_s);
    EXPECT_EQ(Symbols::name(&action), u"play.fill"_s);
    EXPECT_FALSE(action.icon().isNull());

    QPushButton button;
    Symbols::apply(&button, u"trash"_s);
    // Reads the property by its literal name instead of through Symbols::name(), so renaming the
    // property fails here.
    EXPECT_EQ(button.property("symbol").toString(), u"trash"_s);

    QLabel label;
    Symbols::apply(&label, u"exclamationmark.triangle.fill"_s, 16);
    EXPECT_EQ(Symbols::name(&label), u"exclamationmark.triangle.fill"_s);
    EXPECT_FALSE(label.pixmap().isNull());
}

TEST(Symbols, anUnknownNameStillShowsAnIconAndKeepsItsName)
{
    EXPECT_FALSE(Symbols::isKnown(u"no.such.symbol"_s));
    EXPECT_TRUE(Symbols::isKnown(u"bolt.horizontal.circle"_s));
    EXPECT_FALSE(Symbols::icon(u"no.such.symbol"_s).isNull());
    QAction action;
    Symbols::apply(&action, u"no.such.symbol"_s);
    EXPECT_EQ(Symbols::name(&action), u"no.such.symbol"_s);
}
