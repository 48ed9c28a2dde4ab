/*
 * Feeds each parser sample text that mixes good lines with near misses and compares the whole
 * result, so a line wrongly kept fails a test just as a line wrongly dropped does. The samples
 * place decoys before, after and inside blocks to pin down where reading starts and stops. Exit
 * codes and signals have their own table of cases because both kinds of line write the same field.
 */
#include "launchd/LaunchctlParse.h"

#include <gtest/gtest.h>

TEST(LaunchctlParse, list)
{
    const QString text = u"PID\tStatus\tLabel\n"
                         "-\t0\tcom.apple.a\n"
                         "412\t-9\tlocal.killed\n"
                         "77\t0\tlocal.with space\textra\n"
                         "\n"
                         "5\tlocal.two-fields\n"
                         "x\t+3\tlocal.odd\n"
                         "\t\tlocal.empty\n"
                         "1\t1\tcom.apple.a\n"_qs;
    // The second com.apple.a line replaces the first, giving {1, 1}. A process id of "x" or an
    // empty field costs just that value and the row stays, whereas the two-field line is dropped
    // whole.
    const QHash<QString, LoadedJob> expected{
        {u"com.apple.a"_qs, {1, 1}},
        {u"local.killed"_qs, {412, -9}},
        {u"local.with space"_qs, {77, 0}},
        {u"local.odd"_qs, {std::nullopt, 3}},
        {u"local.empty"_qs, {}},
    };
    EXPECT_EQ(LaunchctlParse::list(text), expected);
    // An error message has no tabs, so it is a single field and is skipped.
    EXPECT_TRUE(LaunchctlParse::list(u"Could not find domain"_qs).isEmpty());
}

TEST(LaunchctlParse, servicesReadsOnlyItsBlock)
{
    const QString text = u"system = {\n"
                         "\ttype = system\n"
                         "\t1 2 local.before\n"
                         "\tservices = {\n"
                         "\t\t0      -     com.apple.idle\n"
                         "\t\t  123\t\t0\tcom.apple.running extra\n"
                         "\t\t-1 78 com.apple.negative\n"
                         "\t\t1 local.two-words\n"
                         "\t}\n"
                         "\t4 5 local.after\n"
                         "}\n"_qs;
    // local.before and local.after have the right shape but lie outside the block. The entry with
    // process id -1 loses the id and keeps status 78, and "extra" is ignored as a fourth word.
    const QHash<QString, LoadedJob> expected{
        {u"com.apple.idle"_qs, {}},
        {u"com.apple.running"_qs, {123, 0}},
        {u"com.apple.negative"_qs, {std::nullopt, 78}},
    };
    EXPECT_EQ(LaunchctlParse::services(text), expected);
    EXPECT_TRUE(LaunchctlParse::services(u"1 2 local.a\n"_qs).isEmpty());
    // A block without its end runs to the end of the text.
    EXPECT_EQ(LaunchctlParse::services(u"services = {\n 9 0 local.a\n"_qs), (QHash<QString, LoadedJob>{{u"local.a"_qs, {9, 0}}}));
}

TEST(LaunchctlParse, disabled)
{
    const QString text = u"disabled services = {\n"
                         "\t\"local.a\" => true\n"
                         "\t\"local.b\" => enabled\n"
                         "\t\"local.c\" => disabled\n"
                         "\tlocal.unquoted => disabled\n"
                         "\t\"local.open => disabled\n"
                         "\t\"local.noarrow\" disabled\n"
                         "\t\"local.a\" => false\n"
                         "\t\"local.spaced\" =>\u00A0 disabled \n"
                         "}\n"_qs;
    // The later false for local.a replaces its true. Three lines give no entry: one lacks the
    // opening quote, one the closing quote and one the arrow. For local.spaced to be true, the
    // no-break space after its arrow has to be trimmed along with the ordinary blanks.
    const QHash<QString, bool> expected{
        {u"local.a"_qs, false},
        {u"local.b"_qs, false},
        {u"local.c"_qs, true},
        {u"local.spaced"_qs, true},
    };
    EXPECT_EQ(LaunchctlParse::disabled(text), expected);
}

TEST(LaunchctlParse, printInfoReadsTheServiceLevelOnly)
{
    // The nested state lines come after the real one, so a parser that ignored depth would end
    // with "deeper". The runs and pid lines follow the arguments block and are found only if its
    // closing brace restores the depth.
    const QString text = u"gui/501/local.a = {\n"
                         "\tactive count = 1\n"
                         "\tpath = /Users/me/Library/LaunchAgents/local.a.plist\n"
                         "\tstate = running\n"
                         "\tprogram = /bin/zsh\n"
                         "\targuments = {\n"
                         "\t\tstate = nested\n"
                         "\t\tpid = 1\n"
                         "\t}\n"
                         "\truns = 12\n"
                         "\tpid = 4242\n"
                         "\tlast exit code = 78: EX_CONFIG\n"
                         "\tendpoints = {\n"
                         "\t\t\"x\" = {\n"
                         "\t\t\tstate = deeper\n"
                         "\t\t}\n"
                         "\t}\n"
                         "}\n"_qs;
    PrintInfo expected;
    expected.state = u"running"_qs;
    expected.runs = 12;
    expected.pid = 4242;
    expected.lastExit = 78;
    expected.path = u"/Users/me/Library/LaunchAgents/local.a.plist"_qs;
    EXPECT_EQ(LaunchctlParse::printInfo(text), expected);
}

TEST(LaunchctlParse, printInfoExitLines)
{
    struct Case
    {
        // May hold several lines separated by newlines; their order matters, since a later line
        // can replace lastExit.
        const char *lines;
        std::optional<qint64> lastExit;
        bool neverExited;
    };
    // The "never exited" line sets its flag without clearing an earlier 5. A signal line without a
    // number leaves the earlier 3 alone. The last case checks that words in place of numbers leave
    // runs and pid absent.
    const Case cases[] = {
        {"last exit code = 1: Operation not permitted", 1, false},
        {"last exit code = (never exited)", std::nullopt, true},
        {"last exit code = 5\nlast exit code = (never exited)", 5, true},
        {"last exit code = ::", std::nullopt, false},
        {"last exit code = EX_CONFIG: 78", std::nullopt, false},
        {"last terminating signal = Killed: 9", -9, false},
        {"last exit code = 0\nlast terminating signal = Terminated: 15", -15, false},
        {"last terminating signal = Terminated: 15\nlast exit code = 0", 0, false},
        {"last exit code = 3\nlast terminating signal = Killed", 3, false},
        {"last terminating signal = x: -9223372036854775808", std::nullopt, false},
        {"runs = many\npid = -", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        // The wrapper puts the lines at depth 1; without an opening brace the parser would skip
        // them all.
        const PrintInfo info = LaunchctlParse::printInfo(u"system/local.a = {\n"_qs + QString::fromUtf8(c.lines) + u"\n}\n"_qs);
        EXPECT_EQ(info.lastExit, c.lastExit);
        EXPECT_EQ(info.neverExited, c.neverExited);
        EXPECT_EQ(info.runs, std::nullopt);
        EXPECT_EQ(info.pid, std::nullopt);
    }
    EXPECT_EQ(LaunchctlParse::printInfo(QString()), PrintInfo{});
    // No line here opens a block, so the depth stays 0 and nothing is read.
    EXPECT_EQ(LaunchctlParse::printInfo(u"Could not find service \"x\" in domain for port\n"_qs), PrintInfo{});
}
