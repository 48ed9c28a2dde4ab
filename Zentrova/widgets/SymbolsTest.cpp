#include "Zentrova/widgets/Symbols.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(Symbols, everyNameGivesAnIconAndIsKeptOnTheWidget)
{
    const QStringList names = Symbols::names();
    ASSERT_FALSE(names.isEmpty());
    // A second row for a name would never be found: the first one wins.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(Symbols::icon(name).isNull());
    }
    QAction action;
    Symbols::apply(&action, u"play.fill"_s);
    EXPECT_EQ(Symbols::name(&action), u"play.fill"_s);
    EXPECT_FALSE(action.icon().isNull());

    QPushButton button;
    Symbols::apply(&button, u"trash"_s);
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

namespace {

QImage drawn(const QIcon &icon)
{
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Symbols that mean different things must not look alike: the fallbacks of a desktop without an
// icon theme gave a play triangle to Run Now, Turn On and the agent alike. Each row holds the
// names that may share one picture (one shape, filled or framed); every other pair must differ.
TEST(Symbols, symbolsThatMeanDifferentThingsLookDifferent)
{
    const QList<QStringList> alike = {
        {u"app"_s, u"app.fill"_s},
        {u"app.badge"_s},
        {u"apple.intelligence"_s},
        {u"apple.logo"_s},
        {u"arrow.clockwise"_s},
        {u"arrow.down.circle"_s},
        {u"arrow.up.forward.app"_s},
        {u"arrow.up.forward.square"_s},
        {u"arrow.uturn.backward.circle"_s},
        {u"bolt.horizontal.circle"_s},
        {u"calendar.badge.clock"_s},
        {u"checklist"_s},
        {u"checkmark.circle"_s},
        {u"checkmark.circle.fill"_s},
        {u"checkmark.seal.fill"_s},
        {u"circle.dashed"_s},
        {u"clock"_s},
        {u"clock.arrow.circlepath"_s},
        {u"doc.badge.clock"_s},
        {u"exclamationmark.circle"_s},
        {u"exclamationmark.triangle"_s, u"exclamationmark.triangle.fill"_s},
        {u"folder"_s},
        {u"forward.circle"_s},
        {u"gearshape.2"_s},
        {u"hammer"_s},
        {u"info.circle"_s},
        {u"list.bullet"_s},
        {u"list.bullet.rectangle"_s},
        {u"lock"_s},
        {u"pause.circle"_s},
        {u"pencil"_s},
        {u"person"_s, u"person.crop.circle"_s},
        {u"play.circle.fill"_s},
        {u"play.fill"_s},
        {u"plus"_s},
        {u"plus.circle"_s},
        {u"power"_s},
        {u"questionmark.circle"_s},
        {u"square.and.arrow.down"_s},
        {u"square.and.arrow.up.on.square"_s},
        {u"square.grid.2x2.fill"_s},
        {u"stethoscope"_s},
        {u"terminal"_s},
        {u"trash"_s},
        {u"xmark"_s},
        {u"xmark.circle.fill"_s},
        {u"xmark.octagon.fill"_s},
    };
    // A new row in the registry needs a decision here.
    QStringList listed;
    for (const QStringList &group : alike)
        listed += group;
    QStringList known = Symbols::names();
    listed.sort();
    known.sort();
    EXPECT_EQ(listed, known);

    QList<QImage> pictures;
    const QImage unknown = drawn(Symbols::icon(u"no.such.symbol"_s));
    for (const QStringList &group : alike) {
        const QImage first = drawn(Symbols::icon(group.first()));
        SCOPED_TRACE(group.first().toStdString());
        ASSERT_FALSE(first.isNull());
        // A symbol drawn as the generic "unknown" picture has no icon of its own.
        EXPECT_NE(first, unknown);
        for (const QImage &other : pictures)
            EXPECT_NE(first, other) << "looks like another symbol";
        pictures.append(first);
    }
    // The application's own icon is none of them.
    const QImage own = drawn(Symbols::applicationIcon());
    ASSERT_FALSE(own.isNull());
    EXPECT_FALSE(pictures.contains(own));
}
