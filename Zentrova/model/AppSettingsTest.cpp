/*
 * Tests how the settings are read from and written to a real settings file in the fake home.
 * Helpers put a raw text or a single typed value into that file, and the checks then read it
 * through a new AppModel or directly through AppSettings. The first tests cover the two user
 * settings with their defaults, the last two the main window's state. Table tests build a new
 * FakeServices for each row, so nothing stored by one row reaches the next.
 */
#include "Zentrova/model/AppSettings.h"

#include "Zentrova/model/AppModel.h"
#include "Zentrova/testing/FakeServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>

#include <gmock/gmock.h>

#include <ostream>

using namespace Qt::StringLiterals;

// GoogleTest finds this printer by argument-dependent lookup, so it must stand in the same
// namespace as MainWindowState. Inside the unnamed namespace below it would not be found, and
// failures would not show the state in this readable form.
static void PrintTo(const MainWindowState &state, std::ostream *out)
{
    *out << "{frame ";
    if (state.frame)
        *out << state.frame->x() << ',' << state.frame->y() << ' ' << state.frame->width() << 'x' << state.frame->height();
    *out << ", sidebar " << (state.sidebarWidth ? QString::number(*state.sidebarWidth).toStdString() : "none");
    *out << ", split " << (state.jobSplit ? testing::PrintToString(*state.jobSplit) : "none") << '}';
}

namespace {

// Writes `text` as the whole settings file, as a hand edit or a damaged disk leaves it.
void writeSettingsFile(const FakeServices &fakes, const QByteArray &text)
{
    // The settings folder may not exist yet, and opening a file for writing doesn't create its
    // folder.
    QDir().mkpath(QFileInfo(fakes.settingsFile()).path());
    QFile file(fakes.settingsFile());
    // ASSERT_TRUE returns from this helper only, which is why the helper must return void; the
    // calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

void store(const FakeServices &fakes, const char *key, const QVariant &value)
{
    // The destructor writes the value out at the end of the function, so a QSettings opened
    // afterwards finds it.
    QSettings settings(fakes.settingsFile(), QSettings::NativeFormat);
    settings.setValue(QLatin1StringView(key), value);
}

QVariant stored(const FakeServices &fakes, const char *key)
{
    // Opens its own QSettings instead of asking the model, so a check sees what was stored and not
    // what the model holds in memory.
    return QSettings(fakes.settingsFile(), QSettings::NativeFormat).value(QLatin1StringView(key));
}

} // namespace

TEST(AppSettings, describeAIIsOnUnlessFalseIsStored)
{
    struct Case {
        const char *name;
        // None means the key isn't written at all, which differs from storing some value that is
        // not a Boolean.
        std::optional<QVariant> value;
        bool on;
    };
    // Only a stored false switches the setting off. The number 0 and the list that contains the
    // word false are neither a Boolean nor that single word, so they leave it on.
    const Case cases[] = {
        {"absent", std::nullopt, true},
        {"false stored", QVariant(false), false},
        {"true stored", QVariant(true), true},
        {"a text", QVariant(u"no"_s), true},
        {"a number", QVariant(0), true},
        {"a list", QVariant(QStringList{u"false"_s, u"x"_s}), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeServices fakes;
        if (c.value)
            store(fakes, AppSettings::describeAIKey, *c.value);
        EXPECT_EQ(AppModel(fakes.services()).describeAI(), c.on);
    }
}

TEST(AppSettings, minePrefixesDefaultFollowsTheSupportFolderInUse)
{
    struct Case {
        const char *name;
        QStringList folders;
        const char *prefixes;
    };
    // The last two rows show the order of choice: the former name's folder alone brings in the
    // longer default, but as soon as the current name's folder exists too, the default is local.
    // again.
    const Case cases[] = {
        {"no support folder yet", {}, "local."},
        {"only the current name's folder", {u"Library/Application Support/Pellimore"_s}, "local."},
        {"only the former name's folder", {u"Library/Application Support/Zentrova"_s}, "com.orbex42., local."},
        {"both folders", {u"Library/Application Support/Zentrova"_s, u"Library/Application Support/Pellimore"_s}, "local."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeServices fakes;
        for (const QString &folder : c.folders)
            ASSERT_TRUE(QDir(fakes.home()).mkpath(folder));
        EXPECT_EQ(AppModel(fakes.services()).minePrefixesText(), QString::fromUtf8(c.prefixes));
    }
}

TEST(AppSettings, aStoredPrefixTextWinsOverTheDefault)
{
    FakeServices fakes;
    // With only this folder present the default would be com.orbex42., local., so the stored text
    // expected below can't be mistaken for it.
    QDir(fakes.home()).mkpath(u"Library/Application Support/Zentrova"_s);
    store(fakes, AppSettings::minePrefixesKey, u"com.me., org.me."_s);
    EXPECT_EQ(AppModel(fakes.services()).minePrefixesText(), u"com.me., org.me."_s);

    store(fakes, AppSettings::minePrefixesKey, u""_s);
    EXPECT_EQ(AppModel(fakes.services()).minePrefixesText(), QString());
}

TEST(AppSettings, aHandEditedListReadsBackJoined)
{
    FakeServices fakes;
    // The unquoted comma makes QSettings read a list of two texts, com.me. and local., which
    // minePrefixes joins again with a comma and a blank. The word false arrives as text, not as a
    // Boolean.
    writeSettingsFile(fakes, "[General]\nminePrefixes=com.me., local.\ndescribeAI=false\n");
    AppModel model(fakes.services());
    EXPECT_EQ(model.minePrefixesText(), u"com.me., local."_s);
    EXPECT_FALSE(model.describeAI());
}

TEST(AppSettings, everyAssignmentWritesTheSettingEvenWhenUnchanged)
{
    FakeServices fakes;
    AppModel model(fakes.services());
    QSignalSpy describeSpy(&model, &AppModel::describeAIChanged);
    QSignalSpy prefixSpy(&model, &AppModel::minePrefixesTextChanged);

    // Both values equal what the new model already holds, so no signal fires, yet they must reach
    // the file. Once stored, local. no longer depends on which support folder is in use.
    model.setDescribeAI(true);
    model.setMinePrefixesText(u"local."_s);
    EXPECT_EQ(describeSpy.count(), 0);
    EXPECT_EQ(prefixSpy.count(), 0);
    EXPECT_EQ(stored(fakes, AppSettings::describeAIKey).toBool(), true);
    EXPECT_EQ(stored(fakes, AppSettings::minePrefixesKey).toString(), u"local."_s);

    model.setDescribeAI(false);
    model.setMinePrefixesText(u"com.me., local."_s);
    EXPECT_EQ(describeSpy.count(), 1);
    EXPECT_EQ(prefixSpy.count(), 1);

    // A fresh model (the next launch) reads the written values back.
    AppModel next(fakes.services());
    EXPECT_FALSE(next.describeAI());
    EXPECT_EQ(next.minePrefixesText(), u"com.me., local."_s);
}

// The main window's state reads only in the forms it is written in, each length within Qt's
// largest widget side; anything else, and what earlier versions kept, reads as none.
TEST(AppSettings, mainWindowStateReadsOnlyLengthsItCanBound)
{
    struct Case {
        const char *line;
        MainWindowState state;
    };
    // The length limit is 16777215, so 16777216 fails the range check, while 2000000000 already
    // fails for having ten digits. The quoted 260 is refused for its leading blank and -1 for its
    // sign. A lone 330 reads as a single text rather than a list, so it is no split.
    const Case cases[] = {
        {"frame=@Rect(10 -20 1180 780)", {QRect(10, -20, 1180, 780), {}, {}}},
        {"frame=@Rect(0 0 16777215 1)", {QRect(0, 0, 16777215, 1), {}, {}}},
        {"frame=@Rect(0 0 16777216 1)", {}},
        {"frame=@Rect(0 0 1 0)", {}},
        {"frame=@Rect(2147480000 0 100000 10)", {}},  // its right edge is past the largest int
        {"frame=vertical", {}},
        {"frame=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0\\x3)", {}},  // Qt's saved geometry
        {"sidebarWidth=260", {{}, 260, {}}},
        {"sidebarWidth=0", {{}, 0, {}}},
        {"sidebarWidth=16777215", {{}, 16777215, {}}},
        {"sidebarWidth=16777216", {}},
        {"sidebarWidth=2000000000", {}},
        {"sidebarWidth=-1", {}},
        {"sidebarWidth=\" 260\"", {}},
        {"sidebarWidth=wide", {}},
        {"jobSplit=330, 380", {{}, {}, QList<int>{330, 380}}},
        {"jobSplit=0, 16777215", {{}, {}, QList<int>{0, 16777215}}},
        {"jobSplit=0, 16777216", {}},
        {"jobSplit=0, 0", {}},
        {"jobSplit=-5, 400", {}},
        {"jobSplit=330", {}},
        {"jobSplit=330, 380, 10", {}},
        {"jobSplit=@ByteArray(\\0\\0\\0\\xff)", {}},     // Qt's saved splitter state
        {"sidebarSplit=@ByteArray(\\0\\0\\0\\xff)", {}}, // the key an earlier version kept
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        FakeServices fakes;
        writeSettingsFile(fakes, QByteArray("[mainWindow]\n") + c.line + '\n');
        const QSettings settings(fakes.settingsFile(), QSettings::NativeFormat);
        // Compares the whole state, so each row also proves that the parts its line doesn't
        // mention read as none.
        EXPECT_EQ(AppSettings::mainWindowState(settings), c.state);
    }
}

// Writing the state replaces the whole group, so what an earlier version kept there goes, and the
// next launch reads back what was written.
TEST(AppSettings, mainWindowStateIsWrittenInPlaceOfTheWholeGroup)
{
    FakeServices fakes;
    writeSettingsFile(fakes, "[General]\ndescribeAI=false\n[mainWindow]\nsidebarSplit=@ByteArray(\\0\\0\\0\\xff)\n"
                             "jobSplit=@ByteArray(\\0)\n");
    // The negative x is deliberate input: only the width and height of a frame are bounded, so a
    // position left of the origin must come back unchanged.
    const MainWindowState state{QRect(-8, 40, 1180, 780), 240, QList<int>{330, 380}};
    {
        // The inner block destroys the writer before the reader below is opened.
        QSettings settings(fakes.settingsFile(), QSettings::NativeFormat);
        AppSettings::setMainWindowState(settings, state);
    }
    const QSettings settings(fakes.settingsFile(), QSettings::NativeFormat);
    EXPECT_EQ(AppSettings::mainWindowState(settings), state);
    // setMainWindowState has no key of this name, so it can only disappear because the whole group
    // is removed. The next check shows that the removal stops at the group and leaves describeAI
    // alone.
    EXPECT_FALSE(settings.contains(u"mainWindow/sidebarSplit"_s));
    EXPECT_FALSE(AppSettings::describeAI(settings));

    // A part that is none is left out.
    {
        QSettings writer(fakes.settingsFile(), QSettings::NativeFormat);
        // The first write stored a split of 330 and 380. Leaving the part out must also delete
        // that old value, or the read below would still return it.
        AppSettings::setMainWindowState(writer, MainWindowState{state.frame, state.sidebarWidth, std::nullopt});
    }
    EXPECT_EQ(AppSettings::mainWindowState(QSettings(fakes.settingsFile(), QSettings::NativeFormat)),
              (MainWindowState{state.frame, state.sidebarWidth, std::nullopt}));
}
