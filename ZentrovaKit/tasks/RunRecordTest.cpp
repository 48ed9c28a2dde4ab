/*
 * Pins how the text of a run record becomes a RunRecord, and which words, flags and durations the
 * record then gives. The parsing tests feed literal records to RunRecord::parse, mostly through a
 * local helper that supplies the id, and compare the fields that come out. The tests of tryText
 * and outputTail fill a record by hand, so they don't depend on parsing. No state is shared
 * between tests, so their order doesn't matter.
 */
#include "tasks/RunRecord.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Expected times are given in milliseconds while records hold seconds, so start=1700000000 is
// compared with at(1700000000000).
QDateTime at(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc());
}

// The default id is the one the first test expects back in the record.
std::optional<RunRecord> parse(const char *text, const char *id = "1700000000-42.run")
{
    return RunRecord::parse(QString::fromUtf8(text), QString::fromUtf8(id));
}

TEST(RunRecord, readsEveryFieldOfARunThatRan)
{
    // The name holds an equals sign itself, so a header line has to be split at its first one. The
    // blank line inside the output stays, while the line feed after "two" goes.
    const auto record = parse("pellimore-run 2\n"
                              "label=local.pellimore.backup\n"
                              "name=Back up = copy\n"
                              "start=1700000000\n"
                              "pid=42\n"
                              "attempt=2\n"
                              "attempts=3\n"
                              "end=1700000065\n"
                              "exit=3\n"
                              "--- output ---\n"
                              "one\n"
                              "\n"
                              "two\n");
    ASSERT_TRUE(record);
    RunRecord expected;
    expected.id = QStringLiteral("1700000000-42.run");
    expected.label = QStringLiteral("local.pellimore.backup");
    expected.name = QStringLiteral("Back up = copy");
    expected.start = at(1700000000000);
    expected.end = at(1700000065000);
    expected.exitCode = 3;
    expected.pid = 42;
    expected.output = QStringLiteral("one\n\ntwo");
    expected.attempt = 2;
    expected.attempts = 3;
    // This compares every member through the defaulted operator, so it also demands that skipped
    // is absent. A new member that parse fills for this text fails here until expected sets it
    // too.
    EXPECT_EQ(*record, expected);
    EXPECT_EQ(record->summary(), QStringLiteral("Failed (exit 3)"));
    EXPECT_EQ(record->tryText(), QStringLiteral("Try 2 of 3"));
    // 1700000065 - 1700000000 = 65 seconds.
    EXPECT_EQ(record->duration(), 65.0);
    EXPECT_TRUE(record->failed());
    EXPECT_FALSE(record->wasSkipped());
    EXPECT_FALSE(record->isUnfinished());
    // The blank line between the two doesn't use up one of the two lines asked for.
    EXPECT_EQ(record->outputTail(2), QStringLiteral("one\ntwo"));
}

TEST(RunRecord, firstLineAndStartDecideWhetherItIsARecord)
{
    struct Case {
        const char *text;
        bool isRecord;
    };
    // Either wrapper name will do if a space follows it, and what comes after that space isn't
    // judged. The start may have a sign, a fraction, an exponent or a bare point at either end.
    // Surrounding spaces, a thousands comma, a hexadecimal form, "nan" and 1e400, which is beyond
    // the range of a double, are refused. A start below the output line is output, so that record
    // has none.
    const Case cases[] = {
        {"pellimore-run 2\nstart=1700000000\n", true},
        {"zentrova-run 2\nstart=1700000000\n", true},
        {"pellimore-run 7 and more\nstart=1700000000\n", true},
        {"pellimore-run \nstart=1700000000", true},
        {"pellimore-run\nstart=1700000000\n", false},
        {"pellimore-run2\nstart=1700000000\n", false},
        {"other-run 2\nstart=1700000000\n", false},
        {" pellimore-run 2\nstart=1700000000\n", false},
        {"", false},
        {"pellimore-run 2\n", false},
        {"pellimore-run 2\nstart=\n", false},
        {"pellimore-run 2\nstart= 1700000000\n", false},
        {"pellimore-run 2\nstart=1700000000 \n", false},
        {"pellimore-run 2\nstart=1,700\n", false},
        {"pellimore-run 2\nstart=0x10\n", false},
        {"pellimore-run 2\nstart=nan\n", false},
        {"pellimore-run 2\nstart=1e400\n", false},
        {"pellimore-run 2\nstart=\xd9\xa1\n", false},
        {"pellimore-run 2\n--- output ---\nstart=1700000000\n", false},
        {"pellimore-run 2\nstart=1700000000.5\n", true},
        {"pellimore-run 2\nstart=+17e8\n", true},
        {"pellimore-run 2\nstart=-.5\n", true},
        {"pellimore-run 2\nstart=5.\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(c.text).has_value(), c.isRecord);
    }
}

TEST(RunRecord, numbersThatAreNotNumbersLeaveTheirFieldAbsent)
{
    // Whole-number fields are stricter than times: pid=4.2 is dropped, while a start with a
    // fraction is kept. A plus sign is accepted, a leading space isn't. A bad value costs only its
    // own field, not the record.
    const auto record = parse("pellimore-run 2\n"
                              "start=1700000000.25\n"
                              "end=soon\n"
                              "pid=4.2\n"
                              "attempt=+2\n"
                              "attempts= 3\n"
                              "exit=-9223372036854775808\n");
    ASSERT_TRUE(record);
    // The fraction survives as milliseconds: .25 seconds is 250.
    EXPECT_EQ(record->start, at(1700000000250));
    EXPECT_FALSE(record->end);
    EXPECT_FALSE(record->pid);
    EXPECT_EQ(record->attempt, 2);
    EXPECT_FALSE(record->attempts);
    EXPECT_EQ(record->exitCode, std::numeric_limits<qint64>::min());

    // The exit value is one more than the largest qint64. It must come out absent, not wrapped or
    // clamped, and without an exit code failed() is false. The duration is 2.75 - 1 = 1.75.
    const auto tooLarge = parse("pellimore-run 2\nstart=1\nexit=9223372036854775808\nend=2.75\n");
    ASSERT_TRUE(tooLarge);
    EXPECT_FALSE(tooLarge->exitCode);
    EXPECT_FALSE(tooLarge->failed());
    EXPECT_EQ(tooLarge->duration(), 1.75);
}

TEST(RunRecord, headerLinesLaterValueWinsAndLinesWithoutEqualsAreIgnored)
{
    // Neither the line without an equals sign nor the blank line ends the header, because the
    // second label and the start after them still count.
    const auto record = parse("pellimore-run 2\n"
                              "label=first\n"
                              "a line without an equals sign\n"
                              "\n"
                              "label=second\n"
                              "start=1700000000\n"
                              "=no key\n");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->label, QStringLiteral("second"));
    // A null and an empty QString compare equal, so this holds for either.
    EXPECT_EQ(record->name, QString());
    EXPECT_EQ(record->output, QString());
}

TEST(RunRecord, outputSection)
{
    struct Case {
        const char *why;
        const char *text;
        const char *output;
    };
    // Only the first output line ends the header; a second one is ordinary output. Just one final
    // line feed is removed, so "x\n\n" becomes "x\n".
    const Case cases[] = {
        {"no output line", "pellimore-run 2\nstart=1\n", ""},
        {"ends with the output line", "pellimore-run 2\nstart=1\n--- output ---", ""},
        {"output line and its line feed", "pellimore-run 2\nstart=1\n--- output ---\n", ""},
        {"one final line feed removed", "pellimore-run 2\nstart=1\n--- output ---\nx\n\n", "x\n"},
        {"no final line feed", "pellimore-run 2\nstart=1\n--- output ---\nx", "x"},
        {"later output lines belong to the output", "pellimore-run 2\nstart=1\n--- output ---\n--- output ---\nexit=1\n",
         "--- output ---\nexit=1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const auto record = parse(c.text);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->output, QString::fromUtf8(c.output));
        // The last row has exit=1 below the output line, so an exit code here would mean that
        // output was read as header.
        EXPECT_FALSE(record->exitCode);
    }
}

TEST(RunRecord, summaryAndFlags)
{
    struct Case {
        const char *why;
        const char *header;
        const char *summary;
        bool failed;
        bool skipped;
        bool unfinished;
    };
    // Each header is added after a valid first line and start=1. A skip reason wins over the end,
    // but an empty reason counts as none. Exit 137 is 128 + 9, the shell's way of reporting death
    // by signal 9, and it still counts as failed.
    const Case cases[] = {
        {"skipped", "skipped=on battery\nend=1\n", "Skipped: on battery", false, true, false},
        {"empty skip reason falls through", "skipped=\nend=1\nexit=0\n", "Finished OK", false, false, false},
        {"still running", "", "Didn't finish", false, false, true},
        {"ended without an exit line", "end=5\n", "Hasn't run yet", false, false, false},
        {"exit 0", "end=5\nexit=0\n", "Finished OK", false, false, false},
        {"exit 1", "end=5\nexit=1\n", "Failed (exit 1)", true, false, false},
        {"exit that is not an integer", "end=5\nexit=one\n", "Hasn't run yet", false, false, false},
        {"killed", "end=5\nexit=137\n", "Stopped: killed (signal 9)", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const auto record = RunRecord::parse(QStringLiteral("pellimore-run 2\nstart=1\n") + QString::fromUtf8(c.header),
                                             QStringLiteral("1-1.run"));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->summary(), QString::fromUtf8(c.summary));
        EXPECT_EQ(record->failed(), c.failed);
        EXPECT_EQ(record->wasSkipped(), c.skipped);
        EXPECT_EQ(record->isUnfinished(), c.unfinished);
        // Every row has a start, so the duration depends on the end alone. The rows with end=1
        // last 0 seconds, which must be present and not absent.
        EXPECT_EQ(record->duration().has_value(), !c.unfinished);
    }
}

TEST(RunRecord, tryText)
{
    struct Case {
        std::optional<qint64> attempt;
        std::optional<qint64> attempts;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {2, 3, QStringLiteral("Try 2 of 3")},
        {1, 1, std::nullopt},
        {std::nullopt, 3, std::nullopt},
        {2, std::nullopt, std::nullopt},
        {4, 11, QStringLiteral("Try 4 of 11")},
    };
    for (const Case &c : cases) {
        // Everything else keeps its default, so the text can come only from the two counts.
        // Comparing optionals also tells an absent text from an empty one.
        RunRecord record;
        record.attempt = c.attempt;
        record.attempts = c.attempts;
        EXPECT_EQ(record.tryText(), c.text);
    }
}

TEST(RunRecord, outputTailTakesTheLastNonEmptyLines)
{
    RunRecord record;
    // Empty lines are dropped before counting: asking for two gives "two" and "three" despite the
    // blank lines between and after them.
    record.output = QStringLiteral("one\n\ntwo\n\n\nthree\n");
    EXPECT_EQ(record.outputTail(2), QStringLiteral("two\nthree"));
    EXPECT_EQ(record.outputTail(1), QStringLiteral("three"));
    // Asking for more lines than there are gives all of them, without padding.
    EXPECT_EQ(record.outputTail(5), QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(record.outputTail(0), QString());
    EXPECT_EQ(record.outputTail(-1), QString());
    record.output.clear();
    EXPECT_EQ(record.outputTail(2), QString());
}

} // namespace
