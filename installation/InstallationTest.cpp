// The installation as a user makes it: `cmake --install` of this build folder into a temporary
// prefix, then the installed programs on their own; and what the run script's build builds.

#include "ScopedVariable.h"

#include "launchd/HelperPrograms.h"
#include "launchd/LaunchJob.h"
#include "launchd/LaunchctlParse.h"
#include "launchd/Shell.h"
#include "tasks/ZentrovaPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString buildFolder = QStringLiteral(BUILD_FOLDER);
const QString binDir = QStringLiteral(BIN_DIR);
const QString helpersDir = QStringLiteral(HELPERS_DIR);
const QString agentLabel = u"com.orbex42.Zentrova.agent"_s;

// The installed files (relative to `folder`) that hold `text`, in UTF-8 or in UTF-16 as Qt keeps
// string literals.
QStringList filesHolding(const QString &folder, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        const QString name = QDir(folder).relativeFilePath(file.fileName());
        if (!file.open(QIODevice::ReadOnly)) {
            found.append(name + u" (unreadable)"_s);
            continue;
        }
        if (file.size() == 0)
            continue;
        QByteArray copy;
        QByteArrayView bytes;
        if (const uchar *mapped = file.map(0, file.size())) {
            bytes = QByteArrayView(mapped, file.size());
        } else {
            copy = file.readAll();
            bytes = copy;
        }
        if (bytes.contains(utf8) || bytes.contains(utf16))
            found.append(name);
    }
    return found;
}

QString agentLog(const QString &home)
{
    return QDir(ZentrovaPaths(home).support).filePath(u"agent.log"_s);
}

QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// `cmake --install build --prefix P` gives a working whole in P that owes nothing to the build
// folder: the build folder can be renamed or removed.
TEST(Installation, theInstalledProgramsRunEachOtherAndNameNoBuildFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A prefix with characters that the agent's plist must escape, and a space that the launcher
    // entry must quote.
    const QString prefix = root.filePath(u"prefix <&>"_s);
    const CommandResult installed
        = Shell::run(QStringLiteral(CMAKE_PROGRAM), {u"--install"_s, buildFolder, u"--prefix"_s, prefix}, 100);
    ASSERT_EQ(installed.status, 0) << installed.output.toStdString();

    // The application in bin finds each program it runs where the installation put it.
    const QDir helpers(QDir(prefix).filePath(helpersDir));
    const QString application = QDir(prefix).filePath(binDir + u"/Zentrova"_s);
    EXPECT_TRUE(QFileInfo(application).isExecutable());
    for (const QString &name : {u"PellimoreAgent"_s, u"launchctl"_s, u"plutil"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString found = HelperPrograms::pathFrom(QFileInfo(application).path(), name);
        EXPECT_EQ(found, helpers.filePath(name));
        EXPECT_TRUE(QFileInfo(found).isFile() && QFileInfo(found).isExecutable());
    }

    // The launcher entry starts that program, quoted: the prefix holds a space.
    const QString entry = QString::fromUtf8(fileText(QDir(prefix).filePath(u"share/applications/com.orbex42.Zentrova.desktop"_s)));
    EXPECT_TRUE(entry.contains(u"\nExec=\""_s + application + u"\" %F\n"_s)) << entry.toStdString();

#if defined(__SANITIZE_ADDRESS__)
    // Sanitizers keep the paths of the files they compiled, some in the build folder, for their
    // reports (GCC maps no prefix of those); such a build still names none of its programs.
    const QStringList buildPaths{buildFolder + u'/' + binDir, buildFolder + u'/' + helpersDir};
#else
    const QStringList buildPaths{buildFolder};
#endif
    for (const QString &path : buildPaths)
        EXPECT_EQ(filesHolding(prefix, path), QStringList()) << path.toStdString();

    // The agent's plist beside the agent names the installed agent.
    const QString agent = helpers.filePath(u"PellimoreAgent"_s);
    const QString plist = helpers.filePath(agentLabel + u".plist"_s);
    const auto loaded = LaunchJob::load(plist);
    const LaunchJob *job = std::get_if<LaunchJob>(&loaded);
    ASSERT_TRUE(job) << plist.toStdString();
    EXPECT_EQ(job->arguments, QStringList{agent});

    // The installed launchctl loads that plist and starts the installed agent, which writes its log
    // in the home it was started with.
    const QString home = root.filePath(u"home"_s);
    const ScopedVariable homeVariable("HOME", QFile::encodeName(home));
    const ScopedVariable config("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(u"config"_s)));
    const ScopedVariable stateHome("XDG_STATE_HOME", QFile::encodeName(root.filePath(u"state"_s)));
    const ScopedVariable cache("XDG_CACHE_HOME", QFile::encodeName(root.filePath(u"cache"_s)));
    const ScopedVariable data("XDG_DATA_HOME", QFile::encodeName(root.filePath(u"data"_s)));
    const ScopedVariable launchd("PELLIMORE_LAUNCHCTL_STATE", QFile::encodeName(root.filePath(u"launchd"_s)));
    const QString launchctl = helpers.filePath(u"launchctl"_s);
    const QString domain = u"gui/"_s + QString::number(::getuid());
    const CommandResult bootstrapped = Shell::run(launchctl, {u"bootstrap"_s, domain, plist}, 30);
    // No agent outlives the test, whatever fails below.
    auto stop = qScopeGuard([&] { Shell::run(launchctl, {u"bootout"_s, domain + u'/' + agentLabel}, 30); });
    ASSERT_EQ(bootstrapped.status, 0) << bootstrapped.output.toStdString();

    const auto listed = LaunchctlParse::list(Shell::run(launchctl, {u"list"_s}, 30).output);
    ASSERT_TRUE(listed.contains(agentLabel));
    const std::optional<qint64> pid = listed.value(agentLabel).pid;
    ASSERT_TRUE(pid.has_value());
    const QString process = u"/proc/"_s + QString::number(*pid);
    EXPECT_EQ(QFile::symLinkTarget(process + u"/exe"_s), QFileInfo(agent).canonicalFilePath());
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileText(agentLog(home)).contains(" started (0 rules)\n"); }, 30000))
        << fileText(agentLog(home)).toStdString();

    const CommandResult bootedOut = Shell::run(launchctl, {u"bootout"_s, domain + u'/' + agentLabel}, 30);
    EXPECT_EQ(bootedOut.status, 0) << bootedOut.output.toStdString();
    stop.dismiss();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(process); }, 20000));
}

// A prefix holding a character that the launcher entry or CMake's paths cannot carry is refused,
// naming the character, before anything is written: under the prefix, or under another spelling
// of it (CMake takes a backslash for a "/"). A staging folder (DESTDIR) is named in no file, so
// there only the backslash is refused. A prefix with a space, which the entry quotes, installs:
// see above.
TEST(Installation, aPrefixThatTheInstallationCannotCarryIsRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto nothingIn = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    const struct {
        QString name;    // of the prefix's last folder
        QString destdir; // of the staging folder, under the temporary folder; empty for none
        QString named;   // how the refusal names the character
    } cases[] = {
        {u"a\nb"_s, {}, u"a line break (U+000A)"_s},
        {u"a\rb"_s, {}, u"a carriage return (U+000D)"_s},
        {u"a\tb"_s, {}, u"a tab (U+0009)"_s},
        {u"a\x01" "b"_s, {}, u"the control character U+0001"_s},
        {u"a\x1f" "b"_s, {}, u"the control character U+001F"_s},
        {u"a\x7f" "b"_s, {}, u"the control character U+007F"_s},
        {u"a\\b"_s, {}, u"a backslash (\"\\\")"_s},
        {u"a%b"_s, {}, u"a percent sign (\"%\")"_s},
        {u"a%b\n"_s, {}, u"a percent sign (\"%\")"_s}, // the first one found
        {u"prefix"_s, u"stage\\d"_s, u"a backslash (\"\\\")"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + c.destdir.toStdString());
        const QString prefix = root.filePath(c.name);
        std::optional<ScopedVariable> destdir;
        if (!c.destdir.isEmpty())
            destdir.emplace("DESTDIR", QFile::encodeName(root.filePath(c.destdir)));
        const CommandResult installed
            = Shell::run(QStringLiteral(CMAKE_PROGRAM), {u"--install"_s, buildFolder, u"--prefix"_s, prefix}, 60);
        EXPECT_NE(installed.status, 0);
        // CMake breaks its messages into lines of its own.
        EXPECT_TRUE(installed.output.simplified().contains(u" holds "_s + c.named))
            << installed.output.toStdString();
        EXPECT_EQ(nothingIn(root.path()), QStringList());
    }

    // Given when the build is configured, the prefix is refused there, and before CMake has turned
    // a backslash in it into a "/".
    const struct {
        QString name;
        QString named;
    } configured[] = {
        {u"a\\b"_s, u"a backslash"_s},
        {u"a\nb"_s, u"a line break"_s},
    };
    for (const auto &c : configured) {
        SCOPED_TRACE(c.name.toStdString());
        const QString prefix = root.filePath(c.name);
        const CommandResult configuring = Shell::run(
            QStringLiteral(CMAKE_PROGRAM),
            {u"-S"_s, QStringLiteral(SOURCE_FOLDER), u"-B"_s, root.filePath(u"build"_s), u"-G"_s,
             QStringLiteral(BUILD_GENERATOR), u"-DCMAKE_INSTALL_PREFIX="_s + prefix},
            60);
        EXPECT_NE(configuring.status, 0);
        EXPECT_TRUE(configuring.output.simplified().contains(u" holds "_s + c.named)) << configuring.output.toStdString();
        EXPECT_EQ(nothingIn(root.path()), QStringList{u"build"_s});
        ASSERT_TRUE(QDir(root.filePath(u"build"_s)).removeRecursively());
    }
}

// The run script builds the `programs` target: the application, the agent and the stand-ins, with
// what they link, and no test, fuzz target or benchmark.
TEST(ProgramsTarget, linksTheProgramsAndNothingElse)
{
    if (QStringLiteral(BUILD_GENERATOR) != u"Ninja"_s)
        GTEST_SKIP() << "the build's commands are read from Ninja";
    const CommandResult commands = Shell::run(QStringLiteral(BUILD_TOOL),
                                              {u"-C"_s, buildFolder, u"-t"_s, u"commands"_s, u"programs"_s}, 60);
    ASSERT_EQ(commands.status, 0) << commands.output.toStdString();

    // A link is the one command with an output ("-o") that compiles nothing ("-c").
    static const QRegularExpression output(uR"((?:^|\s)-o\s+(\S+))"_s);
    QStringList linked;
    for (const QString &line : commands.output.split(u'\n')) {
        const QRegularExpressionMatch match = output.match(line);
        if (match.hasMatch() && !line.contains(u" -c "_s))
            linked.append(match.captured(1));
    }
    linked.sort();
    EXPECT_EQ(linked, (QStringList{binDir + u"/Zentrova"_s, helpersDir + u"/PellimoreAgent"_s,
                                   helpersDir + u"/launchctl"_s, helpersDir + u"/plutil"_s}));
}
