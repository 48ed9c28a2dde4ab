#pragma once
/// What a task runs: a tagged value whose alternatives follow `TaskAction::Kind`, the argument
/// vector that runs it after the wrapper's "--", and the reverse reading of such a vector.
///
/// Example:
///     TaskAction::openApp(u"/Applications/Safari.app"_s).arguments();
///         // {"/usr/bin/open", "-a", "/Applications/Safari.app"}
///     TaskAction::fromArguments({"/bin/zsh", "-lc", "ls"});  // TaskAction::command("ls")

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <variant>

struct TaskAction {
    /// The five alternatives, in their fixed order.
    enum class Kind { OpenApp, OpenFile, Script, Command, Shortcut };

    struct OpenApp {
        QString path;
        bool operator==(const OpenApp &) const = default;
    };
    struct OpenFile {
        QString path;
        bool operator==(const OpenFile &) const = default;
    };
    struct Script {
        QString path;
        QStringList arguments;
        bool operator==(const Script &) const = default;
    };
    struct Command {
        QString text; ///< a shell command line, run in a login shell
        bool operator==(const Command &) const = default;
    };
    struct Shortcut {
        QString name;
        bool operator==(const Shortcut &) const = default;
    };

    /// The alternatives in the order of `Kind`.
    using Value = std::variant<OpenApp, OpenFile, Script, Command, Shortcut>;

    Value value = Command{};

    static TaskAction openApp(QString path);
    static TaskAction openFile(QString path);
    static TaskAction script(QString path, QStringList arguments = {});
    static TaskAction command(QString text);
    static TaskAction shortcut(QString name);

    Kind kind() const;

    /// The path of OpenApp, OpenFile and Script; nothing for Command and Shortcut.
    std::optional<QString> path() const;

    /// The vector that runs the action: "/usr/bin/open" "-a" path; "/usr/bin/open" path; path and
    /// its arguments; "/bin/zsh" "-lc" text; "/usr/bin/shortcuts" "run" name.
    QStringList arguments() const;

    /// The action that a vector runs; never fails. Nothing gives Command(""); the shapes of
    /// `arguments()` give their actions back; any other vector gives a Script of its first element
    /// with the rest as arguments. (A Script "/usr/bin/open" with one argument reads back as
    /// OpenFile: the vectors are the same.)
    static TaskAction fromArguments(const QStringList &vector);

    /// One phrase saying what the task does ("Open Safari", "Run “ls -l”"). Paths under `home` are
    /// shown with "~"; the overload without it uses the user's home folder.
    QString summary(const QString &home) const;
    QString summary() const;

    /// All kinds, in their fixed order.
    static QList<Kind> allKinds();
    /// The stored name of a kind: "openApp", "openFile", "script", "command", "shortcut".
    static QString kindName(Kind kind);
    /// The kind whose stored name equals the text exactly (case-sensitive), else nothing.
    static std::optional<Kind> kindFromName(QStringView name);
    /// The title the task editor shows for a kind ("Open an app", ..., "Run a Shortcut").
    static QString title(Kind kind);

    bool operator==(const TaskAction &) const = default;
};
