/*
 * Tests the rule document on real files in a temporary folder, then its editing in memory. The
 * file tests write text by hand or through save, load it again and compare whole documents,
 * covering damaged input, odd file types, the size limit, the JSON layout and saves that fail. The
 * last three tests need no file: they set the rules directly and check how setRule removes,
 * replaces and sorts, and how labels are matched.
 */
#include "tasks/EventRules.h"

#include "tasks/TaskError.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <limits>

// Gives empty bytes when the file cannot be opened, so a caller cannot tell that from an empty
// file.
static QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need it. A failure ends only this helper, and the calling
// test goes on.
static void writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(data), data.size());
}

// Shares its name with EventRules::rule without a clash, as the member is always called through an
// object here.
static EventRule rule(const char *label, AgentEvent event, std::optional<qint64> minutes = std::nullopt)
{
    return EventRule{QString::fromUtf8(label), event, minutes};
}

// Gives each test a folder of its own, deleted together with the fixture. path() only forms a
// name: no file exists there until a test makes one.
class EventRulesFile : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("events.json")); }
};

TEST_F(EventRulesFile, damagedFilesReadAsNoRules)
{
    struct Case {
        const char *what;
        QByteArray data;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", "hello"},
        {"truncated", R"({"rules": [{"event": "wake", "label": "a"}], "vers)"},
        {"top-level array", R"([{"version": 1, "rules": []}])"},
        {"top-level number", "1"},
        {"no version", R"({"rules": []})"},
        {"no rules", R"({"version": 1})"},
        {"version as text", R"({"version": "1", "rules": []})"},
        {"version a fraction", R"({"version": 1.5, "rules": []})"},
        {"version beyond 64 bits", R"({"version": 1e30, "rules": []})"},
        {"rules as object", R"({"version": 1, "rules": {}})"},
        {"rule as text", R"({"version": 1, "rules": ["a"]})"},
        {"rule as null", R"({"version": 1, "rules": [null]})"},
        {"rule without label", R"({"version": 1, "rules": [{"event": "wake"}]})"},
        {"rule without event", R"({"version": 1, "rules": [{"label": "a"}]})"},
        {"label as number", R"({"version": 1, "rules": [{"label": 5, "event": "wake"}]})"},
        {"unknown event", R"({"version": 1, "rules": [{"label": "a", "event": "sleep"}]})"},
        {"event in capitals", R"({"version": 1, "rules": [{"label": "a", "event": "Wake"}]})"},
        {"idle minutes as text", R"({"version": 1, "rules": [{"label": "a", "event": "idle", "idleMinutes": "5"}]})"},
        {"idle minutes a fraction", R"({"version": 1, "rules": [{"label": "a", "event": "idle", "idleMinutes": 2.5}]})"},
        {"idle minutes as boolean", R"({"version": 1, "rules": [{"label": "a", "event": "idle", "idleMinutes": true}]})"},
        {"one bad rule among good ones",
         R"({"version": 1, "rules": [{"label": "a", "event": "wake"}, {"label": "b", "event": "nap"}]})"},
        {"invalid UTF-8", "{\"version\": 1, \"rules\": [{\"label\": \"\xff\", \"event\": \"wake\"}]}"},
    };
    // All rows share one path; writeAll truncates, so nothing of the row before is left.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(path(), c.data);
        // Compares the whole document, so in the row with one bad rule the good rule "a" must be
        // dropped as well.
        EXPECT_EQ(EventRules::load(path()), EventRules());
    }
    EXPECT_EQ(EventRules::load(dir.filePath(QStringLiteral("missing.json"))), EventRules());
    EXPECT_EQ(EventRules::load(dir.path()), EventRules()); // a folder
    EXPECT_EQ(EventRules::load(QString()), EventRules());
    // The checks above compare against EventRules(), so its own defaults are pinned down here.
    EXPECT_EQ(EventRules().version, 1);
    EXPECT_TRUE(EventRules().rules.isEmpty());
}

TEST_F(EventRulesFile, onlyARegularFileWithinTheLimitIsRead)
{
    // The agent reads the file every 30 seconds: a pipe must not hang it, nor a device fill it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    // Nothing writes to the pipe, so a load that waited for a writer would hang the test at this
    // point.
    EXPECT_EQ(EventRules::load(path()), EventRules());
    ASSERT_TRUE(QFile::remove(path()));
    // The link leads to a device whose data never ends, so its target has to be refused, not read
    // until the end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path()));
    EXPECT_EQ(EventRules::load(path()), EventRules());
    // The link has to go before writeAll uses the path, which would otherwise write through it
    // into the device.
    ASSERT_TRUE(QFile::remove(path()));

    // Padding with blanks keeps the document valid: at the limit it is read, one byte over it is not.
    const QByteArray document = R"({"version": 1, "rules": [{"label": "a", "event": "wake"}]})";
    // leftJustified adds blanks on the right up to the given width, here 4 * 1024 * 1024 =
    // 4,194,304 bytes in all.
    writeAll(path(), document.leftJustified(EventRules::fileSizeLimit, ' '));
    EXPECT_EQ(EventRules::load(path()).rules, QList<EventRule>{rule("a", AgentEvent::Wake)});
    writeAll(path(), document.leftJustified(EventRules::fileSizeLimit + 1, ' '));
    EXPECT_EQ(EventRules::load(path()), EventRules());
}

TEST_F(EventRulesFile, acceptsWhatTheFormatAllows)
{
    writeAll(path(), R"({"version": 7, "rules": [
        {"label": "a", "event": "idle", "idleMinutes": null},
        {"label": "b", "event": "idle", "idleMinutes": 5.0},
        {"label": "", "event": "network", "idleMinutes": -9223372036854775808},
        {"label": "caf\u00e9", "event": "wake"}]})");
    const EventRules rules = EventRules::load(path());
    EXPECT_EQ(rules.version, 7);
    EXPECT_EQ(rules.rules, (QList<EventRule>{rule("a", AgentEvent::Idle), rule("b", AgentEvent::Idle, 5),
                                             rule("", AgentEvent::Network, std::numeric_limits<qint64>::min()),
                                             rule("café", AgentEvent::Wake)}));
}

TEST_F(EventRulesFile, readsAHandEditedFile)
{
    // TESTDATA must be a string literal, as it is joined to the file name at compile time.
    const EventRules rules = EventRules::load(QStringLiteral(TESTDATA "/events-hand-edited.json"));
    EXPECT_EQ(rules.version, 1);
    // Loading neither sorts nor merges: both rules for sync stay, in the order of the file.
    EXPECT_EQ(rules.rules, (QList<EventRule>{
                               rule("local.pellimore.sync", AgentEvent::Idle, 15),
                               rule("local.pellimore.backup", AgentEvent::Wake),
                               rule("local.pellimore.sync", AgentEvent::Idle),
                               rule("local.pellimore.vpn", AgentEvent::Network),
                               rule("local.pellimore.backup", AgentEvent::Network, 3),
                           }));
    // A label with two rules of the event is listed twice; `rule` gives the first.
    EXPECT_EQ(rules.labels(AgentEvent::Idle),
              (QStringList{QStringLiteral("local.pellimore.sync"), QStringLiteral("local.pellimore.sync")}));
    // The backup job is listed although its first rule is for wake, because labels looks at every
    // rule and not just at the first one per label.
    EXPECT_EQ(rules.labels(AgentEvent::Network),
              (QStringList{QStringLiteral("local.pellimore.vpn"), QStringLiteral("local.pellimore.backup")}));
    EXPECT_EQ(rules.labels(AgentEvent::Wake), QStringList{QStringLiteral("local.pellimore.backup")});
    EXPECT_EQ(rules.rule(QStringLiteral("local.pellimore.sync")), rule("local.pellimore.sync", AgentEvent::Idle, 15));
    EXPECT_EQ(rules.rule(QStringLiteral("local.pellimore.backup")), rule("local.pellimore.backup", AgentEvent::Wake));
    // A capital letter makes a different label.
    EXPECT_EQ(rules.rule(QStringLiteral("local.pellimore.Sync")), std::nullopt);
}

TEST_F(EventRulesFile, roundTripsPrettyPrintedWithSortedKeys)
{
    EventRules rules;
    rules.version = 3;
    // Assigned directly instead of through setRule, so the unsorted order b, a, c has to survive
    // the round trip.
    rules.rules = {rule("b", AgentEvent::Idle, 15), rule("a", AgentEvent::Wake), rule("c", AgentEvent::Idle),
                   rule("d\u00E9\U0001F600", AgentEvent::Idle, std::numeric_limits<qint64>::max())};
    rules.save(path());
    // The last threshold is 2^63 - 1, which a double cannot hold exactly, so a detour through
    // floating point would break this equality.
    EXPECT_EQ(EventRules::load(path()), rules);

    const QByteArray bytes = readAll(path());
    EXPECT_LT(bytes.indexOf("\"rules\""), bytes.indexOf("\"version\""));
    // indexOf finds the first occurrence, so these two lines look at the keys of rule "b", which
    // has a threshold.
    EXPECT_LT(bytes.indexOf("\"event\""), bytes.indexOf("\"idleMinutes\""));
    EXPECT_LT(bytes.indexOf("\"idleMinutes\""), bytes.indexOf("\"label\""));
    EXPECT_GT(bytes.count('\n'), 10); // one member per line

    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(root.keys(), (QStringList{QStringLiteral("rules"), QStringLiteral("version")}));
    const QJsonArray written = root.value(QStringLiteral("rules")).toArray();
    ASSERT_EQ(written.size(), 4);
    EXPECT_EQ(written[0].toObject().keys(),
              (QStringList{QStringLiteral("event"), QStringLiteral("idleMinutes"), QStringLiteral("label")}));
    // An absent threshold has no key at all, not a null.
    EXPECT_EQ(written[1].toObject().keys(), (QStringList{QStringLiteral("event"), QStringLiteral("label")}));
}

TEST_F(EventRulesFile, nullThresholdIsWrittenBackWithoutTheKey)
{
    writeAll(path(), R"({"version": 1, "rules": [{"label": "a", "event": "idle", "idleMinutes": null}]})");
    EventRules::load(path()).save(path());
    // This would also pass for an unreadable file, as readAll then gives no bytes; the load that
    // follows shows that the rule was written.
    EXPECT_FALSE(readAll(path()).contains("idleMinutes"));
    EXPECT_EQ(EventRules::load(path()).rules, QList<EventRule>{rule("a", AgentEvent::Idle)});
}

TEST_F(EventRulesFile, theNextSaveReplacesADamagedFile)
{
    writeAll(path(), R"({"version": 1, "rules": [{"label": "a", "ev)");
    // The damaged text loads as an empty document, so rule "a" is lost and only "b" gets saved.
    EventRules rules = EventRules::load(path());
    rules.setRule(rule("b", AgentEvent::Wake), QStringLiteral("b"));
    rules.save(path());
    EXPECT_EQ(EventRules::decode(readAll(path())), rules);
}

TEST_F(EventRulesFile, saveCreatesMissingFolders)
{
    // Three nested folders are missing here, and a single save has to create them all.
    const QString deep = dir.filePath(QStringLiteral("Library/Application Support/Pellimore/events.json"));
    EventRules rules;
    rules.setRule(rule("a", AgentEvent::Network), QStringLiteral("a"));
    rules.save(deep);
    EXPECT_EQ(EventRules::load(deep), rules);
}

TEST_F(EventRulesFile, failedSaveThrowsAndKeepsTheOldFile)
{
    // A plain file where the folder should be: the folder cannot be made, even by root.
    writeAll(dir.filePath(QStringLiteral("blocker")), "x");
    // Fails while creating the folder, before anything is encoded or written.
    EXPECT_THROW(EventRules().save(dir.filePath(QStringLiteral("blocker/events.json"))), TaskError);

    // Saving onto a folder fails too and leaves it alone.
    const QString folder = dir.filePath(QStringLiteral("folder.json"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The parent folder exists this time, so the error has to come from the write step.
    EXPECT_THROW(EventRules().save(folder), TaskError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(EventRulesFile, interruptedWriteLeavesTheOldFileWhole)
{
    EventRules old;
    old.setRule(rule("old", AgentEvent::Wake), QStringLiteral("old"));
    old.save(path());
    // Kept as raw bytes, so that the later comparison notices a rewrite even if it holds the same
    // rules.
    const QByteArray before = readAll(path());

    EventRules bigger;
    for (int i = 0; i < 200; ++i) {
        const QString label = QStringLiteral("local.pellimore.task-%1").arg(i);
        bigger.setRule(EventRule{label, AgentEvent::Idle, i}, label);
    }
    // Guards the test itself: text that fitted into the 1,024 bytes allowed below would be saved
    // without an error.
    ASSERT_GT(bigger.encode().size(), 4096);

    // The disk refuses every byte past the first 1,024 of a file, so the write stops half-way,
    // as it would on a full disk.
    bool threw = false;
    {
        // The block destroys this object before the checks run; inside it, only a flag records the
        // exception.
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.isSet());
        try {
            bigger.save(path());
        } catch (const TaskError &) {
            threw = true;
        }
    }

    EXPECT_TRUE(threw);
    EXPECT_EQ(readAll(path()), before);
    EXPECT_EQ(EventRules::load(path()), old);
    // No half-written temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("events.json")});
}

TEST(EventRules, setRuleKeepsOneRulePerLabelSortedByLabel)
{
    EventRules rules;
    rules.rules = {rule("c", AgentEvent::Wake), rule("a", AgentEvent::Network)};
    // The list starts unsorted, as a loaded file may be. Adding "b" also moves "a" ahead of "c".
    rules.setRule(rule("b", AgentEvent::Idle, 5), QStringLiteral("b"));
    EXPECT_EQ(rules.rules, (QList<EventRule>{rule("a", AgentEvent::Network), rule("b", AgentEvent::Idle, 5),
                                             rule("c", AgentEvent::Wake)}));

    rules.setRule(std::nullopt, QStringLiteral("a"));
    EXPECT_EQ(rules.rules, (QList<EventRule>{rule("b", AgentEvent::Idle, 5), rule("c", AgentEvent::Wake)}));

    // A rule for "c" exists, so it is replaced: the event changes from wake to idle and the count
    // stays at two.
    rules.setRule(rule("c", AgentEvent::Idle), QStringLiteral("c"));
    EXPECT_EQ(rules.rules, (QList<EventRule>{rule("b", AgentEvent::Idle, 5), rule("c", AgentEvent::Idle)}));
}

TEST(EventRules, setRuleSortsByCodePointAndKeepsHandEditedDuplicates)
{
    EventRules rules;
    // In UTF-16, U+1F600 starts with the unit D83D, which is below FF21; comparing units would
    // therefore put it first.
    rules.rules = {rule("z", AgentEvent::Wake),    rule("x", AgentEvent::Wake),
                   rule("x", AgentEvent::Network), rule("\U0001F600", AgentEvent::Wake),
                   rule("\uFF21", AgentEvent::Wake), rule("B", AgentEvent::Wake)};
    // Deleting "z" is enough to trigger the sort. Only the label passed in is cleared of its
    // rules, so both rules for "x" remain.
    rules.setRule(std::nullopt, QStringLiteral("z"));
    // Upper case before lower case; U+FF21 before U+1F600, which UTF-16 order would reverse;
    // the two rules for "x" keep their order.
    EXPECT_EQ(rules.rules,
              (QList<EventRule>{rule("B", AgentEvent::Wake), rule("x", AgentEvent::Wake), rule("x", AgentEvent::Network),
                                rule("\uFF21", AgentEvent::Wake), rule("\U0001F600", AgentEvent::Wake)}));
}

TEST(EventRules, labelsCompareByCanonicalEquivalence)
{
    EventRules rules;
    // Stored as "e" plus the combining accent U+0301, while the calls below pass the single
    // character U+00E9.
    rules.rules = {rule("cafe\u0301", AgentEvent::Wake)};
    // The rule comes back in its stored spelling, not in the spelling that was asked for.
    EXPECT_EQ(rules.rule(QStringLiteral("caf\u00E9")), rule("cafe\u0301", AgentEvent::Wake));
    rules.setRule(std::nullopt, QStringLiteral("caf\u00E9"));
    EXPECT_TRUE(rules.rules.isEmpty());
}
