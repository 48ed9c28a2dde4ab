/*
 * Pins the shapes of a task action's argument vectors, how they read back, and the words shown for
 * each kind. One table checks that action and vector convert into each other both ways; a second
 * covers vectors that are read by the fallback rules. The other two tests tie kinds, names, titles
 * and paths together and compare the one-phrase summaries.
 */
#include "tasks/TaskAction.h"

#include <gtest/gtest.h>

// Passing a fixed home folder keeps the summaries independent of the account that runs the tests.
static const QString kHome = QStringLiteral("/Users/user");

TEST(TaskAction, argumentsReadBack)
{
    struct Case {
        TaskAction action;
        QStringList vector;
    };
    // Every row must hold in both directions. The empty script argument and the empty command
    // check that empty elements are neither dropped nor cause another reading: Command("") still
    // has three elements.
    const Case cases[] = {
        {TaskAction::openApp(QStringLiteral("/Applications/Safari.app")),
         {QStringLiteral("/usr/bin/open"), QStringLiteral("-a"), QStringLiteral("/Applications/Safari.app")}},
        {TaskAction::openFile(QStringLiteral("/tmp/a b")), {QStringLiteral("/usr/bin/open"), QStringLiteral("/tmp/a b")}},
        {TaskAction::script(QStringLiteral("/opt/tool")), {QStringLiteral("/opt/tool")}},
        {TaskAction::script(QStringLiteral("/opt/tool"), {QStringLiteral("-v"), QString(), QStringLiteral("x y")}),
         {QStringLiteral("/opt/tool"), QStringLiteral("-v"), QString(), QStringLiteral("x y")}},
        {TaskAction::command(QStringLiteral("ls -l; echo \"$HOME\"")),
         {QStringLiteral("/bin/zsh"), QStringLiteral("-lc"), QStringLiteral("ls -l; echo \"$HOME\"")}},
        {TaskAction::command(QString()), {QStringLiteral("/bin/zsh"), QStringLiteral("-lc"), QString()}},
        {TaskAction::shortcut(QStringLiteral("Backup")),
         {QStringLiteral("/usr/bin/shortcuts"), QStringLiteral("run"), QStringLiteral("Backup")}},
    };
    for (const Case &c : cases) {
        // The joined text only labels a failure. The trace copies it while the temporary behind
        // qPrintable still exists.
        SCOPED_TRACE(qPrintable(c.vector.join(u' ')));
        EXPECT_EQ(c.action.arguments(), c.vector);
        EXPECT_EQ(TaskAction::fromArguments(c.vector), c.action);
    }
}

TEST(TaskAction, fromArgumentsOfOtherShapes)
{
    const QString open = QStringLiteral("/usr/bin/open");
    struct Case {
        QStringList vector;
        TaskAction action;
    };
    // Several rows are near misses of a fixed shape: "-g" where "-a" belongs, "-c" where "-lc"
    // belongs, one element too many, or one too few. Each becomes a Script that keeps the elements
    // in order. Only the empty vector becomes a Command.
    const Case cases[] = {
        {{}, TaskAction::command(QString())},
        {{open, QStringLiteral("-g"), QStringLiteral("/x")}, TaskAction::script(open, {QStringLiteral("-g"), QStringLiteral("/x")})},
        {{QStringLiteral("/usr/bin/shortcuts"), QStringLiteral("run"), QStringLiteral("A"), QStringLiteral("B")},
         TaskAction::script(QStringLiteral("/usr/bin/shortcuts"), {QStringLiteral("run"), QStringLiteral("A"), QStringLiteral("B")})},
        {{QStringLiteral("/opt/tool")}, TaskAction::script(QStringLiteral("/opt/tool"))},
        {{open}, TaskAction::script(open)},
        {{QStringLiteral("/bin/zsh"), QStringLiteral("-c"), QStringLiteral("x")},
         TaskAction::script(QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), QStringLiteral("x")})},
        {{QStringLiteral("/bin/zsh"), QStringLiteral("-lc")}, TaskAction::script(QStringLiteral("/bin/zsh"), {QStringLiteral("-lc")})},
        // A script "/usr/bin/open" with one argument has the same vector as opening a file.
        {TaskAction::script(open, {QStringLiteral("/x")}).arguments(), TaskAction::openFile(QStringLiteral("/x"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.vector.join(u' ')));
        // Only reading is checked, because not every row converts back: the empty vector gives
        // Command(""), whose own vector has three elements.
        EXPECT_EQ(TaskAction::fromArguments(c.vector), c.action);
    }
}

TEST(TaskAction, kindsAndPath)
{
    struct Case {
        TaskAction action;
        TaskAction::Kind kind;
        const char *name;
        const char *title;
        std::optional<QString> path;
    };
    // The rows must stay in the order of Kind, because the kinds collected from them are compared
    // with allKinds() at the end.
    const Case cases[] = {
        {TaskAction::openApp(QStringLiteral("/A.app")), TaskAction::Kind::OpenApp, "openApp", "Open an app", QStringLiteral("/A.app")},
        {TaskAction::openFile(QStringLiteral("/f")), TaskAction::Kind::OpenFile, "openFile", "Open a file or folder", QStringLiteral("/f")},
        {TaskAction::script(QStringLiteral("/s")), TaskAction::Kind::Script, "script", "Run a script", QStringLiteral("/s")},
        {TaskAction::command(QStringLiteral("ls")), TaskAction::Kind::Command, "command", "Run a shell command", std::nullopt},
        {TaskAction::shortcut(QStringLiteral("S")), TaskAction::Kind::Shortcut, "shortcut", "Run a Shortcut", std::nullopt},
    };
    QList<TaskAction::Kind> order;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        order.append(c.kind);
        // The action comes from its factory and the kind from the variant's index, so this fails
        // if the order of the alternatives and that of the enum drift apart.
        EXPECT_EQ(c.action.kind(), c.kind);
        EXPECT_EQ(TaskAction::kindName(c.kind), QString::fromUtf8(c.name));
        EXPECT_EQ(TaskAction::kindFromName(QString::fromUtf8(c.name)), c.kind);
        EXPECT_EQ(TaskAction::title(c.kind), QString::fromUtf8(c.title));
        // Command and Shortcut must give an absent path, which is not the same as an empty one.
        EXPECT_EQ(c.action.path(), c.path);
    }
    // Comparing the lists catches a kind that is missing, repeated or moved in allKinds().
    EXPECT_EQ(TaskAction::allKinds(), order);
    // Stored names are case-sensitive; a capital first letter is enough to miss.
    EXPECT_EQ(TaskAction::kindFromName(u"OpenApp"), std::nullopt);
}

TEST(TaskAction, summary)
{
    struct Case {
        TaskAction action;
        const char *text;
    };
    // For an app only the last path component is shown. A trailing slash doesn't hide it, a path
    // without slashes is used whole, and "/" stays as it is. The ending is matched by case, so
    // ".APP" remains. Files and scripts keep their path, with the home folder shortened to "~",
    // and a script's arguments follow, separated by spaces.
    const Case cases[] = {
        {TaskAction::openApp(QStringLiteral("/Applications/Safari.app")), "Open Safari"},
        {TaskAction::openApp(QStringLiteral("/Applications/Tool.app/")), "Open Tool"},
        {TaskAction::openApp(QStringLiteral("/Applications/Viewer.APP")), "Open Viewer.APP"},
        {TaskAction::openApp(QStringLiteral("/x/My.apple.app")), "Open Myle"},
        {TaskAction::openApp(QStringLiteral("Calculator.app")), "Open Calculator"},
        {TaskAction::openApp(QStringLiteral("/")), "Open /"},
        {TaskAction::openApp(QString()), "Open "},
        {TaskAction::openFile(QStringLiteral("/Users/user/Documents/a.txt")), "Open ~/Documents/a.txt"},
        {TaskAction::script(QStringLiteral("/Users/user/bin/sync.sh"), {QStringLiteral("-v"), QStringLiteral("now")}),
         "Run ~/bin/sync.sh -v now"},
        {TaskAction::script(QStringLiteral("/Users/user/bin/sync.sh")), "Run ~/bin/sync.sh"},
        {TaskAction::command(QStringLiteral("ls -l")), "Run \u201Cls -l\u201D"},
        {TaskAction::shortcut(QStringLiteral("Backup")), "Run the Shortcut \u201CBackup\u201D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The expected texts hold curly quotes in narrow literals, so they match only if the
        // compiler encodes such literals as UTF-8, as GCC and Clang do by default.
        EXPECT_EQ(c.action.summary(kHome), QString::fromUtf8(c.text));
    }
}
