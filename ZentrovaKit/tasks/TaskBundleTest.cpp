#include "tasks/TaskBundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The message of the TaskError that `operation` throws, or "(no error)".
template <typename Operation>
QString errorOf(Operation operation)
{
    try {
        operation();
    } catch (const TaskError &error) {
        return error.description();
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST(TaskBundle, constants)
{
    EXPECT_EQ(TaskBundle::fileExtension(), QStringLiteral("pellimore"));
    EXPECT_EQ(TaskBundle::acceptedExtensions(), (QStringList{QStringLiteral("pellimore"), QStringLiteral("zentrova")}));
    EXPECT_EQ(TaskBundle::plistName(), QStringLiteral("Task.plist"));
    EXPECT_EQ(TaskBundle::infoName(), QStringLiteral("Info.json"));
}

TEST(TaskBundle, suggestedFileName)
{
    const QString longName(200, QLatin1Char('x'));
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {QStringLiteral("Back Up Photos"), QStringLiteral("Back Up Photos.pellimore")},
        {QStringLiteral("a/b:c\\d"), QStringLiteral("a-b-c-d.pellimore")},
        {QStringLiteral("one\ntwo\rthree\r\nfour"), QStringLiteral("one-two-three-four.pellimore")},
        {QStringLiteral("/\u0301x"), QStringLiteral("-x.pellimore")}, // a marked "/" is still a separator
        {QStringLiteral(" \t Report \u00a0"), QStringLiteral("Report.pellimore")},
        {QStringLiteral("   "), QStringLiteral("local.pellimore.t.pellimore")},
        {QString(), QStringLiteral("local.pellimore.t.pellimore")},
        {QStringLiteral(".hidden"), QStringLiteral("local.pellimore.t.pellimore")},
        {QStringLiteral("  .hidden"), QStringLiteral("local.pellimore.t.pellimore")},
        {QStringLiteral("\nname"), QStringLiteral("-name.pellimore")}, // line breaks are replaced, not trimmed
        {longName, QString(120, QLatin1Char('x')) + QStringLiteral(".pellimore")},
        // 120 characters, not 120 code units: each "e" + U+0301 is one character.
        {QString(130, QLatin1Char('e')).replace(QStringLiteral("e"), QStringLiteral("e\u0301")),
         QString(120, QLatin1Char('e')).replace(QStringLiteral("e"), QStringLiteral("e\u0301"))
             + QStringLiteral(".pellimore")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TaskDefinition task;
        task.label = QStringLiteral("local.pellimore.t");
        task.name = c.name;
        EXPECT_EQ(TaskBundle::suggestedFileName(task), c.expected);
    }
}

TEST(TaskBundle, readPartHoldsTheSizeLimitAndRefusesWhatIsNoFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = QStringLiteral("Info.json");
    const auto read = [&] { return TaskBundle::readPart(name, folder.path()); };

    EXPECT_EQ(errorOf(read), QStringLiteral("The bundle has no Info.json."));

    writeFile(folder.filePath(name), QByteArray(524288, ' '));
    EXPECT_EQ(errorOf(read), QStringLiteral("(no error)"));
    EXPECT_EQ(read().size(), 524288);

    writeFile(folder.filePath(name), QByteArray(524289, ' '));
    EXPECT_EQ(errorOf(read), QStringLiteral("Info.json is too big to be a Pellimore task."));

    ASSERT_TRUE(QFile::remove(folder.filePath(name)));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder.filePath(name)));
    EXPECT_EQ(errorOf(read), QStringLiteral("Couldn't read Info.json."));

    ASSERT_TRUE(QFile::remove(folder.filePath(name)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(name)).constData(), 0600), 0);
    EXPECT_EQ(errorOf(read), QStringLiteral("Couldn't read Info.json."));

    ASSERT_TRUE(QFile::remove(folder.filePath(name)));
    ASSERT_TRUE(QDir(folder.path()).mkdir(name));
    EXPECT_EQ(errorOf(read), QStringLiteral("Couldn't read Info.json."));
}
