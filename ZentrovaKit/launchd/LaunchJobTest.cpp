/*
 * Checks how launchd jobs are read, refused and judged, using fixture files, short XML snippets
 * and real files in a temporary folder. jobOf and errorOf unwrap a parse result from opposite
 * sides, so a test says which outcome it wants by the one it calls. fullJob is the expected record
 * for the XML, binary and load tests alike, so a change to the job-full.xml or job-full.bplist
 * fixture has to be matched there. The table tests put each row's name or text in a SCOPED_TRACE,
 * so a failure tells which row it came from.
 */
#include "launchd/LaunchJob.h"
#include "launchd/Plist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Reads a whole test file. A file that can't be opened is reported as a failure and then gives
// empty bytes, since a function that returns a value can't use ASSERT_TRUE.
QByteArray fixture(const char *name)
{
    // TESTDATA has to expand to a string literal, because it is joined to the "/" at compile time.
    QFile file(QStringLiteral(TESTDATA "/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Unwraps a result that should be a job. An error is recorded as a test failure with its sentence,
// and an empty job is returned so that the test can go on without std::get throwing.
LaunchJob jobOf(const std::variant<LaunchJob, LaunchJob::ParseError> &result)
{
    if (const auto *error = std::get_if<LaunchJob::ParseError>(&result)) {
        ADD_FAILURE() << "unexpected error: " << error->text().toStdString();
        return LaunchJob(QString(), std::nullopt, {});
    }
    return std::get<LaunchJob>(result);
}

// Unwraps a result that should be an error. A job gives nothing, so callers assert that there is a
// value before they look into it.
std::optional<LaunchJob::ParseError> errorOf(const std::variant<LaunchJob, LaunchJob::ParseError> &result)
{
    if (const auto *error = std::get_if<LaunchJob::ParseError>(&result))
        return *error;
    return std::nullopt;
}

// A job of one label plus the given XML keys and values.
QByteArray withKeys(const QByteArray &entries)
{
    // The entries are pasted in as they are, so they must be well-formed pairs of key and value.
    // The label is supplied here, so that a snippet can't fail for the lack of one.
    return "<plist version=\"1.0\"><dict><key>Label</key><string>local.test</string>" + entries + "</dict></plist>";
}

// The record that the XML and binary fixtures must give. Fields not set here are expected at their
// defaults, and since the whole record is compared, a field that is wrongly filled in fails the
// test too.
LaunchJob fullJob()
{
    LaunchJob job(u"local.example.backup"_qs, u"/usr/local/bin/backup"_qs,
                  {u"/usr/local/bin/backup"_qs, u"--quiet"_qs, u"--all & more"_qs});
    job.bundleProgram = u"Contents/MacOS/backup"_qs;
    job.runAtLoad = true;
    // Given in the reverse of their final order; conditional() sorts them to Crashed,
    // SuccessfulExit.
    job.keepAlive = KeepAlive::conditional({u"SuccessfulExit"_qs, u"Crashed"_qs});
    job.startInterval = 3600;
    // The second entry has nothing set but still counts as an entry, so the list must have two
    // items.
    job.calendar = {CalendarEntry{.minute = 30, .hour = 7, .weekday = 1}, CalendarEntry{}};
    job.watchPaths = {u"/Users/me/Inbox"_qs};
    job.queueDirectories = {u"/tmp/queue"_qs};
    job.disabled = true;
    job.workingDirectory = u"/tmp"_qs;
    job.standardOutPath = u"/tmp/out.log"_qs;
    job.standardErrorPath = u"/tmp/err.log"_qs;
    job.hasMachServices = true;
    job.environment = {{u"PATH"_qs, u"/usr/bin:/bin"_qs}, {u"LANG"_qs, u"en_US.UTF-8"_qs}};
    // StartOnMount is listed although the field stays false, and LastSeen, Nice and Token have no
    // field at all: the list shows which keys the file has, whatever became of their values. It is
    // written in code point order because the comparison is by position.
    job.keys = {u"BundleProgram"_qs, u"Disabled"_qs, u"EnvironmentVariables"_qs, u"KeepAlive"_qs, u"Label"_qs,
                u"LastSeen"_qs, u"MachServices"_qs, u"Nice"_qs, u"Program"_qs, u"ProgramArguments"_qs,
                u"QueueDirectories"_qs, u"RunAtLoad"_qs, u"StandardErrorPath"_qs, u"StandardOutPath"_qs,
                u"StartCalendarInterval"_qs, u"StartInterval"_qs, u"StartOnMount"_qs, u"Token"_qs,
                u"WatchPaths"_qs, u"WorkingDirectory"_qs};
    return job;
}

} // namespace

TEST(LaunchJob, readsEveryModelledKeyFromXmlAndBinary)
{
    // Both formats are held to one expected record, so any difference between the two readers
    // shows up as a failure of one of them.
    for (const char *name : {"job-full.xml", "job-full.bplist"}) {
        SCOPED_TRACE(name);
        const LaunchJob job = jobOf(LaunchJob::parse(fixture(name)));
        EXPECT_EQ(job, fullJob());
        // Spelled out too, so a failure names the field.
        EXPECT_EQ(job.keepAlive.keys, (QStringList{u"Crashed"_qs, u"SuccessfulExit"_qs}));
        EXPECT_EQ(job.calendar, fullJob().calendar);
        EXPECT_EQ(job.keys, fullJob().keys);
    }
}

TEST(LaunchJob, readsTheOldTextFormatWhereEveryScalarIsText)
{
    const LaunchJob job = jobOf(LaunchJob::parse(fixture("job-full.openstep")));
    // The argument "42" is kept because it is text in this format; textsIn would drop it if it
    // were a number.
    LaunchJob expected(u"local.example.backup"_qs, u"/usr/local/bin/backup"_qs,
                       {u"/usr/local/bin/backup"_qs, u"--quiet"_qs, u"42"_qs, u"--all & more"_qs});
    // "YES" and "3600" are text here, so they give the defaults; the entry's numbers are text too.
    expected.keepAlive = KeepAlive::conditional({u"Crashed"_qs, u"SuccessfulExit"_qs});
    // The dictionary still makes an entry, but one with nothing set, as its values are not
    // numbers.
    expected.calendar = {CalendarEntry{}};
    expected.watchPaths = {u"/Users/me/Inbox"_qs};
    // The greeting has to arrive with real quote marks, a line break and the letter U+00E9.
    expected.environment = {{u"PATH"_qs, u"/usr/bin:/bin"_qs}, {u"GREETING"_qs, QStringLiteral("say \"hi\"\n\u00e9")}};
    // Needs no value of a particular type, so it is set here even though the flags and numbers are
    // lost.
    expected.hasSockets = true;
    // RunAtLoad and StartInterval are listed although their fields stay at the defaults.
    expected.keys = {u"EnvironmentVariables"_qs, u"KeepAlive"_qs, u"Label"_qs, u"Program"_qs, u"ProgramArguments"_qs,
                     u"RunAtLoad"_qs, u"Sockets"_qs, u"StartCalendarInterval"_qs, u"StartInterval"_qs, u"Token"_qs,
                     u"WatchPaths"_qs};
    EXPECT_EQ(job, expected);
}

TEST(LaunchJob, failuresComeInTheirFixedOrderWithTheirSentences)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        LaunchJob::ParseError::Kind kind;
        const char *text;
    };
    // The rows reach each of the three error kinds. The quoted "just text" is a whole property
    // list in the old text format, so it passes the reader and fails only as a root that is not a
    // dictionary. In the mismatch row the XML is 37 characters long, and column 38 is the place
    // just after its last tag. The last row begins like a binary property list but has only two
    // bytes after that start, so it is refused as too short.
    const Case cases[] = {
        {"root is an array", "<plist><array/></plist>", LaunchJob::ParseError::Kind::NotADictionary,
         "It's a property list, but not a dictionary of launchd keys."},
        {"root is text", "\"just text\"", LaunchJob::ParseError::Kind::NotADictionary,
         "It's a property list, but not a dictionary of launchd keys."},
        {"no label", "<plist><dict><key>Program</key><string>/bin/ls</string></dict></plist>",
         LaunchJob::ParseError::Kind::NoLabel, "It has no Label, so launchd can't load it."},
        {"empty label", "<plist><dict><key>Label</key><string></string></dict></plist>",
         LaunchJob::ParseError::Kind::NoLabel, "It has no Label, so launchd can't load it."},
        {"numeric label", "<plist><dict><key>Label</key><integer>5</integer></dict></plist>",
         LaunchJob::ParseError::Kind::NoLabel, "It has no Label, so launchd can't load it."},
        {"not a plist", "<plist><dict><key>Label</key></plist>", LaunchJob::ParseError::Kind::NotAPlist,
         "It isn't a readable property list: line 1, column 38: Opening and ending tag mismatch."},
        {"binary noise", "bplist00\x01\x02", LaunchJob::ParseError::Kind::NotAPlist,
         "It isn't a readable property list: The binary property list is damaged: it is too short."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = errorOf(LaunchJob::parse(c.bytes));
        // Ends the test if the bytes were read as a job, since the lines below look into the
        // error.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, c.kind);
        EXPECT_EQ(error->text(), QString::fromUtf8(c.text));
    }
    // The message takes part in the comparison, so two errors of one kind but with different
    // reasons are not equal.
    EXPECT_EQ(LaunchJob::ParseError::notAPlist(u"x"_qs), LaunchJob::ParseError::notAPlist(u"x"_qs));
    EXPECT_NE(LaunchJob::ParseError::notAPlist(u"x"_qs), LaunchJob::ParseError::notAPlist(u"y"_qs));
    EXPECT_NE(LaunchJob::ParseError::noLabel(), LaunchJob::ParseError::notADictionary());
}

TEST(LaunchJob, aLabelOfSpacesIsALabel)
{
    EXPECT_EQ(jobOf(LaunchJob::parse(withKeys(""))).label, u"local.test");
    // Only an empty label is an error. The three spaces must come back untrimmed, both through the
    // XML reader and through parse.
    const auto spaces = LaunchJob::parse("<plist><dict><key>Label</key><string>   </string></dict></plist>");
    EXPECT_EQ(jobOf(spaces).label, u"   ");
}

TEST(LaunchJob, valuesOfTheWrongTypeGiveDefaults)
{
    struct Case
    {
        const char *entries;
        // Looks at the field the row is about rather than at a whole record, so a row need not
        // spell out the other fields.
        std::function<bool(const LaunchJob &)> holds;
    };
    // Several rows mark where keys differ in what they accept. A lone text is a list for
    // WatchPaths but not for ProgramArguments. The integer 1 turns on RunAtLoad but not
    // AbandonProcessGroup, and 2 turns on neither flag it could be mistaken for: RunAtLoad stays
    // false. A boolean true is an interval of 1, while 1e300 is beyond 64 bits and gives none. The
    // empty Program row needs a value that is present and empty; an absent one would not equal
    // QString().
    const Case cases[] = {
        {"<key>ProgramArguments</key><string>/bin/ls</string>", [](const LaunchJob &j) { return j.arguments.isEmpty(); }},
        {"<key>ProgramArguments</key><array><string>a</string><integer>1</integer><string>b</string></array>",
         [](const LaunchJob &j) { return j.arguments == QStringList{u"a"_qs, u"b"_qs}; }},
        {"<key>WatchPaths</key><string>/a</string>", [](const LaunchJob &j) { return j.watchPaths == QStringList{u"/a"_qs}; }},
        {"<key>QueueDirectories</key><array><string>/q</string><true/></array>",
         [](const LaunchJob &j) { return j.queueDirectories == QStringList{u"/q"_qs}; }},
        {"<key>Program</key><string></string>", [](const LaunchJob &j) { return j.program == QString(); }},
        {"<key>Program</key><integer>3</integer>", [](const LaunchJob &j) { return !j.program; }},
        {"<key>KeepAlive</key><dict/>",
         [](const LaunchJob &j) { return j.keepAlive == KeepAlive::conditional({}) && j.startsByItself(); }},
        {"<key>KeepAlive</key><string>true</string>", [](const LaunchJob &j) { return j.keepAlive == KeepAlive::no(); }},
        {"<key>KeepAlive</key><true/>", [](const LaunchJob &j) { return j.keepAlive == KeepAlive::always(); }},
        {"<key>KeepAlive</key><false/>", [](const LaunchJob &j) { return j.keepAlive == KeepAlive::no(); }},
        {"<key>StartInterval</key><real>3600.9</real>", [](const LaunchJob &j) { return j.startInterval == 3600; }},
        {"<key>StartInterval</key><real>-2.7</real>", [](const LaunchJob &j) { return j.startInterval == -2; }},
        {"<key>StartInterval</key><real>1e300</real>", [](const LaunchJob &j) { return !j.startInterval; }},
        {"<key>StartInterval</key><real>nan</real>", [](const LaunchJob &j) { return !j.startInterval; }},
        {"<key>StartInterval</key><string>3600</string>", [](const LaunchJob &j) { return !j.startInterval; }},
        {"<key>StartInterval</key><true/>", [](const LaunchJob &j) { return j.startInterval == 1; }},
        {"<key>ExitTimeOut</key><integer>2</integer>", [](const LaunchJob &j) { return j.exitTimeOut == 2; }},
        {"<key>ExitTimeOut</key><real>1.5</real>", [](const LaunchJob &j) { return j.exitTimeOut == 1; }},
        {"<key>ExitTimeOut</key><string>2</string>", [](const LaunchJob &j) { return !j.exitTimeOut; }},
        {"<key>AbandonProcessGroup</key><true/>", [](const LaunchJob &j) { return j.abandonProcessGroup; }},
        {"<key>AbandonProcessGroup</key><false/>", [](const LaunchJob &j) { return !j.abandonProcessGroup; }},
        {"<key>AbandonProcessGroup</key><integer>1</integer>", [](const LaunchJob &j) { return !j.abandonProcessGroup; }},
        {"<key>AbandonProcessGroup</key><string>true</string>", [](const LaunchJob &j) { return !j.abandonProcessGroup; }},
        {"<key>RunAtLoad</key><integer>1</integer>", [](const LaunchJob &j) { return j.runAtLoad; }},
        {"<key>RunAtLoad</key><integer>2</integer>", [](const LaunchJob &j) { return !j.runAtLoad; }},
        {"<key>RunAtLoad</key><real>1.0</real>", [](const LaunchJob &j) { return j.runAtLoad; }},
        {"<key>RunAtLoad</key><string>true</string>", [](const LaunchJob &j) { return !j.runAtLoad; }},
        {"<key>StartCalendarInterval</key><dict/>", [](const LaunchJob &j) { return j.calendar == QList<CalendarEntry>{{}}; }},
        {"<key>StartCalendarInterval</key><array><dict><key>Hour</key><integer>3</integer></dict><string>x</string></array>",
         [](const LaunchJob &j) { return j.calendar == QList<CalendarEntry>{{.hour = 3}}; }},
        {"<key>StartCalendarInterval</key><string>daily</string>", [](const LaunchJob &j) { return j.calendar.isEmpty(); }},
        {"<key>EnvironmentVariables</key><dict><key>A</key><integer>1</integer><key>B</key><string>b</string></dict>",
         [](const LaunchJob &j) { return j.environment == QMap<QString, QString>{{u"B"_qs, u"b"_qs}}; }},
        {"<key>Sockets</key><false/>", [](const LaunchJob &j) { return j.hasSockets && j.startsByItself(); }},
        {"<key>LaunchEvents</key><string>x</string>", [](const LaunchJob &j) { return j.hasLaunchEvents; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries);
        // Many rows expect a default, which the empty job from jobOf would satisfy as well. If
        // parsing fails, it is the failure recorded inside jobOf that shows it.
        EXPECT_TRUE(c.holds(jobOf(LaunchJob::parse(withKeys(c.entries)))));
    }
}

TEST(LaunchJob, keysAreAllTopLevelKeysByCodePoint)
{
    // The file has Program before Label, so the expected order can only come from sorting.
    const LaunchJob job = jobOf(LaunchJob::parse(
        "<plist><dict><key>Program</key><string>/bin/ls</string><key>Label</key><string>x</string></dict></plist>"));
    EXPECT_EQ(job.keys, (QStringList{u"Label"_qs, u"Program"_qs}));
    // The first two keys are the UTF-8 bytes of U+1F600 and U+E000. By code point U+E000 comes
    // first. Comparing UTF-16 units would turn them round, because U+1F600 is stored as a pair
    // starting with 0xD83D, which is below 0xE000.
    const LaunchJob odd = jobOf(LaunchJob::parse(withKeys("<key>\xF0\x9F\x98\x80</key><true/><key>\xEE\x80\x80</key><true/>"
                                                          "<key>a</key><true/>")));
    EXPECT_EQ(odd.keys, (QStringList{u"Label"_qs, u"a"_qs, QString(QChar(0xE000)), QString::fromUcs4(U"\U0001F600")}));
}

TEST(LaunchJob, startsByItself)
{
    struct Case
    {
        const char *name;
        std::function<void(LaunchJob &)> change;
        bool starts;
    };
    // Each row changes a bare job that has neither a program nor arguments, so what it could run
    // plays no part in the answer. The interval of 0 and the calendar entry with nothing set show
    // that presence is enough. The two rows with `disabled` show that it neither starts a job nor
    // stops one from counting.
    const Case cases[] = {
        {"nothing", [](LaunchJob &) {}, false},
        {"disabled alone", [](LaunchJob &j) { j.disabled = true; }, false},
        {"run at load though disabled", [](LaunchJob &j) { j.runAtLoad = true; j.disabled = true; }, true},
        {"keep alive", [](LaunchJob &j) { j.keepAlive = KeepAlive::always(); }, true},
        {"interval", [](LaunchJob &j) { j.startInterval = 0; }, true},
        {"calendar", [](LaunchJob &j) { j.calendar = {CalendarEntry{}}; }, true},
        {"watch paths", [](LaunchJob &j) { j.watchPaths = {u"/a"_qs}; }, true},
        {"queue", [](LaunchJob &j) { j.queueDirectories = {u"/q"_qs}; }, true},
        {"mount", [](LaunchJob &j) { j.startOnMount = true; }, true},
        {"launch events", [](LaunchJob &j) { j.hasLaunchEvents = true; }, true},
        {"mach services", [](LaunchJob &j) { j.hasMachServices = true; }, true},
        {"sockets", [](LaunchJob &j) { j.hasSockets = true; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new job for each row, so that a trigger set by one row can't carry over to the next.
        LaunchJob job(u"x"_qs, std::nullopt, {});
        c.change(job);
        EXPECT_EQ(job.startsByItself(), c.starts);
    }
}

TEST(LaunchJob, executable)
{
    // Program wins even where the first argument names another file.
    EXPECT_EQ(LaunchJob(u"x"_qs, u"/bin/a"_qs, {u"/bin/b"_qs}).executable(), u"/bin/a"_qs);
    // Without a Program only the first argument is taken; "-c" is not part of the answer.
    EXPECT_EQ(LaunchJob(u"x"_qs, std::nullopt, {u"/bin/b"_qs, u"-c"_qs}).executable(), u"/bin/b"_qs);
    EXPECT_EQ(LaunchJob(u"x"_qs, std::nullopt, {}).executable(), std::nullopt);
}

TEST(LaunchJob, loadReadsAFileOrSaysWhyNot)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"job.plist"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The binary fixture is copied byte for byte, so load must give the same record as parsing
    // those bytes directly.
    file.write(fixture("job-full.bplist"));
    // Closing writes out what is still buffered; loading before that could see a file cut short.
    file.close();
    EXPECT_EQ(jobOf(LaunchJob::load(path)), fullJob());

    // A pipe would wait for a writer for ever, /dev/zero would never end, a huge file would fill
    // the memory: each is refused at once.
    const QString pipe = folder.filePath(u"pipe.plist"_qs);
    // Mode 0600 lets the owner read the pipe, so the refusal comes from the kind of file and not
    // from its permissions.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zero = folder.filePath(u"zero.plist"_qs);
    // The link is followed, so what gets refused is the device behind it, not the fact that it is
    // a link.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, zero));
    const QString huge = folder.filePath(u"huge.plist"_qs);
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    ASSERT_TRUE(QFile(huge).open(QIODevice::WriteOnly));
    // One byte over the limit, 4194305 against 4194304, is the smallest size that must be refused.
    // The file is grown by setting its length, with no need to write 4 MiB from here.
    ASSERT_TRUE(QFile::resize(huge, LaunchJob::fileSizeLimit + 1));
    // The messages for the missing file and the folder are the system's own wording, those for the
    // pipe and the device name the kind of file, and the last is the sentence that
    // LaunchJob::parse writes for a file that is too big.
    const struct {
        QString path;
        const char *message;
    } unreadable[] = {
        {folder.filePath(u"missing.plist"_qs), "No such file or directory"},
        {folder.path(), "Is a directory"},
        {pipe, "Not a regular file"},
        {zero, "Not a regular file"},
        {huge, "The file is larger than 4 MiB, far more than any launchd job needs."},
    };
    for (const auto &c : unreadable) {
        SCOPED_TRACE(c.path.toStdString());
        // If one of these paths were opened and read in the ordinary way, the test could hang here
        // rather than fail.
        const auto error = errorOf(LaunchJob::load(c.path));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, LaunchJob::ParseError::Kind::NotAPlist);
        // The opening words come from ParseError::text(), so the message stored in the error has
        // to be the bare reason.
        EXPECT_EQ(error->text(), u"It isn't a readable property list: "_qs + QString::fromUtf8(c.message));
    }
}
