#include "PellimoreAgent/Agent.h"

#include "PellimoreAgent/FakeAgentServices.h"
#include "PellimoreAgent/VirtualClock.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// One recorded command call. Equality covers the tool path and the time limit as well as the
// arguments, so a single comparison pins down the whole call.
struct Kickstart {
    QString path;
    QStringList arguments;
    std::optional<double> timeout;
    bool operator==(const Kickstart &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Kickstart. The time limit is not printed: two calls that differ only there look alike in a
// failure message.
void PrintTo(const Kickstart &call, std::ostream *out)
{
    *out << call.path.toStdString() << " " << call.arguments.join(u' ').toStdString();
}

// Fixed and in UTC, so log lines can be compared as exact text: an entry written before the clock
// moves begins "2024-03-01T12:00:00Z".
const QDateTime startTime(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc());

class AgentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    // Builds the agent on first use and returns the same one afterwards, without starting it.
    // Tests that need the tick or the network monitor call start() themselves; log(), startJob()
    // and claim() work without it.
    Agent &agent()
    {
        if (!m_agent) {
            // The tool path and user are given so that the constructor does not fill in the
            // system's, and the expected arguments, such as "gui/501/wake-a", are the same on each
            // machine.
            AgentServices services{clock, power, network, idle, {}, u"/test/launchctl"_qs, 501};
            // Reads `answer` at the time of the call, so a test can change the result after the
            // agent is built.
            services.runCommand = [this](const QString &path, const QStringList &arguments, std::optional<double> timeout) {
                calls.append(Kickstart{path, arguments, timeout});
                return answer;
            };
            m_agent = std::make_unique<Agent>(paths, services);
            // Connected here because Agent::start() starts only the network monitor and the tick;
            // power messages reach the agent through whoever owns the source.
            power.start([this](quint32 type, quintptr argument) { m_agent->handlePower(type, argument); });
        }
        return *m_agent;
    }

    // Writes "events.json" with the rules given as JSON objects, in this order.
    void writeRules(const QStringList &rules, std::optional<QDateTime> modified = std::nullopt)
    {
        // A failed ASSERT in this helper returns from the helper alone; the test that called it
        // goes on, already marked as failed.
        ASSERT_TRUE(QDir().mkpath(paths.support));
        QFile file(paths.eventsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"version\": 1, \"rules\": [" + rules.join(u", "_qs).toUtf8() + "]}");
        ASSERT_TRUE(file.flush()); // or the write would come after the date is set
        // Without a given date the file keeps the real time of writing, which has nothing to do
        // with the virtual clock. Tests that depend on a date differing or staying equal pass one.
        if (modified) {
            ASSERT_TRUE(file.setFileTime(*modified, QFileDevice::FileModificationTime));
        }
    }

    // Gives one rule as JSON text. The label is inserted without escaping, so a caller can pass
    // JSON escapes such as \\n to get control characters into the label that is read. Without
    // `minutes` the "idleMinutes" key is left out.
    static QString rule(const char *label, const char *event, std::optional<int> minutes = std::nullopt)
    {
        QString text = u"{\"label\": \"%1\", \"event\": \"%2\""_qs.arg(QLatin1String(label), QLatin1String(event));
        if (minutes)
            text += u", \"idleMinutes\": %1"_qs.arg(*minutes);
        return text + u'}';
    }

    // The messages of "agent.log", without their times.
    QStringList messages() const
    {
        QFile file(agentLog());
        // No log file gives an empty list, which is how a test sees that nothing was logged.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Text that ends with a line feed splits into its lines plus one empty string; that last
        // piece is taken off here and checked.
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        EXPECT_EQ(lines.takeLast(), QString()); // every line ends with a line feed
        // The time holds no space, so the first space in a line ends it, and later spaces belong
        // to the message.
        for (QString &line : lines)
            line = line.mid(line.indexOf(u' ') + 1);
        return lines;
    }

    QString agentLog() const { return paths.support + u"/agent.log"_qs; }

    // The labels of the recorded calls, in call order. Argument 1 is "gui/501/<label>", and
    // section 2 onward keeps a label whole even if it contains a slash.
    QStringList startedLabels() const
    {
        QStringList labels;
        for (const Kickstart &call : calls)
            labels.append(call.arguments.value(1).section(u'/', 2));
        return labels;
    }

    QTemporaryDir home;
    ZentrovaPaths paths{home.path()};
    VirtualClock clock{startTime};
    FakePowerSource power;
    FakePathMonitor network;
    FakeIdleClock idle;
    QList<Kickstart> calls;
    // Status 0 with no output: a start succeeds unless the test sets something else.
    CommandResult answer{0, {}};

private:
    // Declared last so that it is destroyed first: the agent holds references to the clock and the
    // fakes above, which must outlive it.
    std::unique_ptr<Agent> m_agent;
};

TEST_F(AgentTest, theStartLineCountsEveryRuleAndCreatesTheFolder)
{
    struct Case {
        QStringList rules;
        const char *line;
    };
    const Case cases[] = {
        {{}, "started (0 rules)"},
        {{rule("a", "idle")}, "started (1 rule)"},
        {{rule("a", "wake"), rule("b", "network")}, "started (2 rules)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Clears the log and the rules of the case before. In the first round there is no folder
        // yet, which removeRecursively() also reports as success.
        ASSERT_TRUE(QDir(paths.support).removeRecursively());
        writeRules(c.rules);
        // The agent below is a temporary, gone at the end of its statement, while the tick it
        // scheduled still points to it. That tick stays on a clock that is not advanced, and does
        // not add to the count of pending work checked at the end.
        VirtualClock ownClock(startTime);
        AgentServices services{ownClock, power, network, idle, {}, {}, {}};
        Agent(paths, services).start();
        EXPECT_EQ(messages(), QStringList{QString::fromUtf8(c.line)});
    }

    // No support folder at all: no rules, and the folder and the log are made for the line.
    ASSERT_TRUE(QDir(paths.support).removeRecursively());
    // With no file the date is none, equal to the initial one, so nothing is loaded and the rules
    // stay empty.
    agent().start();
    QFile log(agentLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "2024-03-01T12:00:00Z started (0 rules)\n");
    EXPECT_TRUE(network.started);
    EXPECT_EQ(clock.pending(), 1); // the 30-second tick
}

// The date alone decides: a rewrite under the same date keeps the old rules, and any other date,
// even an earlier one, brings in the new ones.
TEST_F(AgentTest, rulesAreReadAgainOnlyWhenTheFileDateChanges)
{
    const QDateTime date = startTime.addDays(-1);
    writeRules({rule("first", "wake")}, date);
    agent().start();
    ASSERT_EQ(agent().rules().labels(AgentEvent::Wake), QStringList{u"first"_qs});

    struct Step {
        const char *name;
        const char *label;
        std::optional<QDateTime> date; ///< none: the file is removed
        QStringList expected;
    };
    // Each step is compared with the date last read, so their order matters. The fifth is 60,001
    // ms after `date` against 60,000 ms in the fourth, which a comparison in whole seconds would
    // miss. The removed file has no date, which also differs, and leaves no rules.
    const Step steps[] = {
        {"same date", "second", date, {u"first"_qs}},
        {"earlier date", "third", date.addSecs(-3600), {u"third"_qs}},
        {"later date", "fourth", date.addSecs(60), {u"fourth"_qs}},
        {"a millisecond later", "fifth", date.addMSecs(60001), {u"fifth"_qs}},
        {"removed", "", std::nullopt, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.date)
            writeRules({rule(step.label, "wake")}, step.date);
        else
            ASSERT_TRUE(QFile::remove(paths.eventsFile()));
        agent().reloadRulesIfChanged();
        EXPECT_EQ(agent().rules().labels(AgentEvent::Wake), step.expected);
    }
}

// No reload is asked for here: the first tick, 30,000 ms after the start, reads the new file
// before it looks at the idle time, so the rule starts in that same tick.
TEST_F(AgentTest, theTickPicksUpARuleSavedAfterStart)
{
    agent().start();
    idle.seconds = 3600;
    writeRules({rule("late", "idle")});
    clock.advance(29999ms);
    EXPECT_TRUE(calls.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(startedLabels(), QStringList{u"late"_qs});
}

TEST_F(AgentTest, wakeAndNetworkRunsReadRulesSavedAfterStart)
{
    agent().start();
    network.report(true); // the first report, which only describes the state
    writeRules({rule("woken", "wake"), rule("joined", "network")});
    power.send(PowerMessage::systemHasPoweredOn);
    clock.advance(8s);
    EXPECT_EQ(startedLabels(), QStringList{u"woken"_qs});

    // Dated explicitly so that it surely differs from the first save, whose date is the real time;
    // two quick saves could otherwise share a timestamp on a coarse file system.
    writeRules({rule("woken", "wake"), rule("joined", "network"), rule("rejoined", "network")},
               startTime.addSecs(60));
    network.report(true);
    clock.advance(5500ms);
    EXPECT_EQ(startedLabels(), (QStringList{u"woken"_qs, u"joined"_qs, u"rejoined"_qs}));
}

TEST_F(AgentTest, networkReportsAreDebounced)
{
    writeRules({rule("net-a", "network"), rule("woken", "wake"), rule("net-b", "network")});
    agent().start();

    // The first report only describes the state the monitor found.
    network.report(true);
    clock.advance(20s);
    EXPECT_TRUE(calls.isEmpty());

    network.report(true);
    // The check comes 5.5 s after a report: 5 s of quiet plus a margin of 500 ms. One millisecond
    // short of that, nothing has started.
    clock.advance(5499ms);
    EXPECT_TRUE(calls.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(startedLabels(), (QStringList{u"net-a"_qs, u"net-b"_qs}));
    EXPECT_EQ(messages().mid(1), (QStringList{u"network: net-a started"_qs, u"network: net-b started"_qs}));

    // Two reports 3 s apart: once, 5.5 s after the second.
    calls.clear();
    network.report(true);
    // The reports come at 0 s and 3 s, their checks at 5.5 s and 8.5 s. The first check finds only
    // 2.5 s of quiet and does nothing; the second finds 5.5 s and starts both jobs.
    clock.advance(3s);
    network.report(true);
    clock.advance(5499ms);
    EXPECT_TRUE(calls.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(calls.size(), 2);
    clock.advance(60s);
    EXPECT_EQ(calls.size(), 2);

    // An unusable report after a usable one cancels nothing.
    calls.clear();
    network.report(true);
    clock.advance(2s);
    network.report(false);
    // Reaches 5.5 s after the usable report; the unusable one at 2 s neither stopped its check nor
    // restarted the quiet time.
    clock.advance(3500ms);
    EXPECT_EQ(calls.size(), 2);
}

// The first report is dropped whatever it says, and only that one. If an unusable report did not
// count as the first, the usable one after it would be swallowed and joining a network would start
// nothing.
TEST_F(AgentTest, anUnusableFirstReportIsIgnoredToo)
{
    writeRules({rule("net", "network")});
    agent().start();
    network.report(false);
    network.report(true);
    clock.advance(5500ms);
    EXPECT_EQ(startedLabels(), QStringList{u"net"_qs});
}

TEST_F(AgentTest, aWakeStartsTheWakeRulesEightSecondsLaterEachTime)
{
    writeRules({rule("wake-a", "wake"), rule("net", "network"), rule("wake-b", "wake")});
    agent().start();
    power.send(PowerMessage::systemHasPoweredOn);
    clock.advance(3s);
    power.send(PowerMessage::systemHasPoweredOn);
    // The wakes come at 0 s and 3 s, so their runs are due at 8 s and 11 s. This stops at 7.999 s;
    // a second wake does not delay or replace the run of the first.
    clock.advance(4999ms);
    EXPECT_TRUE(calls.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(startedLabels(), (QStringList{u"wake-a"_qs, u"wake-b"_qs}));
    clock.advance(3s);
    EXPECT_EQ(startedLabels(), (QStringList{u"wake-a"_qs, u"wake-b"_qs, u"wake-a"_qs, u"wake-b"_qs}));
    EXPECT_EQ(messages().mid(1), (QStringList{u"wake: wake-a started"_qs, u"wake: wake-b started"_qs,
                                              u"wake: wake-a started"_qs, u"wake: wake-b started"_qs}));
    EXPECT_EQ(calls.first(), (Kickstart{u"/test/launchctl"_qs, {u"kickstart"_qs, u"gui/501/wake-a"_qs}, 20.0}));
}

TEST_F(AgentTest, sleepIsAllowedAtOnceAndOtherMessagesChangeNothing)
{
    writeRules({rule("wake", "wake")});
    agent().start();
    power.send(PowerMessage::canSystemSleep, 7);
    power.send(PowerMessage::systemWillSleep, 9);
    EXPECT_EQ(power.allowed, (QList<quintptr>{7, 9}));

    // Work waiting before the other messages are sent. An unchanged count afterwards shows that
    // none of them scheduled a start, and the unchanged `allowed` list that none was answered as a
    // sleep request.
    const qsizetype waiting = clock.pending();
    for (const quint32 type : {PowerMessage::systemWillPowerOn, quint32(0xE0000010), quint32(0)})
        power.send(type, 11);
    EXPECT_EQ(clock.pending(), waiting);
    clock.advance(60s);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(power.allowed, (QList<quintptr>{7, 9}));
}

TEST_F(AgentTest, idleRulesFireOnceAtTheirThresholdAndAgainAfterActivity)
{
    writeRules({rule("ten", "idle"), rule("zero", "idle", 0), rule("one", "idle", 1), rule("five", "idle", 5),
                rule("woken", "wake")});
    agent().start();
    struct Tick {
        double idleSeconds;
        QStringList started;
    };
    // One entry per 30-second tick, in order, since each depends on what has already fired. "ten"
    // names no minutes and fires at 600 s; "zero" fires at 60 s together with "one", not at 59.9
    // s. At 4000 s nothing is left to fire until the idle time falls back.
    const Tick ticks[] = {
        {59.9, {}},
        {60, {u"zero"_qs, u"one"_qs}},
        {299, {}},
        {300, {u"five"_qs}},
        {600, {u"ten"_qs}},
        {4000, {}},
        {30, {}}, // the user came back: everything is armed again
        {61, {u"zero"_qs, u"one"_qs}},
    };
    for (const Tick &tick : ticks) {
        SCOPED_TRACE(tick.idleSeconds);
        calls.clear();
        idle.seconds = tick.idleSeconds;
        clock.advance(30s);
        EXPECT_EQ(startedLabels(), tick.started);
    }
    EXPECT_TRUE(messages().contains(u"idle: five started"_qs));
}

TEST_F(AgentTest, aFailedStartLogsLaunchctlsOutputTrimmed)
{
    struct Case {
        CommandResult result;
        const char *line;
    };
    // The status alone decides the wording, so output beside status 0 is not logged. Whitespace is
    // trimmed at the ends only: the \r\n inside the last output stays and is written as
    // U+000DU+000A.
    const Case cases[] = {
        {{0, u"ignored\n"_qs}, "wake: job started"},
        {{1, {}}, "wake: job not started ()"},
        {{113, u"Could not find service \"job\" in domain for user gui: 501\n"_qs},
         "wake: job not started (Could not find service \"job\" in domain for user gui: 501)"},
        {{-1, u" \t No such file or directory\r\n"_qs}, "wake: job not started (No such file or directory)"},
        {{15, u"partial\r\nTimed out after 20 s."_qs}, "wake: job not started (partialU+000DU+000ATimed out after 20 s.)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh log for each case, so the whole file can be compared with one line. The clock
        // does not move, so the time is the same throughout.
        QFile::remove(agentLog());
        answer = c.result;
        agent().startJob(u"job"_qs, AgentEvent::Wake);
        QFile log(agentLog());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(log.readAll(), "2024-03-01T12:00:00Z " + QByteArray(c.line) + '\n');
    }
}

// A label in "events.json" may hold a line feed and launchctl may answer in two lines: each entry
// is still one line, so none can be forged or split.
TEST_F(AgentTest, everyLogEntryIsOneLine)
{
    writeRules({rule("job\\nwake: forged started", "wake"), rule("tagged\\u2028\\udb40\\udc41", "wake")});
    answer = {113, u"Could not find service \"job\"\nin domain for user gui: 501\n"_qs};
    agent().start();
    power.send(PowerMessage::systemHasPoweredOn);
    clock.advance(8s);
    EXPECT_EQ(messages(), (QStringList{
                              u"started (2 rules)"_qs,
                              u"wake: jobU+000Awake: forged started not started (Could not find service \"job\"U+000Ain "
                              u"domain for user gui: 501)"_qs,
                              u"wake: taggedU+2028U+E0041 not started (Could not find service \"job\"U+000Ain domain for "
                              u"user gui: 501)"_qs,
                          }));
}

// A stray byte in launchctl's answer costs that byte, not the reason (it once left "not started ()").
TEST_F(AgentTest, aFailedStartKeepsItsReasonPastAByteThatIsNotUtf8)
{
    const QString launchctl = home.filePath(u"launchctl"_qs);
    // The octal escape \\377 makes printf write the byte 0xFF, which cannot occur in UTF-8; it is
    // expected in the log as U+FFFD with the text on both sides intact.
    TestFiles::write(launchctl, "#!/bin/sh\nprintf 'Could not find service \"job\" \\377 in gui: 501\\n'; exit 113\n");
    ASSERT_TRUE(QFile::setPermissions(launchctl, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // With no command function given, the agent uses Shell::run, so the script really runs and its
    // bytes go through the real decoding.
    Agent real(paths, AgentServices{clock, power, network, idle, {}, launchctl, 501});
    real.startJob(u"job"_qs, AgentEvent::Wake);
    EXPECT_EQ(messages(), QStringList{u"wake: job not started (Could not find service \"job\" \uFFFD in gui: 501)"_qs});
}

// An entry is at most logEntryLimit bytes, cut with a note and never within a character, so one
// answer of launchctl's cannot fill the log on its own.
TEST_F(AgentTest, everyLogEntryIsBounded)
{
    const QByteArray time = "2024-03-01T12:00:00Z ";
    const QByteArray note = u"… (entry cut to 4000 bytes)\n"_qs.toUtf8();
    ASSERT_EQ(Agent::logEntryLimit, 4000); // the note names it
    // How many bytes of message a whole entry holds, and a cut one before its note.
    const qsizetype whole = Agent::logEntryLimit - time.size() - 1;
    // The time takes 21 bytes and the note 30 with its line feed, so `whole` is 3978 and `room` is
    // 3949.
    const qsizetype room = Agent::logEntryLimit - time.size() - note.size();
    const QString x = u"x"_qs;
    struct Case {
        const char *name;
        QString message;
        QByteArray logged; // what follows the time
    };
    // In the third case one byte is left before the cut and é needs two, so it is dropped whole;
    // in the fourth, two are left and the emoji needs four. Those entries end up one and two bytes
    // under the limit. A code such as U+000A is plain ASCII and may be cut in the middle, leaving
    // "U+0".
    const Case cases[] = {
        {"exactly the bound", x.repeated(whole), x.repeated(whole).toUtf8() + '\n'},
        {"one byte past it", x.repeated(whole + 1), x.repeated(room).toUtf8() + note},
        {"a character across the cut", x.repeated(room - 1) + u"\u00e9"_qs + x.repeated(whole),
         x.repeated(room - 1).toUtf8() + note},
        {"a surrogate pair across the cut", x.repeated(room - 2) + u"\U0001F600"_qs + x.repeated(whole),
         x.repeated(room - 2).toUtf8() + note},
        // Codes of control characters count as the bytes they are written with.
        {"codes across the cut", x.repeated(room - 3) + u"\n"_qs.repeated(whole),
         x.repeated(room - 3).toUtf8() + "U+0" + note},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(agentLog());
        agent().log(c.message);
        QFile log(agentLog());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(log.readAll(), time + c.logged);
    }

    // 3 MB of launchctl's output on one line.
    QFile::remove(agentLog());
    answer = {1, u"Could not kickstart: "_qs + x.repeated(3000000)};
    agent().startJob(u"job"_qs, AgentEvent::Wake);
    QFile log(agentLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // Each x is one byte, so the cut falls exactly on the limit and the entry, note and line feed
    // included, fills it.
    EXPECT_EQ(logged.size(), Agent::logEntryLimit);
    EXPECT_TRUE(logged.startsWith(time + "wake: job not started (Could not kickstart: xxx"));
    EXPECT_TRUE(logged.endsWith("x" + note));
}

// The agent holds its lock, or logs and gives why it must not start: a lock it cannot take at all
// cannot tell that no other agent runs.
TEST_F(AgentTest, theAgentStartsOnlyWithItsLock)
{
    EXPECT_EQ(agent().claim(), std::nullopt);
    EXPECT_TRUE(QFileInfo(agent().lockPath()).isFile());
    EXPECT_EQ(messages(), QStringList());

    // Something other than a file where the lock belongs is replaced by one.
    VirtualClock ownClock(startTime);
    // A support folder of its own, because the fixture's agent still holds the lock in the first
    // one.
    const ZentrovaPaths replaced(paths.launchAgents, paths.support + u"/replaced"_qs, paths.wrapperName);
    // A folder with something in it, which a plain file removal could not clear away.
    ASSERT_TRUE(QDir().mkpath(replaced.support + u"/agent.lock/inside"_qs));
    Agent replacing(replaced, AgentServices{ownClock, power, network, idle, {}, {}, {}});
    EXPECT_EQ(replacing.claim(), std::nullopt);
    EXPECT_TRUE(QFileInfo(replacing.lockPath()).isFile());

    // A lock that cannot be made at all (a file stands where the support folder belongs).
    const ZentrovaPaths blocked(paths.launchAgents, paths.support + u"/blocked"_qs, paths.wrapperName);
    // With a plain file at the folder's path, mkpath() cannot create the folder and opening
    // anything below it fails with "Not a directory". The log cannot be opened there either, so
    // only the returned message is checked.
    QFile file(blocked.support);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Agent refused(blocked, AgentServices{ownClock, power, network, idle, {}, {}, {}});
    EXPECT_EQ(refused.claim(), u"not started: “agent.lock” couldn't be opened: Not a directory."_qs);
}

TEST_F(AgentTest, aLogPastItsLimitIsEmptiedFirst)
{
    struct Case {
        qint64 size;
        bool emptied;
    };
    // The limit itself is still allowed: a log of 256,000 bytes is appended to, one of 256,001 is
    // emptied and then holds just the new line.
    for (const Case c : {Case{Agent::logLimit, false}, Case{Agent::logLimit + 1, true}}) {
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(QDir().mkpath(paths.support));
        QFile log(agentLog());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        log.write(QByteArray(c.size, 'x'));
        log.close();
        agent().log(u"next"_qs);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray line = "2024-03-01T12:00:00Z next\n";
        EXPECT_EQ(log.readAll(), c.emptied ? line : QByteArray(c.size, 'x') + line);
        log.close();
    }
}

TEST_F(AgentTest, aLinkAtTheLogIsNotFollowed)
{
    ASSERT_TRUE(QDir().mkpath(paths.support));
    // Long enough that a log there would be emptied before the next line.
    const QByteArray someoneElses(Agent::logLimit + 1, 'x');
    const QString target = home.filePath(u"someone else's"_qs);
    QFile other(target);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    ASSERT_EQ(other.write(someoneElses), someoneElses.size());
    other.close();
    ASSERT_TRUE(QFile::link(target, agentLog()));

    agent().log(u"next"_qs);

    // The link is still in place, neither followed nor replaced by a file; the line is simply
    // lost.
    EXPECT_TRUE(QFileInfo(agentLog()).isSymLink());
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), someoneElses);
}

TEST_F(AgentTest, aPipeAtTheLogNeitherStopsTheAgentNorGetsItsLines)
{
    ASSERT_TRUE(QDir().mkpath(paths.support));
    const QByteArray pipe = QFile::encodeName(agentLog());
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);

    // Nobody reads the pipe: the start goes on to watch the network.
    agent().start();
    // start() logs before it starts the monitor, so this is reached only because opening a pipe
    // without a reader fails at once under O_NONBLOCK instead of waiting for one.
    EXPECT_TRUE(network.started);

    // With a reader, the pipe is still not written to.
    const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // With a reader present the log's open succeeds, so now it is the check for a regular file
    // that keeps the line out of the pipe.
    ASSERT_GE(reader, 0);
    agent().log(u"next"_qs);
    char byte = 0;
    const ssize_t read = ::read(reader, &byte, 1);  // nothing, and nobody writing: at once
    ::close(reader);
    // A read of 0 means that no writer is left and nothing was written; a logged line would have
    // given 1.
    EXPECT_LE(read, 0);
}

} // namespace
