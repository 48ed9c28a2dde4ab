#pragma once
/// One launchd job as read from its property list: the record every part of the system looks at
/// a job through. Reading is forgiving: apart from the three ParseError cases nothing fails, and a
/// key that is missing or holds a value of the wrong type leaves its field at the default.
///
/// Example:
///     const auto result = LaunchJob::load(path);
///     if (const auto *error = std::get_if<LaunchJob::ParseError>(&result)) show(error->text());
///     else if (std::get<LaunchJob>(result).startsByItself()) ...

#include "launchd/CalendarEntry.h"
#include "launchd/KeepAlive.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace Files {
struct BoundedRead;
}

struct LaunchJob
{
    /// Why bytes are not a loadable launchd job; text() is the user's sentence.
    struct ParseError
    {
        enum class Kind { NotAPlist, NotADictionary, NoLabel };

        Kind kind = Kind::NotAPlist;
        /// The reader's diagnostic; only for NotAPlist.
        QString message;

        static ParseError notAPlist(QString message) { return {Kind::NotAPlist, std::move(message)}; }
        static ParseError notADictionary() { return {Kind::NotADictionary, {}}; }
        static ParseError noLabel() { return {Kind::NoLabel, {}}; }

        /// "It isn't a readable property list: <message>", "It's a property list, but not a
        /// dictionary of launchd keys." or "It has no Label, so launchd can't load it."
        QString text() const;

        bool operator==(const ParseError &) const = default;
    };

    LaunchJob(QString label, std::optional<QString> program, QStringList arguments);

    QString label;                          ///< "Label"
    std::optional<QString> program;         ///< "Program"
    QStringList arguments;                  ///< "ProgramArguments"
    std::optional<QString> bundleProgram;   ///< "BundleProgram"
    bool runAtLoad = false;                 ///< "RunAtLoad"
    KeepAlive keepAlive;                    ///< "KeepAlive"
    std::optional<qint64> startInterval;    ///< "StartInterval", seconds
    std::optional<qint64> exitTimeOut;      ///< "ExitTimeOut", seconds from SIGTERM to SIGKILL
    bool abandonProcessGroup = false;       ///< "AbandonProcessGroup", only a boolean true
    QList<CalendarEntry> calendar;          ///< "StartCalendarInterval"
    QStringList watchPaths;                 ///< "WatchPaths"
    QStringList queueDirectories;           ///< "QueueDirectories"
    bool startOnMount = false;              ///< "StartOnMount"
    bool disabled = false;                  ///< "Disabled"
    std::optional<QString> workingDirectory;  ///< "WorkingDirectory"
    std::optional<QString> standardOutPath;   ///< "StandardOutPath"
    std::optional<QString> standardErrorPath; ///< "StandardErrorPath"
    bool hasLaunchEvents = false;           ///< "LaunchEvents" present
    bool hasMachServices = false;           ///< "MachServices" present
    bool hasSockets = false;                ///< "Sockets" present
    QMap<QString, QString> environment;     ///< "EnvironmentVariables", text values only
    QStringList keys;                       ///< every top-level key, ascending by code point

    bool operator==(const LaunchJob &) const = default;

    /// Reads a property list in the XML, binary or old text format. Fails, in this order of
    /// tests, with NotAPlist (carrying the reader's diagnostic), NotADictionary when the root is
    /// not a dictionary, NoLabel when "Label" is missing, not text or empty. Any bytes end in a
    /// job or one of these errors.
    [[nodiscard]] static std::variant<LaunchJob, ParseError> parse(const QByteArray &data);

    /// The most bytes a plist file may hold to be read: far above any real job (a few kilobytes),
    /// low enough that a huge file in a launchd folder costs nothing.
    static constexpr qint64 fileSizeLimit = 4 * 1024 * 1024;

    /// Reads the file if it is a regular file (links followed) of at most `fileSizeLimit` bytes,
    /// without waiting on it, then as parse(). A file that cannot be read (missing, a folder, a
    /// pipe or device, no permission) fails with NotAPlist carrying the reason; a larger file
    /// fails with NotAPlist saying it is too big.
    [[nodiscard]] static std::variant<LaunchJob, ParseError> load(const QString &path);

    /// What a bounded read of a plist file gave, parsed as load() does.
    [[nodiscard]] static std::variant<LaunchJob, ParseError> parse(const Files::BoundedRead &read);

    /// Whether launchd starts the job without anybody asking: RunAtLoad, any KeepAlive but No,
    /// StartInterval, a calendar, watch paths, queue folders, StartOnMount, launch events, Mach
    /// services or sockets. `disabled` plays no part.
    bool startsByItself() const;

    /// `program` when present, else the first argument, else nothing.
    std::optional<QString> executable() const;
};
