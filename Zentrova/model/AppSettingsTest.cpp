#include "Zentrova/model/AppSettings.h"

#include "Zentrova/model/AppModel.h"
#include "Zentrova/testing/FakeServices.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

void store(const FakeServices &fakes, const char *key, const QVariant &value)
{
    QSettings settings(fakes.settingsFile(), QSettings::NativeFormat);
    settings.setValue(QLatin1StringView(key), value);
}

QVariant stored(const FakeServices &fakes, const char *key)
{
    return QSettings(fakes.settingsFile(), QSettings::NativeFormat).value(QLatin1StringView(key));
}

} // namespace

TEST(AppSettings, describeAIIsOnUnlessFalseIsStored)
{
    struct Case {
        const char *name;
        std::optional<QVariant> value;
        bool on;
    };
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
    QDir(fakes.home()).mkpath(u"Library/Application Support/Zentrova"_s);
    store(fakes, AppSettings::minePrefixesKey, u"com.me., org.me."_s);
    EXPECT_EQ(AppModel(fakes.services()).minePrefixesText(), u"com.me., org.me."_s);

    store(fakes, AppSettings::minePrefixesKey, u""_s);
    EXPECT_EQ(AppModel(fakes.services()).minePrefixesText(), QString());
}

TEST(AppSettings, aHandEditedListReadsBackJoined)
{
    FakeServices fakes;
    QDir().mkpath(QFileInfo(fakes.settingsFile()).path());
    QFile file(fakes.settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nminePrefixes=com.me., local.\ndescribeAI=false\n");
    file.close();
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
