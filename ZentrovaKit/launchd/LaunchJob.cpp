/*
 * Turns the bytes of a launchd property list into a LaunchJob and answers what starts the job and
 * what it runs. load reads the file under the size limit, the BoundedRead overload turns a failed
 * read into an error or hands the bytes on, and the QByteArray overload decodes them and fills the
 * record. That last step tests the root and the label first, as only they can still fail; after
 * that each key goes through a helper or a type test that leaves the default for a value of the
 * wrong type.
 */
#include "launchd/LaunchJob.h"
#include "launchd/Plist.h"
#include "tasks/Files.h"
#include "text/Text.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// A missing key and a value that is not text both give nothing, while an empty text is kept as a
// present, empty string.
std::optional<QString> text(const PlistDictionary &root, const QString &key)
{
    const PlistValue *value = root.value(key);
    if (const QString *string = value ? value->asString() : nullptr)
        return *string;
    return std::nullopt;
}

// Items that are not text are dropped and the rest close up, so positions can shift: "a", 1, "b"
// gives "a", "b".
QStringList textsIn(const PlistArray &array)
{
    QStringList result;
    for (const PlistValue &item : array) {
        if (const QString *string = item.asString())
            result.append(*string);
    }
    return result;
}

// Booleans, and numbers that are exactly 1 or 0, as launchd reads its flags.
bool flag(const PlistDictionary &root, const QString &key)
{
    const PlistValue *value = root.value(key);
    if (!value)
        return false;
    if (const auto boolean = value->asBoolean())
        return *boolean;
    if (const auto integer = value->asInteger())
        return *integer == 1;
    if (const auto real = value->asReal())
        return *real == 1.0;
    // Text ends here too, so a flag written as the text "true" is off.
    return false;
}

// The launchd number rule: integers as they are, reals cut toward zero, booleans as 1 and 0.
// A real outside the 64-bit range (or not a number) is absent: converting it is undefined.
std::optional<qint64> number(const PlistValue *value)
{
    // Takes null so that callers can pass the result of root.value() straight in for a key that
    // may be missing.
    if (!value)
        return std::nullopt;
    if (const auto integer = value->asInteger())
        return integer;
    if (const auto real = value->asReal()) {
        constexpr double limit = 9223372036854775808.0; // 2^63
        // The bounds differ because 2^63 is one past the largest qint64, while -2^63 is the
        // smallest and still fits. The test must come before the cast below.
        if (!std::isfinite(*real) || *real >= limit || *real < -limit)
            return std::nullopt;
        // 3600.9 becomes 3600 and -2.7 becomes -2.
        return qint64(std::trunc(*real));
    }
    if (const auto boolean = value->asBoolean())
        return *boolean ? 1 : 0;
    return std::nullopt;
}

void sortByCodePoint(QStringList &list)
{
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) { return Text::codePointLess(a, b); });
}

// The top-level keys whose values the record is made of; of every other key it notes only that
// it is there, so the reader need not decode its value.
bool isModelledKey(const QString &key)
{
    // A key whose value parse looks at must be in this set, or its value need not have been
    // decoded. LaunchEvents, MachServices and Sockets are not in it because parse asks only
    // whether they are there.
    static const QSet<QString> modelled{
        QStringLiteral("Label"), QStringLiteral("Program"), QStringLiteral("ProgramArguments"),
        QStringLiteral("BundleProgram"), QStringLiteral("RunAtLoad"), QStringLiteral("KeepAlive"),
        QStringLiteral("StartInterval"), QStringLiteral("StartCalendarInterval"), QStringLiteral("WatchPaths"),
        QStringLiteral("QueueDirectories"), QStringLiteral("StartOnMount"), QStringLiteral("Disabled"),
        QStringLiteral("WorkingDirectory"), QStringLiteral("StandardOutPath"), QStringLiteral("StandardErrorPath"),
        QStringLiteral("EnvironmentVariables"), QStringLiteral("ExitTimeOut"),
        QStringLiteral("AbandonProcessGroup"),
    };
    return modelled.contains(key);
}

} // namespace

QString LaunchJob::ParseError::text() const
{
    switch (kind) {
    case Kind::NotAPlist:
        return QStringLiteral("It isn't a readable property list: ") + message;
    case Kind::NotADictionary:
        return QStringLiteral("It's a property list, but not a dictionary of launchd keys.");
    case Kind::NoLabel:
        return QStringLiteral("It has no Label, so launchd can't load it.");
    }
    return {};
}

LaunchJob::LaunchJob(QString label, std::optional<QString> program, QStringList arguments)
    : label(std::move(label))
    , program(std::move(program))
    , arguments(std::move(arguments))
{
}

std::variant<LaunchJob, LaunchJob::ParseError> LaunchJob::parse(const QByteArray &data)
{
    // Keys whose values are skipped still stand in the root dictionary, which is what lets keys()
    // and contains() below see them.
    const auto read = Plist::readKeeping(data, isModelledKey);
    if (const auto *error = std::get_if<PlistError>(&read))
        return ParseError::notAPlist(error->message);
    const PlistDictionary *rootPointer = std::get<PlistValue>(read).asDictionary();
    if (!rootPointer)
        return ParseError::notADictionary();
    const PlistDictionary &root = *rootPointer;
    const std::optional<QString> label = text(root, QStringLiteral("Label"));
    // Only an empty label is refused; one made of spaces passes and is kept untrimmed.
    if (!label || label->isEmpty())
        return ParseError::noLabel();

    QStringList arguments;
    // Only an array counts here: a lone text gives no arguments, unlike the path keys read through
    // pathList below.
    if (const PlistValue *value = root.value(QStringLiteral("ProgramArguments")); value && value->asArray())
        arguments = textsIn(*value->asArray());
    LaunchJob job(*label, text(root, QStringLiteral("Program")), arguments);

    job.keys = root.keys();
    // Sorted so that two jobs with the same keys compare equal whatever order their files list
    // them in.
    sortByCodePoint(job.keys);

    job.bundleProgram = text(root, QStringLiteral("BundleProgram"));
    job.workingDirectory = text(root, QStringLiteral("WorkingDirectory"));
    job.standardOutPath = text(root, QStringLiteral("StandardOutPath"));
    job.standardErrorPath = text(root, QStringLiteral("StandardErrorPath"));
    job.runAtLoad = flag(root, QStringLiteral("RunAtLoad"));
    job.startOnMount = flag(root, QStringLiteral("StartOnMount"));
    job.disabled = flag(root, QStringLiteral("Disabled"));

    // A boolean decides between Always and No, and a dictionary gives Conditional even when it is
    // empty. A number or text matches neither branch and leaves No.
    if (const PlistValue *value = root.value(QStringLiteral("KeepAlive"))) {
        if (const auto always = value->asBoolean())
            job.keepAlive = *always ? KeepAlive::always() : KeepAlive::no();
        else if (const PlistDictionary *conditions = value->asDictionary())
            job.keepAlive = KeepAlive::conditional(conditions->keys());
    }

    // Through number() a boolean true becomes an interval of 1, whereas text such as "3600" gives
    // nothing.
    job.startInterval = number(root.value(QStringLiteral("StartInterval")));
    job.exitTimeOut = number(root.value(QStringLiteral("ExitTimeOut")));
    // launchd takes this key as a boolean only; anything else leaves its default.
    if (const PlistValue *value = root.value(QStringLiteral("AbandonProcessGroup")))
        job.abandonProcessGroup = value->asBoolean().value_or(false);

    // Either one dictionary or an array of them; other items in the array are skipped. An empty
    // dictionary still adds an entry, which is enough for startsByItself().
    if (const PlistValue *value = root.value(QStringLiteral("StartCalendarInterval"))) {
        if (const PlistDictionary *one = value->asDictionary()) {
            job.calendar.append(CalendarEntry::fromPlist(*one));
        } else if (const PlistArray *many = value->asArray()) {
            for (const PlistValue &item : *many) {
                if (const PlistDictionary *entry = item.asDictionary())
                    job.calendar.append(CalendarEntry::fromPlist(*entry));
            }
        }
    }

    // A lone text stands for a list of one, so "/a" gives the same result as an array holding only
    // "/a".
    const auto pathList = [&root](const QString &key) -> QStringList {
        const PlistValue *value = root.value(key);
        if (!value)
            return {};
        if (const QString *single = value->asString())
            return {*single};
        if (const PlistArray *array = value->asArray())
            return textsIn(*array);
        return {};
    };
    job.watchPaths = pathList(QStringLiteral("WatchPaths"));
    job.queueDirectories = pathList(QStringLiteral("QueueDirectories"));

    // Presence alone counts, so even a Sockets key set to false makes hasSockets true.
    job.hasLaunchEvents = root.contains(QStringLiteral("LaunchEvents"));
    job.hasMachServices = root.contains(QStringLiteral("MachServices"));
    job.hasSockets = root.contains(QStringLiteral("Sockets"));

    if (const PlistValue *value = root.value(QStringLiteral("EnvironmentVariables")); value && value->asDictionary()) {
        for (const auto &[name, item] : value->asDictionary()->entries()) {
            if (const QString *string = item.asString())
                job.environment.insert(name, *string);
        }
    }
    return job;
}

std::variant<LaunchJob, LaunchJob::ParseError> LaunchJob::load(const QString &path)
{
    // The result is a BoundedRead, so this calls the overload below, which in turn calls the one
    // for bytes.
    return parse(Files::readRegularFile(path, fileSizeLimit));
}

std::variant<LaunchJob, LaunchJob::ParseError> LaunchJob::parse(const Files::BoundedRead &read)
{
    switch (read.status) {
    case Files::BoundedRead::Status::Read:
        return parse(read.data);
    case Files::BoundedRead::Status::TooBig:
        // Ties the sentence to the constant: changing fileSizeLimit stops the build here until the
        // "4 MiB" in the text is changed with it.
        static_assert(fileSizeLimit == 4 * 1024 * 1024, "the sentence below names the limit");
        return ParseError::notAPlist(QStringLiteral("The file is larger than 4 MiB, far more than any launchd job needs."));
    case Files::BoundedRead::Status::Missing:
    case Files::BoundedRead::Status::NotRegular:
    case Files::BoundedRead::Status::Failed:
        break;
    }
    // The other failures differ only in the reason, which the read itself supplies.
    return ParseError::notAPlist(read.reason);
}

bool LaunchJob::startsByItself() const
{
    // The interval counts by being present, not by its value, so a StartInterval of 0 still gives
    // true.
    return runAtLoad || keepAlive.kind != KeepAlive::Kind::No || startInterval.has_value() || !calendar.isEmpty()
        || !watchPaths.isEmpty() || !queueDirectories.isEmpty() || startOnMount || hasLaunchEvents || hasMachServices
        || hasSockets;
}

std::optional<QString> LaunchJob::executable() const
{
    // Presence decides, not content: an empty Program still wins over the arguments.
    if (program)
        return program;
    if (!arguments.isEmpty())
        return arguments.first();
    return std::nullopt;
}
