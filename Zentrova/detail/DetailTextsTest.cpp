/*
 * Checks the texts of DetailTexts word for word, from values built by hand. The helpers at the top
 * make runs and findings in known states, and JobFixtures turns plist keys into job entries. Tests
 * with several inputs walk a table and name the current row through SCOPED_TRACE, so a failure
 * tells which row it came from. Dates use fixed moments, locales and zones, which keeps the
 * results independent of the machine's settings. The product name is written out in the expected
 * texts, so a change of Brand's name has to be made here too.
 */
#include "Zentrova/detail/DetailTexts.h"

#include "Zentrova/testing/JobFixtures.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using Severity = Finding::Severity;

namespace {

// Fixed to UTC, so the records don't depend on the local zone.
QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

// A run of ten seconds, from 1000 to 1010. The exit code decides how it counts: 0 is a success,
// while 1 and -9 count as failed in the history test.
RunRecord ended(qint64 exit)
{
    RunRecord run;
    run.start = at(1000);
    run.end = at(1010);
    run.exitCode = exit;
    return run;
}

// Starts from an ended run, so a skipped run has an end, but the exit code is taken away: only the
// skip reason tells its outcome.
RunRecord skipped()
{
    RunRecord run = ended(0);
    run.exitCode.reset();
    run.skipped = u"on battery"_s;
    return run;
}

// Only the start is set; the missing end is what makes the run unfinished.
RunRecord unfinished()
{
    RunRecord run;
    run.start = at(1000);
    return run;
}

// Only the severity varies, as the count in the checks title depends on nothing else in a finding.
Finding finding(Severity severity)
{
    return Finding{u"id"_s, severity, u"Title"_s, u"Detail."_s, std::nullopt};
}

} // namespace

TEST(DetailTexts, checksTitleCountsProblemsAndWarningsOfTheSelectedJobsDetail)
{
    Detail detail;
    detail.id = u"/a.plist"_s;
    detail.findings = {finding(Severity::Problem), finding(Severity::Warning), finding(Severity::Note),
                       finding(Severity::Note), finding(Severity::Note)};
    // Five findings, of which the three notes are left out, give 2.
    EXPECT_EQ(DetailTexts::checksTitle(detail, u"/a.plist"_s), u"Why Didn't It Run? (2)"_s);
    // The previous selection's detail, no selection, no detail: no count.
    EXPECT_EQ(DetailTexts::checksTitle(detail, u"/b.plist"_s), u"Why Didn't It Run?"_s);
    // Without a selection there is nothing to match the loaded detail against, so its two
    // countable findings stay out of the title.
    EXPECT_EQ(DetailTexts::checksTitle(detail, std::nullopt), u"Why Didn't It Run?"_s);
    EXPECT_EQ(DetailTexts::checksTitle(std::nullopt, u"/a.plist"_s), u"Why Didn't It Run?"_s);
    // Notes and "No problems found" never count.
    detail.findings = {finding(Severity::Note), finding(Severity::Ok)};
    // A count of 0 gives the bare title, not "(0)".
    EXPECT_EQ(DetailTexts::checksTitle(detail, u"/a.plist"_s), u"Why Didn't It Run?"_s);
}

TEST(DetailTexts, commandLineIsProgramAloneElseTheArgumentsJoined)
{
    // The first row sets both keys, to show that the arguments are dropped and not appended. The
    // second has a blank inside one argument, which comes out unquoted. The last has neither key
    // and still gives a job, with an empty line.
    const struct {
        const char *name;
        QString keys;
        QString line;
    } cases[] = {
        {"program wins", u"<key>Program</key><string>/bin/date</string><key>ProgramArguments</key>"
                         "<array><string>date</string><string>-u</string></array>"_s,
         u"/bin/date"_s},
        {"arguments joined", u"<key>ProgramArguments</key><array><string>/usr/bin/rsync</string>"
                             "<string>-a</string><string>/src dir</string></array>"_s,
         u"/usr/bin/rsync -a /src dir"_s},
        {"neither", u""_s, u""_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const JobEntry entry = JobFixtures::entry(u"local.job"_s, c.keys);
        // The job is dereferenced on the next line, so a fixture that failed to parse must end the
        // test here.
        ASSERT_TRUE(entry.job);
        EXPECT_EQ(DetailTexts::commandLine(*entry.job), c.line);
    }
}

TEST(DetailTexts, historySummaryCountsRunsFailuresAndSkips)
{
    QList<RunRecord> twelve;
    for (int i = 0; i < 7; ++i)
        twelve.append(ended(0));
    // With the seven good runs above this makes 7 + 2 + 3 = 12. A negative exit code counts as a
    // failure just like a positive one.
    twelve += {ended(1), ended(-9), skipped(), skipped(), skipped()};
    EXPECT_EQ(DetailTexts::historySummary(twelve), u"12 runs, newest first; 2 failed, 3 skipped by conditions"_s);
    EXPECT_EQ(DetailTexts::historySummary({ended(0)}), u"1 run, newest first; 0 failed"_s);
    // An unfinished run is part of the total but isn't a failure. With no skips, the last part of
    // the sentence is left out.
    EXPECT_EQ(DetailTexts::historySummary({unfinished(), ended(0)}), u"2 runs, newest first; 0 failed"_s);
}

TEST(DetailTexts, logPathsAreTheSetOnesOnceEach)
{
    // The row with the same file gives the error key first and expects one path, so the repeat is
    // dropped whatever the order of the keys.
    const struct {
        const char *name;
        QString keys;
        QStringList paths;
    } cases[] = {
        {"both", u"<key>StandardOutPath</key><string>/tmp/out.log</string>"
                 "<key>StandardErrorPath</key><string>/tmp/err.log</string>"_s,
         {u"/tmp/out.log"_s, u"/tmp/err.log"_s}},
        {"the same file", u"<key>StandardErrorPath</key><string>/tmp/all.log</string>"
                          "<key>StandardOutPath</key><string>/tmp/all.log</string>"_s,
         {u"/tmp/all.log"_s}},
        {"errors only", u"<key>StandardErrorPath</key><string>/tmp/err.log</string>"_s, {u"/tmp/err.log"_s}},
        {"neither", u""_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetailTexts::logPaths(JobFixtures::entry(u"local.job"_s, c.keys)), c.paths);
    }
    // An entry whose plist can't be read has no job to take paths from, which must give an empty
    // list.
    EXPECT_TRUE(DetailTexts::logPaths(JobFixtures::brokenEntry(u"local.broken"_s)).isEmpty());
}

TEST(DetailTexts, skippedLineLooksAtTheNewestTwentyRuns)
{
    QList<RunRecord> runs;
    // The skips sit on both sides of the limit: indexes 0, 7 and 19 are within the first twenty,
    // 20 and 24 just outside, so 3 are counted and not 5.
    for (int i = 0; i < 25; ++i)
        runs.append(i == 0 || i == 7 || i == 19 || i == 20 || i == 24 ? skipped() : ended(0));
    EXPECT_EQ(DetailTexts::skippedLine(runs), u"3 of the last 20 runs were skipped."_s);
    // With fewer than twenty runs, the sentence names the number there really are.
    EXPECT_EQ(DetailTexts::skippedLine({skipped()}), u"1 of the last 1 runs were skipped."_s);
    EXPECT_EQ(DetailTexts::skippedLine({ended(0), ended(1)}), std::nullopt);
    EXPECT_EQ(DetailTexts::skippedLine({}), std::nullopt);
}

TEST(DetailTexts, launchdLines)
{
    EXPECT_EQ(DetailTexts::startedLine(1), u"Started 1 time since it was loaded"_s);
    EXPECT_EQ(DetailTexts::startedLine(3), u"Started 3 times since it was loaded"_s);
    // Zero takes the plural, as the singular is used for exactly 1.
    EXPECT_EQ(DetailTexts::startedLine(0), u"Started 0 times since it was loaded"_s);
    EXPECT_EQ(DetailTexts::loadedLine(std::nullopt), u"Not loaded"_s);
    // The first value is the process id and the second the last exit status. An exit status
    // without a process means waiting, and a process without an exit status means running.
    EXPECT_EQ(DetailTexts::loadedLine(LoadedJob{std::nullopt, 0}), u"Loaded, waiting"_s);
    EXPECT_EQ(DetailTexts::loadedLine(LoadedJob{42, std::nullopt}), u"Loaded and running"_s);
}

TEST(DetailTexts, runOutcomes)
{
    // The finished and the skipped row pass true for running, to show that the flag matters only
    // to a run with no end. The card and the chip differ in one row: "Running now" against
    // "Running".
    const struct {
        const char *name;
        RunRecord run;
        bool running;
        const char *lastRun;
        const char *chip;
    } cases[] = {
        {"unfinished while running", unfinished(), true, "Running now", "Running"},
        {"unfinished, not running", unfinished(), false, "Didn't finish", "Didn't finish"},
        {"finished OK", ended(0), true, "Finished OK", "Finished OK"},
        {"failed", ended(3), false, "Failed (exit 3)", "Failed (exit 3)"},
        {"skipped", skipped(), true, "Skipped: on battery", "Skipped: on battery"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetailTexts::lastRunOutcome(c.run, c.running), QString::fromUtf8(c.lastRun));
        EXPECT_EQ(DetailTexts::runChipText(c.run, c.running), QString::fromUtf8(c.chip));
    }
}

TEST(DetailTexts, fixesSeveritiesAndNotes)
{
    EXPECT_EQ(DetailTexts::fixLabel(Finding::Fix::load()), u"Load It"_s);
    EXPECT_EQ(DetailTexts::fixLabel(Finding::Fix::turnOn()), u"Turn On"_s);
    EXPECT_EQ(DetailTexts::fixLabel(Finding::Fix::startAgent()), u"Agent Settings…"_s);
    // The path of the script is carried by the fix but doesn't appear in its label.
    EXPECT_EQ(DetailTexts::fixLabel(Finding::Fix::makeExecutable(u"/x.sh"_s)), u"Make Executable"_s);

    const Finding notLoaded{u"loaded"_s, Severity::Problem, u"It isn't loaded"_s, u"launchd doesn't have it."_s,
                            Finding::Fix::load()};
    // The title has no full stop of its own; the one before the detail is put in by the function.
    EXPECT_EQ(DetailTexts::findingAccessibleText(notLoaded), u"Problem: It isn't loaded. launchd doesn't have it."_s);
    EXPECT_EQ(DetailTexts::severityWord(Severity::Ok), u"OK"_s);

    EXPECT_EQ(DetailTexts::ownershipNote(Ownership::Apple), u"Part of macOS. Read-only."_s);
    EXPECT_EQ(DetailTexts::ownershipNote(Ownership::Zentrova),
              u"Made in Pellimore. It runs through Pellimore's small run wrapper, which records each run; it keeps "
              "working if you delete Pellimore."_s);
    EXPECT_EQ(DetailTexts::lookOnlyHelp(), u"Pellimore never changes another app's or Apple's job."_s);
    EXPECT_EQ(DetailTexts::readOnlyNote(), u"Pellimore shows this plist but doesn't edit it."_s);
}

TEST(DetailTexts, datesInTheUsersLocaleAndZone)
{
    // The seconds are set to 9 so that the tests can tell a time that shows them from one that
    // drops them.
    const QDateTime date(QDate(2024, 5, 6), QTime(13, 5, 9), QTimeZone::utc());
    const QLocale us(u"en_US"_s);
    const QTimeZone newYork("America/New_York");
    EXPECT_EQ(DetailTexts::completeDateTime(date, us, QTimeZone::utc()), u"Monday, May 6, 2024 at 1:05 PM"_s);
    // New York is four hours behind UTC in May, so 13:05 becomes 9:05 in the morning.
    EXPECT_EQ(DetailTexts::abbreviatedDateTime(date, us, newYork), u"May 6, 2024 at 9:05 AM"_s);
    EXPECT_EQ(DetailTexts::abbreviatedDateTime(date, us, newYork, /*seconds=*/true), u"May 6, 2024 at 9:05:09 AM"_s);
    // German puts the day first and uses the 24-hour clock; the weekday goes with its comma, and
    // the joining "at" stays English.
    EXPECT_EQ(DetailTexts::abbreviatedDateTime(date, QLocale(u"de_DE"_s), QTimeZone::utc(), true),
              u"6. Mai 2024 at 13:05:09"_s);
    // The C locale's short time carries seconds; the short styles drop them, the run's start keeps them once.
    EXPECT_EQ(DetailTexts::completeDateTime(date, QLocale::c(), QTimeZone::utc()), u"Monday, 6 May 2024 at 13:05"_s);
    EXPECT_EQ(DetailTexts::abbreviatedDateTime(date, QLocale::c(), QTimeZone::utc()), u"6 May 2024 at 13:05"_s);
    EXPECT_EQ(DetailTexts::abbreviatedDateTime(date, QLocale::c(), QTimeZone::utc(), true), u"6 May 2024 at 13:05:09"_s);
}
