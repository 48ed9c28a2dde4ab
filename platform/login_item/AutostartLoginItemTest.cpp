#include "AutostartLoginItem.h"

#include "TestFiles.h"
#include "launchd/FakeLaunchctl.h"
#include "launchd/LaunchJob.h"
#include "launchd/LaunchctlParse.h"
#include "launchd/Shell.h"
#include "launchd/SystemLaunchctl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

#include <gmock/gmock.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QStringList execArguments(const QString &entry)
{
    return AutostartLoginItem::execArguments(entry.toUtf8());
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// launchctl's print of the agent's service, loaded from `plist`.
CommandResult loadedFrom(const QString &plist)
{
    return {0, u"gui/501/com.orbex42.Zentrova.agent = {\n\tactive count = 0\n\tpath = "_s + plist
                   + u"\n\ttype = LaunchAgent\n\tstate = not running\n}\n"_s};
}

// launchctl's print of the agent's service, loaded from `plist` and running as `pid`.
CommandResult runningFrom(const QString &plist, qint64 pid)
{
    return {0, u"gui/501/com.orbex42.Zentrova.agent = {\n\tactive count = 1\n\tpath = "_s + plist
                   + u"\n\ttype = LaunchAgent\n\tstate = running\n\tpid = "_s + QString::number(pid) + u"\n}\n"_s};
}

// launchctl's print of the agent's service, loaded from `plist` and ended with `lastExit`.
CommandResult endedFrom(const QString &plist, qint64 lastExit)
{
    const QString ended = lastExit < 0 ? u"last terminating signal = Killed: "_s + QString::number(-lastExit)
                                       : u"last exit code = "_s + QString::number(lastExit);
    return {0, u"gui/501/com.orbex42.Zentrova.agent = {\n\tactive count = 0\n\tpath = "_s + plist
                   + u"\n\ttype = LaunchAgent\n\tstate = not running\n\n\t"_s + ended + u"\n}\n"_s};
}

// Why the plist reader refuses `bytes`, without its closing full stop, as a notice quotes it.
QString unreadableReason(const QByteArray &bytes)
{
    const auto read = LaunchJob::parse(bytes);
    const auto *error = std::get_if<LaunchJob::ParseError>(&read);
    QString why = error ? error->text() : u"(read as a job)"_s;
    why.chop(why.endsWith(u'.') ? 1 : 0);
    return why;
}

struct LoginItemFixture : testing::Test {
    QTemporaryDir home;
    FakeLaunchctl launchctl;
    AutostartLoginItem::Setup setup;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        setup = {u"com.orbex42.Zentrova.agent"_s, home.filePath(u"bin/PellimoreAgent"_s),
                 u"com.orbex42.Zentrova.agent.plist"_s, home.filePath(u".config/autostart"_s),
                 home.filePath(u"bin/launchctl"_s), 501};
        // Once loaded, the agent runs from this copy's plist.
        launchctl.answer(u"print"_s, runningFrom(home.filePath(u"bin/com.orbex42.Zentrova.agent.plist"_s), 4242));
    }
    static void installExecutable(const QString &path, const QByteArray &script = "#!/bin/sh\n")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        TestFiles::write(path, script);
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void installProgram()
    {
        installExecutable(setup.agentProgram);
        installExecutable(setup.launchctlProgram);
    }
    // The agent's launchd plist, naming its program as the agent's build writes it.
    static QByteArray agentPlist(const QString &program)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<plist version=\"1.0\"><dict><key>Label</key><string>com.orbex42.Zentrova.agent</string>"
               "<key>ProgramArguments</key><array><string>" + program.toUtf8() + "</string></array>"
               "<key>RunAtLoad</key><true/></dict></plist>\n";
    }
    // The program and, beside it, its plist, as the agent's build installs them, with the launchctl
    // the autostart entry runs.
    void installAgent(const AutostartLoginItem::Setup &copy, const QByteArray &program = "#!/bin/sh\n")
    {
        installExecutable(copy.agentProgram, program);
        installExecutable(copy.launchctlProgram);
        TestFiles::write(QFileInfo(copy.agentProgram).dir().filePath(copy.plistName), agentPlist(copy.agentProgram));
    }
    void installAgent() { installAgent(setup); }
};

// The agent turned on through the built launchctl stand-in, which keeps its domain in a state
// folder of the test's own and really runs the agents.
struct LoginItemThroughLaunchctl : LoginItemFixture {
    SystemLaunchctl launchctlTool;

    void SetUp() override
    {
        LoginItemFixture::SetUp();
        qputenv("PELLIMORE_LAUNCHCTL_STATE", QFile::encodeName(home.filePath(u"launchd"_s)));
        setup.uid = ::getuid();
    }
    void TearDown() override
    {
        // Agents a failed test left running are stopped with their domain.
        for (const QString &label : LaunchctlParse::list(launchctlTool.run({u"list"_s}).output).keys())
            launchctlTool.run({u"bootout"_s, service(label)});
        qunsetenv("PELLIMORE_LAUNCHCTL_STATE");
    }
    // A copy of the program in `folder`, its plist beside it, with an agent that runs until it is
    // stopped. The shell stays while it sleeps, so the process names the program it runs.
    AutostartLoginItem::Setup copyIn(const QString &folder)
    {
        AutostartLoginItem::Setup copy = setup;
        copy.agentProgram = folder + u"/PellimoreAgent"_s;
        copy.launchctlProgram = folder + u"/launchctl"_s;
        installAgent(copy, "#!/bin/sh\nsleep 600\n");
        return copy;
    }
    QString service(const QString &label) const { return u"gui/"_s + QString::number(setup.uid) + u'/' + label; }
    PrintInfo agentService()
    {
        const CommandResult printed = launchctlTool.run({u"print"_s, service(setup.label)});
        return printed.status == 0 ? LaunchctlParse::printInfo(printed.output) : PrintInfo{};
    }
    static QStringList commandLine(qint64 pid)
    {
        QStringList arguments;
        for (const QByteArray &argument : contents(u"/proc/%1/cmdline"_s.arg(pid)).split('\0'))
            arguments.append(QFile::decodeName(argument));
        if (!arguments.isEmpty() && arguments.last().isEmpty())
            arguments.removeLast();
        return arguments;
    }
};

} // namespace

TEST_F(LoginItemFixture, statusFollowsTheProgramItsPlistAndTheEntry)
{
    AutostartLoginItem item(setup, launchctl);
    EXPECT_EQ(item.status(), 3);  // no agent program
    EXPECT_EQ(item.registerAgent(), u"The agent program is missing: "_s + setup.agentProgram);
    installProgram();
    EXPECT_EQ(item.status(), 3);  // no plist beside it
    EXPECT_EQ(item.registerAgent(), u"The agent's launchd plist is missing: "_s
                                        + home.filePath(u"bin/com.orbex42.Zentrova.agent.plist"_s));
    EXPECT_TRUE(launchctl.calls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(item.entryPath()));

    installAgent();
    EXPECT_EQ(item.status(), 0);
    EXPECT_EQ(item.registerAgent(), std::nullopt);
    EXPECT_EQ(item.status(), 1);
    EXPECT_EQ(launchctl.changes(), (QList<QStringList>{{u"bootstrap"_s, u"gui/501"_s, item.plistPath()}}));

    EXPECT_EQ(item.unregisterAgent(), std::nullopt);
    EXPECT_EQ(item.status(), 0);
    EXPECT_EQ(launchctl.calls().last(), (QStringList{u"bootout"_s, u"gui/501/com.orbex42.Zentrova.agent"_s}));
    EXPECT_EQ(item.unregisterAgent(), std::nullopt);  // twice is fine
}

// A bootout that launchctl refuses leaves the agent running: turning it off has then failed, in
// launchctl's words, and the entry goes back so that the agent still reads as on.
TEST_F(LoginItemFixture, aRefusedBootoutLeavesTheAgentOnWithItsEntry)
{
    installAgent();
    AutostartLoginItem item(setup, launchctl);
    // With a line of its own, so that only the very bytes put back compare equal.
    const QByteArray entry = AutostartLoginItem::desktopEntry(setup, item.plistPath()) + "X-Written-By=installer\n";
    const struct {
        const char *name;
        CommandResult bootoutAnswer;
        std::optional<QString> error;
    } cases[] = {
        {"booted out", {}, std::nullopt},
        {"not loaded", {113, u"Boot-out failed: 113: Could not find specified service\n"_s}, std::nullopt},
        {"refused", {5, u"Boot-out failed: 5: Input/output error\n"_s}, u"Boot-out failed: 5: Input/output error"_s},
        {"timed out", {15, u"Timed out after 20 s."_s, true}, u"Timed out after 20 s."_s},
        {"failed without a word", {1, {}}, u"launchctl bootout exited with status 1"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(setup.autostartFolder);
        TestFiles::write(item.entryPath(), entry);
        FakeLaunchctl scripted;
        scripted.answer(u"bootout"_s, c.bootoutAnswer);
        AutostartLoginItem scriptedItem(setup, scripted);
        EXPECT_EQ(scriptedItem.unregisterAgent(), c.error);
        EXPECT_EQ(scripted.calls(), (QList<QStringList>{{u"bootout"_s, u"gui/501/com.orbex42.Zentrova.agent"_s}}));
        if (c.error) {
            EXPECT_EQ(contents(item.entryPath()), entry);
            EXPECT_EQ(item.status(), 1);
        } else {
            EXPECT_FALSE(QFileInfo::exists(item.entryPath()));
            EXPECT_EQ(item.status(), 0);
        }
    }
}

TEST_F(LoginItemFixture, registerBootstrapsThePlistBesideTheProgramAndLeavesItAsInstalled)
{
    installAgent();
    AutostartLoginItem item(setup, launchctl);
    ASSERT_EQ(item.registerAgent(), std::nullopt);

    EXPECT_EQ(item.plistPath(), home.filePath(u"bin/com.orbex42.Zentrova.agent.plist"_s));
    QFile plist(item.plistPath());
    ASSERT_TRUE(plist.open(QIODevice::ReadOnly));
    EXPECT_EQ(plist.readAll(), agentPlist(setup.agentProgram));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), (QStringList{u".config"_s, u"bin"_s}));

    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(item.entryPath(), home.filePath(u".config/autostart/com.orbex42.Zentrova.agent.desktop"_s));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_THAT(text.toStdString(), testing::HasSubstr("[Desktop Entry]\nType=Application\n"));
    const QStringList exec = execArguments(text);
    ASSERT_EQ(exec.size(), 7);
    EXPECT_EQ(exec.mid(0, 2), (QStringList{u"/bin/sh"_s, u"-c"_s}));
    EXPECT_EQ(exec.mid(3), (QStringList{setup.launchctlProgram, u"gui/501"_s, item.plistPath(), u"com.orbex42.Zentrova.agent"_s}));
}

TEST_F(LoginItemFixture, aRefusedBootstrapKickstartsThisCopysPlistAndReplacesAnothers)
{
    installAgent();
    const QString plist = home.filePath(u"bin/com.orbex42.Zentrova.agent.plist"_s);
    const QString linked = home.filePath(u"linked/com.orbex42.Zentrova.agent.plist"_s);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(linked).path()));
    ASSERT_TRUE(QFile::link(plist, linked));
    const QString removed = home.filePath(u"removed-build/libexec/pellimore/com.orbex42.Zentrova.agent.plist"_s);
    AutostartLoginItem::Setup removedCopy = setup;
    removedCopy.agentProgram = home.filePath(u"removed-build/libexec/pellimore/PellimoreAgent"_s);
    removedCopy.launchctlProgram = home.filePath(u"removed-build/libexec/pellimore/launchctl"_s);
    // Another copy that still works: its plist is there, the same bytes in another file.
    AutostartLoginItem::Setup other = setup;
    other.agentProgram = home.filePath(u"other/libexec/pellimore/PellimoreAgent"_s);
    other.launchctlProgram = home.filePath(u"other/libexec/pellimore/launchctl"_s);
    installAgent(other);
    const QString working = home.filePath(u"other/libexec/pellimore/com.orbex42.Zentrova.agent.plist"_s);
    // The entries those copies wrote when they turned the agent on, one with a line of its own, so
    // that only the very bytes put back compare equal.
    const QByteArray workingEntry = AutostartLoginItem::desktopEntry(other, working) + "X-Written-By=installer\n";
    const QByteArray removedEntry = AutostartLoginItem::desktopEntry(removedCopy, removed);
    const QByteArray ourEntry = AutostartLoginItem::desktopEntry(setup, plist);
    const QByteArray tooBigEntry(AutostartLoginItem::entrySizeLimit + 1, '#');
    const QByteArray ourPlist = agentPlist(setup.agentProgram);
    const QByteArray otherLabel = QByteArray(ourPlist).replace("com.orbex42.Zentrova.agent", "com.example.elsewhere");
    const QByteArray noProgram = "<plist version=\"1.0\"><dict><key>Label</key><string>com.orbex42.Zentrova.agent</string>"
                                 "<key>Program</key><string></string></dict></plist>\n";
    // A copy moved since it was built: its plist names the program where it was.
    const QString movedProgram = home.filePath(u"moved-from/PellimoreAgent"_s);

    const QStringList printDisabled{u"print-disabled"_s, u"gui/501"_s};
    const QStringList bootstrap{u"bootstrap"_s, u"gui/501"_s, plist};
    const QStringList bootstrapWorking{u"bootstrap"_s, u"gui/501"_s, working};
    const QStringList bootstrapRemoved{u"bootstrap"_s, u"gui/501"_s, removed};
    const QStringList print{u"print"_s, u"gui/501/com.orbex42.Zentrova.agent"_s};
    const QStringList kickstart{u"kickstart"_s, u"gui/501/com.orbex42.Zentrova.agent"_s};
    const QStringList bootout{u"bootout"_s, u"gui/501/com.orbex42.Zentrova.agent"_s};
    const CommandResult loaded{37, u"Bootstrap failed: 37: Operation already in progress\n"_s};
    const CommandResult unreadable{5, u"Bootstrap failed: 5: Input/output error\n"_s};
    const CommandResult disabled{119, u"Bootstrap failed: 119: Service is disabled\n"_s};
    const CommandResult gone{2, u"Bootstrap failed: 2: No such file or directory\n"_s};
    const CommandResult unknown{113, u"Could not find service \"com.orbex42.Zentrova.agent\" in domain for user gui: 501\n"_s};
    const CommandResult workingRuns = runningFrom(working, 4242);
    const CommandResult oursRuns = runningFrom(plist, 5151);
    const CommandResult othersDisabled{0, u"disabled services = {\n\t\"com.example.off\" => disabled\n"
                                          u"\t\"com.orbex42.Zentrova.agent\" => enabled\n}\n"_s};
    const CommandResult oursDisabled{0, u"disabled services = {\n\t\"com.orbex42.Zentrova.agent\" => disabled\n}\n"_s};
    const CommandResult refusedBootout{5, u"Boot-out failed: 5: Input/output error\n"_s};
    const QString notStarted = u"launchctl couldn't start the agent: "_s;
    const QString notReplaced = u"launchctl couldn't replace the agent loaded from "_s;
    const QString notRunning = u"the agent loaded from "_s + plist + u" isn't running: launchctl recorded "_s;
    const struct {
        const char *name;
        QList<CommandResult> bootstrapAnswers;  // in turn
        QList<CommandResult> printAnswers;      // in turn
        QList<CommandResult> bootoutAnswers;    // in turn
        CommandResult kickstartAnswer;
        std::optional<QString> error;
        QList<QStringList> calls;
        int status;                  // afterwards: 0 when no entry is left, else what the entry there reads as
        QByteArray entryBefore = {}; // none when empty
        QByteArray thisPlist = {};   // the agent's plist as built when empty
        CommandResult printDisabledAnswer = {};
    } cases[] = {
        {"not loaded", {{}}, {oursRuns}, {}, {}, std::nullopt, {printDisabled, bootstrap, print}, 1, {}, {}, othersDisabled},
        // A shutdown leaves the agent listed as loaded: the kickstart starts it.
        {"loaded before from this plist", {loaded}, {loadedFrom(plist), oursRuns}, {}, {}, std::nullopt,
         {printDisabled, bootstrap, print, kickstart, print}, 1, ourEntry},
        {"loaded before from this plist through a link", {loaded}, {loadedFrom(linked), runningFrom(linked, 5151)}, {}, {},
         std::nullopt, {printDisabled, bootstrap, print, kickstart, print}, 1},
        {"loaded before from this plist, spelt with ..", {loaded},
         {loadedFrom(home.filePath(u"bin/../bin/com.orbex42.Zentrova.agent.plist"_s)), oursRuns}, {}, {}, std::nullopt,
         {printDisabled, bootstrap, print, kickstart, print}, 1},
        // A kickstart would run the other copy's agent: it goes, and this copy's plist comes in.
        {"loaded from a removed copy's plist", {loaded, {}}, {loadedFrom(removed), oursRuns}, {}, {}, std::nullopt,
         {printDisabled, bootstrap, print, bootout, bootstrap, print}, 1, removedEntry},
        {"loaded from another working copy's plist", {loaded, {}}, {workingRuns, oursRuns}, {}, {}, std::nullopt,
         {printDisabled, bootstrap, print, bootout, bootstrap, print}, 1, workingEntry},
        {"this plist's agent doesn't start", {loaded}, {loadedFrom(plist)}, {},
         {5, u"Could not start \"com.orbex42.Zentrova.agent\": Exec format error\n"_s},
         notStarted + u"Could not start \"com.orbex42.Zentrova.agent\": Exec format error"_s,
         {printDisabled, bootstrap, print, kickstart}, 0},
        {"this plist's agent doesn't start, turned on before", {loaded}, {loadedFrom(plist)}, {},
         {5, u"Could not start \"com.orbex42.Zentrova.agent\": Exec format error\n"_s},
         notStarted + u"Could not start \"com.orbex42.Zentrova.agent\": Exec format error"_s,
         {printDisabled, bootstrap, print, kickstart}, 1, ourEntry},
        // A bootout that fails may have stopped the agent all the same (launchctl stopped it and
        // couldn't record that): the agent that ran before is put back when it no longer runs.
        {"the other copy's agent can't be booted out", {loaded}, {loadedFrom(removed), loadedFrom(removed)},
         {refusedBootout}, {}, notReplaced + removed + u": Boot-out failed: 5: Input/output error"_s,
         {printDisabled, bootstrap, print, bootout, print}, 3, removedEntry},
        {"the other copy's agent can't be booted out, and is gone", {loaded, {}}, {loadedFrom(working), unknown},
         {refusedBootout}, {}, notReplaced + working + u": Boot-out failed: 5: Input/output error"_s,
         {printDisabled, bootstrap, print, bootout, print, bootstrapWorking}, 1, workingEntry},
        {"the other copy's running agent can't be booted out, and is gone", {loaded, {}}, {workingRuns, unknown},
         {refusedBootout}, {}, notReplaced + working + u": Boot-out failed: 5: Input/output error"_s,
         {printDisabled, bootstrap, print, bootout, print, bootstrapWorking, kickstart}, 1, workingEntry},
        {"the other copy's running agent can't be booted out, and is stopped", {loaded}, {workingRuns, loadedFrom(working)},
         {refusedBootout}, {}, notReplaced + working + u": Boot-out failed: 5: Input/output error"_s,
         {printDisabled, bootstrap, print, bootout, print, kickstart}, 1, workingEntry},
        {"the other copy's agent can't be booted out, is gone, and can't be loaded again", {loaded, gone},
         {loadedFrom(removed), unknown}, {refusedBootout}, {},
         notReplaced + removed + u": Boot-out failed: 5: Input/output error; the agent loaded from "_s + removed
             + u" couldn't be loaded again: Bootstrap failed: 2: No such file or directory"_s,
         {printDisabled, bootstrap, print, bootout, print, bootstrapRemoved}, 3, removedEntry},
        {"the other copy's running agent can't be booted out, is stopped, and doesn't start again", {loaded},
         {workingRuns, loadedFrom(working)}, {refusedBootout},
         {5, u"Could not start \"com.orbex42.Zentrova.agent\": Exec format error\n"_s},
         notReplaced + working + u": Boot-out failed: 5: Input/output error; the agent loaded from "_s + working
             + u" couldn't be started again: Could not start \"com.orbex42.Zentrova.agent\": Exec format error"_s,
         {printDisabled, bootstrap, print, bootout, print, kickstart}, 1, workingEntry},
        // What would keep this copy's agent from loading or running is found before anything is
        // touched: the other copy's agent and its entry stay as they are.
        {"this plist damaged", {}, {}, {}, {},
         u"the agent's plist "_s + plist + u" can't be loaded: "_s + unreadableReason("<plist"), {}, 1, workingEntry, "<plist"},
        {"this plist names another label", {}, {}, {}, {},
         u"the agent's plist "_s + plist + u" is for the label com.example.elsewhere, not com.orbex42.Zentrova.agent"_s,
         {}, 1, workingEntry, otherLabel},
        {"this plist names no program", {}, {}, {}, {}, u"the agent's plist "_s + plist + u" names no program"_s, {}, 1,
         workingEntry, noProgram},
        {"this plist names a program that isn't there", {}, {}, {}, {},
         u"the agent's plist names "_s + movedProgram + u", which isn't there"_s, {}, 1, workingEntry,
         agentPlist(movedProgram)},
        {"this plist names a file that isn't a program", {}, {}, {}, {},
         u"the agent's plist names "_s + plist + u", which can't be run"_s, {}, 0, {}, agentPlist(plist)},
        {"the user disabled the agent's label", {}, {}, {}, {},
         u"launchctl has the agent disabled; launchctl enable gui/501/com.orbex42.Zentrova.agent turns it back on"_s,
         {printDisabled}, 1, workingEntry, {}, oursDisabled},
        {"launchctl can't say what is disabled", {}, {}, {}, {},
         u"launchctl couldn't say whether the agent is disabled: Could not read the launchd state"_s, {printDisabled}, 0,
         {}, {}, {5, u"Could not read the launchd state\n"_s}},
        // Loaded is not yet running: only an agent with a process is on.
        {"this copy's agent loaded, and not running", {{}}, {endedFrom(plist, 78)}, {}, {},
         notRunning + u"exit 78"_s, {printDisabled, bootstrap, print}, 0},
        {"this copy's agent kickstarted, and killed at once", {loaded}, {loadedFrom(plist), endedFrom(plist, -9)}, {}, {},
         notRunning + u"signal 9"_s, {printDisabled, bootstrap, print, kickstart, print}, 1, ourEntry},
        {"this copy's agent doesn't run in place of another's", {loaded, {}, {}}, {workingRuns, endedFrom(plist, 78)}, {}, {},
         notRunning + u"exit 78"_s,
         {printDisabled, bootstrap, print, bootout, bootstrap, print, bootout, bootstrapWorking, kickstart}, 1, workingEntry},
        {"this copy's agent doesn't run, and won't make way", {loaded, {}}, {workingRuns, endedFrom(plist, 78)},
         {{}, {5, u"Boot-out failed: 5: Input/output error\n"_s}}, {},
         notRunning + u"exit 78; the agent loaded from "_s + working
             + u" couldn't be loaded again: Boot-out failed: 5: Input/output error"_s,
         {printDisabled, bootstrap, print, bootout, bootstrap, print, bootout}, 1, workingEntry},
        // This plist refused after the bootout: the other copy's agent is loaded again, and started
        // again when it ran.
        {"this plist refused after the bootout, the other agent not running", {loaded, disabled, {}}, {loadedFrom(working)},
         {}, {}, notStarted + u"Bootstrap failed: 119: Service is disabled"_s,
         {printDisabled, bootstrap, print, bootout, bootstrap, bootstrapWorking}, 1, workingEntry},
        {"this plist refused after the bootout, the other agent running", {loaded, disabled, {}}, {workingRuns}, {}, {},
         notStarted + u"Bootstrap failed: 119: Service is disabled"_s,
         {printDisabled, bootstrap, print, bootout, bootstrap, bootstrapWorking, kickstart}, 1, workingEntry},
        {"this plist refused, and the removed copy's plist too", {loaded, unreadable, gone}, {loadedFrom(removed)}, {}, {},
         notStarted + u"Bootstrap failed: 5: Input/output error; the agent loaded from "_s + removed
             + u" couldn't be loaded again: Bootstrap failed: 2: No such file or directory"_s,
         {printDisabled, bootstrap, print, bootout, bootstrap, bootstrapRemoved}, 3, removedEntry},
        {"this plist refused, and the other agent doesn't start again", {loaded, disabled, {}}, {workingRuns}, {},
         {5, u"Could not start \"com.orbex42.Zentrova.agent\": Exec format error\n"_s},
         notStarted + u"Bootstrap failed: 119: Service is disabled; the agent loaded from "_s + working
             + u" couldn't be started again: Could not start \"com.orbex42.Zentrova.agent\": Exec format error"_s,
         {printDisabled, bootstrap, print, bootout, bootstrap, bootstrapWorking, kickstart}, 1, workingEntry},
        // An entry that was not read cannot be put back: this copy's goes, as when there was none.
        {"refused and not loaded, over an entry too big to read", {unreadable}, {unknown}, {}, {},
         notStarted + u"Bootstrap failed: 5: Input/output error"_s, {printDisabled, bootstrap, print}, 0, tooBigEntry},
    };
    AutostartLoginItem item(setup, launchctl);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestFiles::write(plist, c.thisPlist.isEmpty() ? ourPlist : c.thisPlist);
        QFile::remove(item.entryPath());
        if (!c.entryBefore.isEmpty()) {
            QDir().mkpath(setup.autostartFolder);
            TestFiles::write(item.entryPath(), c.entryBefore);
        }
        FakeLaunchctl scripted;
        for (const CommandResult &answer : c.bootstrapAnswers)
            scripted.answerOnce(u"bootstrap"_s, answer);
        for (const CommandResult &answer : c.printAnswers)
            scripted.answerOnce(u"print"_s, answer);
        scripted.answer(u"print-disabled"_s, c.printDisabledAnswer);
        for (const CommandResult &answer : c.bootoutAnswers)
            scripted.answerOnce(u"bootout"_s, answer);
        scripted.answer(u"kickstart"_s, c.kickstartAnswer);
        AutostartLoginItem scriptedItem(setup, scripted);
        EXPECT_EQ(scriptedItem.registerAgent(), c.error);
        EXPECT_EQ(scripted.calls(), c.calls);
        EXPECT_EQ(item.status(), c.status);
        if (!c.error) {
            EXPECT_EQ(contents(item.entryPath()), ourEntry);
        } else if (c.status == 0) {
            EXPECT_FALSE(QFileInfo::exists(item.entryPath()));
        } else {
            EXPECT_EQ(contents(item.entryPath()), c.entryBefore);  // put back byte for byte, or never touched
        }
    }
}

TEST_F(LoginItemFixture, theEntryStartsTheAgentWhetherOrNotItIsLoaded)
{
    // Every character the Exec quoting reserves, in the folder of the plist and of launchctl.
    const QString odd = home.filePath(u"100% \"$HOME`\\ x"_s);
    setup.agentProgram = odd + u"/PellimoreAgent"_s;
    setup.launchctlProgram = odd + u"/launchctl"_s;
    const QString log = home.filePath(u"calls"_s);
    const QString plist = odd + u"/com.orbex42.Zentrova.agent.plist"_s;
    const struct {
        const char *name;
        int bootstrapStatus;
        QString calls;
    } cases[] = {
        {"not loaded", 0, u"bootstrap|gui/501|"_s + plist + u"\n"_s},
        {"loaded", 37, u"bootstrap|gui/501|"_s + plist + u"\nkickstart|gui/501/com.orbex42.Zentrova.agent\n"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A launchctl that writes down each call's arguments and answers the bootstrap as told.
        TestFiles::write(setup.launchctlProgram,
                         "#!/bin/sh\n"
                         "(IFS='|'; printf '%s\\n' \"$*\") >> '" + QFile::encodeName(log) + "'\n"
                         "[ \"$1\" = bootstrap ] && exit " + QByteArray::number(c.bootstrapStatus) + "\n"
                         "exit 0\n");
        ASSERT_TRUE(QFile::setPermissions(setup.launchctlProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile::remove(log);

        const QStringList exec = execArguments(QString::fromUtf8(AutostartLoginItem::desktopEntry(setup, plist)));
        ASSERT_FALSE(exec.isEmpty());
        EXPECT_EQ(Shell::run(exec.first(), exec.mid(1), 10).status, 0);
        QFile calls(log);
        ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(calls.readAll()), c.calls);
    }
}

TEST(AutostartLoginItem, pathsWithReservedCharactersStayOneLineAndOneArgument)
{
    const AutostartLoginItem::Setup setup{u"agent"_s, u"/a"_s, u"agent.plist"_s, u"/b"_s, u"/opt/launch ctl"_s, 7};
    const QString text = QString::fromUtf8(AutostartLoginItem::desktopEntry(setup, u"/home/x/100% \"$HOME`\\\nName=evil"_s));
    EXPECT_EQ(text.count(u'\n'), 6);
    // Quoted for the command line, then each backslash doubled for the string value around it.
    EXPECT_THAT(text.toStdString(),
                testing::HasSubstr(R"("/opt/launch ctl" "gui/7" "/home/x/100%% \\"\\$HOME\\`\\\\ Name=evil" "agent")"));
}

TEST_F(LoginItemFixture, aFolderThatCannotBeMadeIsNamedInOneSentence)
{
    installAgent();
    // A file where the autostart folder's parent should be.
    TestFiles::write(home.filePath(u".config"_s), "not a folder");
    AutostartLoginItem item(setup, launchctl);
    EXPECT_EQ(item.registerAgent(), u"Couldn't create the folder of "_s + item.entryPath());
    EXPECT_TRUE(launchctl.changes().isEmpty());
}

TEST_F(LoginItemFixture, aLinkInPlaceOfTheEntryIsReplacedNotFollowed)
{
    installAgent();
    const QString elsewhere = home.filePath(u"elsewhere.desktop"_s);
    TestFiles::write(elsewhere, "kept");
    ASSERT_TRUE(QDir().mkpath(setup.autostartFolder));
    AutostartLoginItem item(setup, launchctl);
    ASSERT_TRUE(QFile::link(elsewhere, item.entryPath()));

    ASSERT_EQ(item.registerAgent(), std::nullopt);
    EXPECT_FALSE(QFileInfo(item.entryPath()).isSymLink());
    EXPECT_EQ(execArguments(QString::fromUtf8(contents(item.entryPath()))).size(), 7);
    EXPECT_EQ(contents(elsewhere), QByteArray("kept"));
}

// The entry is judged by what it runs at login, which may be another copy's files: an
// installation, or a build folder removed since.
TEST_F(LoginItemFixture, theStatusReadsTheEntryAsItIsWritten)
{
    installAgent();
    AutostartLoginItem::Setup other = setup;
    other.agentProgram = home.filePath(u"other/PellimoreAgent"_s);
    other.launchctlProgram = home.filePath(u"other/launchctl"_s);
    const QString otherPlist = home.filePath(u"other/com.orbex42.Zentrova.agent.plist"_s);
    const QByteArray otherEntry = AutostartLoginItem::desktopEntry(other, otherPlist);
    const struct {
        const char *name;
        QByteArray entry;
        std::function<void()> prepare;
        int status;
    } cases[] = {
        {"another copy, all there", otherEntry, [&] { installAgent(other); }, 1},
        {"another copy, its folder gone", otherEntry, [] {}, 3},
        {"its launchctl gone", otherEntry, [&] { installAgent(other); QFile::remove(other.launchctlProgram); }, 3},
        {"its plist gone", otherEntry, [&] { installAgent(other); QFile::remove(otherPlist); }, 3},
        {"the program its plist names gone", otherEntry, [&] { installAgent(other); QFile::remove(other.agentProgram); }, 3},
        {"its launchctl not executable", otherEntry,
         [&] { installAgent(other); QFile::setPermissions(other.launchctlProgram, QFile::ReadOwner); }, 3},
        {"its plist damaged", otherEntry, [&] { installAgent(other); TestFiles::write(otherPlist, "<plist"); }, 3},
        {"another command that is there", "[Desktop Entry]\nType=Application\nExec=true --now\n", [] {}, 1},
        {"another command that is gone", "[Desktop Entry]\nExec=\"/nowhere/agent\" --now\n", [] {}, 3},
        {"no Exec", "[Desktop Entry]\nType=Application\n", [] {}, 3},
        {"an Exec in another group only", "[Desktop Action x]\nExec=true\n", [] {}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home.filePath(u"other"_s)).removeRecursively();
        c.prepare();
        AutostartLoginItem item(setup, launchctl);
        QDir().mkpath(setup.autostartFolder);
        TestFiles::write(item.entryPath(), c.entry);
        EXPECT_EQ(item.status(), c.status);
        EXPECT_EQ(contents(item.entryPath()), c.entry);  // reading changes nothing
    }
}

TEST_F(LoginItemFixture, turningOnOverAnEntryOfARemovedCopyWritesTheEntryForThisCopy)
{
    installAgent();
    AutostartLoginItem::Setup removed = setup;
    removed.agentProgram = home.filePath(u"removed-build/libexec/PellimoreAgent"_s);
    removed.launchctlProgram = home.filePath(u"removed-build/libexec/launchctl"_s);
    AutostartLoginItem item(setup, launchctl);
    QDir().mkpath(setup.autostartFolder);
    TestFiles::write(item.entryPath(), AutostartLoginItem::desktopEntry(
        removed, home.filePath(u"removed-build/libexec/com.orbex42.Zentrova.agent.plist"_s)));
    ASSERT_EQ(item.status(), 3);

    ASSERT_EQ(item.registerAgent(), std::nullopt);
    EXPECT_EQ(item.status(), 1);
    const QStringList exec = AutostartLoginItem::execArguments(contents(item.entryPath()));
    ASSERT_EQ(exec.size(), 7);
    EXPECT_EQ(exec[3], setup.launchctlProgram);
    EXPECT_EQ(exec[5], item.plistPath());
}

TEST_F(LoginItemFixture, anEntryThatIsNotAFileIsNotFound)
{
    installAgent();
    AutostartLoginItem item(setup, launchctl);
    ASSERT_TRUE(QDir().mkpath(item.entryPath()));
    EXPECT_EQ(item.status(), 3);
}

TEST_F(LoginItemFixture, anEntryLargerThanTheLimitIsNotRead)
{
    installAgent();
    AutostartLoginItem item(setup, launchctl);
    QDir().mkpath(setup.autostartFolder);
    const QByteArray entry = AutostartLoginItem::desktopEntry(setup, item.plistPath());
    const QByteArray comment = "# " + QByteArray(AutostartLoginItem::entrySizeLimit - entry.size() - 3, 'x') + "\n";
    ASSERT_EQ(entry.size() + comment.size(), AutostartLoginItem::entrySizeLimit);
    TestFiles::write(item.entryPath(), entry + comment);
    EXPECT_EQ(item.status(), 1);
    TestFiles::write(item.entryPath(), entry + "#" + comment);
    EXPECT_EQ(item.status(), 3);
}

// Another copy left its agent loaded: an installation since removed, whose agent still runs from
// its deleted file, or one that still works. Turning the agent on here must leave this copy's
// plist loaded and this copy's agent running, not theirs.
TEST_F(LoginItemThroughLaunchctl, turningOnReplacesTheAgentAnotherCopyLoaded)
{
    const struct {
        const char *name;
        bool otherCopyRemoved;
    } cases[] = {{"the other copy removed", true}, {"the other copy still there", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString otherFolder = home.filePath(u"installed"_s);
        const AutostartLoginItem::Setup other = copyIn(otherFolder + u"/libexec/pellimore"_s);
        const AutostartLoginItem::Setup ours = copyIn(home.filePath(u"build/libexec/pellimore"_s));
        AutostartLoginItem otherItem(other, launchctlTool);
        ASSERT_EQ(otherItem.registerAgent(), std::nullopt);
        const PrintInfo before = agentService();
        ASSERT_EQ(before.path, otherItem.plistPath());
        ASSERT_TRUE(before.pid);
        const QStringList otherAgent{u"/bin/sh"_s, other.agentProgram};
        ASSERT_EQ(commandLine(*before.pid), otherAgent);
        if (c.otherCopyRemoved) {
            ASSERT_TRUE(QDir(otherFolder).removeRecursively());
        }

        AutostartLoginItem item(ours, launchctlTool);
        EXPECT_EQ(item.registerAgent(), std::nullopt);
        const PrintInfo after = agentService();
        EXPECT_EQ(after.path, item.plistPath());
        ASSERT_TRUE(after.pid);
        EXPECT_EQ(commandLine(*after.pid), (QStringList{u"/bin/sh"_s, ours.agentProgram}));
        // Ended (a process that has ended names nothing), or its number reused by another.
        EXPECT_NE(commandLine(*before.pid), otherAgent);
        EXPECT_EQ(item.status(), 1);

        EXPECT_EQ(item.unregisterAgent(), std::nullopt);
        QDir(otherFolder).removeRecursively();
        QDir(home.filePath(u"build"_s)).removeRecursively();
    }
}

// A turn-on that fails over another copy's running agent leaves that agent loaded and running
// and that copy's entry in place: when this copy's agent could not load or run, found before
// anything is touched, the other agent runs on as the same process; when launchctl refuses this
// copy's plist only once the other agent is booted out, or this copy's agent loads and does not
// run, the other agent is loaded and started again.
TEST_F(LoginItemThroughLaunchctl, aFailedTurnOnLeavesTheAgentAnotherCopyRuns)
{
    const QString otherFolder = home.filePath(u"installed"_s);
    const QString ourFolder = home.filePath(u"build/libexec/pellimore"_s);
    const QString ourPlist = ourFolder + u"/com.orbex42.Zentrova.agent.plist"_s;
    const QByteArray whole = agentPlist(ourFolder + u"/PellimoreAgent"_s);
    const QByteArray damaged = "not a plist";
    const QByteArray disabled = QByteArray(whole).replace("</dict>", "<key>Disabled</key><true/></dict>");
    // The copy was moved since it was built: its plist still names the program where it was.
    const QString movedFrom = home.filePath(u"moved-from/PellimoreAgent"_s);
    const QString refused = u"launchctl couldn't start the agent: Bootstrap failed: 119: Service is disabled"_s;
    const struct {
        const char *name;
        QByteArray plist;  // this copy's
        QString error;
        bool otherAgentRestarted;
        bool otherRunsAtLoad = true;  // else it was started by a kickstart
        bool labelDisabled = false;   // by the user, through launchctl
        QByteArray program = {};      // this copy's agent program; one that runs until stopped when empty
    } cases[] = {
        {"this plist damaged", damaged, u"the agent's plist "_s + ourPlist + u" can't be loaded: "_s + unreadableReason(damaged), false},
        {"this plist names a program that isn't there", agentPlist(movedFrom),
         u"the agent's plist names "_s + movedFrom + u", which isn't there"_s, false},
        // A plist that disables itself reads as the agent's job, but launchctl loads it only once
        // the label is free.
        {"this plist disabled by its own key", disabled, refused, true},
        {"this plist disabled, the other agent not one that runs at load", disabled, refused, true, false},
        // Its program is there but cannot start: launchctl loads it and records that it didn't.
        {"this copy's agent loads and doesn't start", whole,
         u"the agent loaded from "_s + ourPlist + u" isn't running: launchctl recorded exit 78"_s, true, true, false,
         "#!/nowhere/interpreter\n"},
        // Last: the override that enables the label again afterwards would decide over the
        // Disabled key of the plists of the rows after it.
        {"the user disabled the agent's label", whole,
         u"launchctl has the agent disabled; launchctl enable "_s + service(setup.label) + u" turns it back on"_s, false,
         true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const AutostartLoginItem::Setup other = copyIn(otherFolder + u"/libexec/pellimore"_s);
        const AutostartLoginItem::Setup ours = copyIn(ourFolder);
        AutostartLoginItem otherItem(other, launchctlTool);
        if (c.otherRunsAtLoad) {
            ASSERT_EQ(otherItem.registerAgent(), std::nullopt);
        } else {
            // As another copy's launchctl started it: loaded, then kickstarted.
            TestFiles::write(otherItem.plistPath(),
                             agentPlist(other.agentProgram).replace("<key>RunAtLoad</key><true/>", ""));
            QDir().mkpath(setup.autostartFolder);
            TestFiles::write(otherItem.entryPath(), AutostartLoginItem::desktopEntry(other, otherItem.plistPath()));
            ASSERT_EQ(launchctlTool.run({u"bootstrap"_s, u"gui/"_s + QString::number(setup.uid), otherItem.plistPath()}).status, 0);
            ASSERT_EQ(launchctlTool.run({u"kickstart"_s, service(setup.label)}).status, 0);
        }
        if (c.labelDisabled) {
            ASSERT_EQ(launchctlTool.run({u"disable"_s, service(setup.label)}).status, 0);
        }
        const auto enableAgain = qScopeGuard([&] {
            if (c.labelDisabled)
                launchctlTool.run({u"enable"_s, service(setup.label)});
        });
        const QByteArray otherEntry = contents(otherItem.entryPath());
        const PrintInfo before = agentService();
        ASSERT_EQ(before.path, otherItem.plistPath());
        ASSERT_TRUE(before.pid);
        const QStringList otherAgent{u"/bin/sh"_s, other.agentProgram};
        ASSERT_EQ(commandLine(*before.pid), otherAgent);

        AutostartLoginItem item(ours, launchctlTool);
        ASSERT_EQ(item.plistPath(), ourPlist);
        TestFiles::write(ourPlist, c.plist);
        if (!c.program.isEmpty()) {
            TestFiles::write(ours.agentProgram, c.program);
        }
        EXPECT_EQ(item.registerAgent(), c.error);
        const PrintInfo after = agentService();
        EXPECT_EQ(after.path, otherItem.plistPath());
        EXPECT_TRUE(after.pid);
        if (after.pid) {
            EXPECT_EQ(commandLine(*after.pid), otherAgent);
        }
        if (!c.otherAgentRestarted) {
            EXPECT_EQ(after.pid, before.pid);
        }
        EXPECT_EQ(contents(otherItem.entryPath()), otherEntry);
        EXPECT_EQ(otherItem.status(), 1);

        EXPECT_EQ(otherItem.unregisterAgent(), std::nullopt);
        QDir(otherFolder).removeRecursively();
        QDir(home.filePath(u"build"_s)).removeRecursively();
    }
}

// launchctl that cannot save what a bootout changes refuses it before it stops anything: the
// turn-on fails, and the agent another copy runs keeps running as the same process.
TEST_F(LoginItemThroughLaunchctl, aTurnOnThatLaunchctlCannotSaveLeavesTheOtherAgentRunning)
{
    const AutostartLoginItem::Setup other = copyIn(home.filePath(u"installed/libexec/pellimore"_s));
    const AutostartLoginItem::Setup ours = copyIn(home.filePath(u"build/libexec/pellimore"_s));
    AutostartLoginItem otherItem(other, launchctlTool);
    ASSERT_EQ(otherItem.registerAgent(), std::nullopt);
    const PrintInfo before = agentService();
    ASSERT_TRUE(before.pid);
    const QByteArray otherEntry = contents(otherItem.entryPath());

    // The state folder takes no new file; its files stay writable. Root may write anything, but
    // not into a folder marked immutable.
    const QString stateFolder = home.filePath(u"launchd"_s);
    const bool asRoot = ::geteuid() == 0;
    const auto refuse = [&](bool refusing) {
        if (asRoot)
            return Shell::run(QStandardPaths::findExecutable(u"chattr"_s), {refusing ? u"+i"_s : u"-i"_s, stateFolder}).status
                == 0;
        return QFile::setPermissions(stateFolder, QFile::ReadOwner | QFile::ExeOwner
                                                       | (refusing ? QFile::Permissions() : QFile::WriteOwner));
    };
    if (!refuse(true))
        GTEST_SKIP() << "The state folder " << stateFolder.toStdString() << " can't be made to take no new file here";
    const auto undo = qScopeGuard([&] { refuse(false); });
    const QString why = qt_error_string(asRoot ? EPERM : EACCES);

    AutostartLoginItem item(ours, launchctlTool);
    EXPECT_EQ(item.registerAgent(), u"launchctl couldn't replace the agent loaded from "_s + otherItem.plistPath()
                                        + u": Could not save the launchd state: "_s + why);
    const PrintInfo after = agentService();
    EXPECT_EQ(after.path, otherItem.plistPath());
    EXPECT_EQ(after.pid, before.pid);
    EXPECT_EQ(commandLine(*before.pid), (QStringList{u"/bin/sh"_s, other.agentProgram}));
    EXPECT_EQ(contents(otherItem.entryPath()), otherEntry);
    EXPECT_EQ(otherItem.status(), 1);
}

// A state folder others may write to makes the launchctl stand-in refuse every call, the bootout
// too: the agent runs on, so it is not off, and the window can still turn it off once launchctl
// works again.
TEST_F(LoginItemThroughLaunchctl, turningOffWhileLaunchctlRefusesLeavesTheAgentRunning)
{
    const AutostartLoginItem::Setup ours = copyIn(home.filePath(u"build/libexec/pellimore"_s));
    AutostartLoginItem item(ours, launchctlTool);
    ASSERT_EQ(item.registerAgent(), std::nullopt);
    const PrintInfo before = agentService();
    ASSERT_TRUE(before.pid);
    const QStringList agent{u"/bin/sh"_s, ours.agentProgram};
    ASSERT_EQ(commandLine(*before.pid), agent);
    const QByteArray entry = contents(item.entryPath());

    const QString stateFolder = home.filePath(u"launchd"_s);
    const QFileDevice::Permissions mode = QFileInfo(stateFolder).permissions();
    const auto restoreMode = qScopeGuard([&] { QFile::setPermissions(stateFolder, mode); });
    ASSERT_TRUE(QFile::setPermissions(stateFolder, mode | QFileDevice::WriteGroup));
    const std::optional<QString> error = item.unregisterAgent();
    const std::string refusal
        = "The launchd state folder " + stateFolder.toStdString() + " is not used: others may write to it";
    EXPECT_THAT(error.value_or(u"(no error)"_s).toStdString(), testing::HasSubstr(refusal));
    EXPECT_EQ(commandLine(*before.pid), agent);
    EXPECT_EQ(contents(item.entryPath()), entry);
    EXPECT_EQ(item.status(), 1);

    ASSERT_TRUE(QFile::setPermissions(stateFolder, mode));
    EXPECT_EQ(agentService().pid, before.pid);
    EXPECT_EQ(item.unregisterAgent(), std::nullopt);
    EXPECT_FALSE(agentService().path);
    EXPECT_NE(commandLine(*before.pid), agent);
    EXPECT_FALSE(QFileInfo::exists(item.entryPath()));
}
