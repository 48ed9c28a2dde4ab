/*
 * Builds launchd test data as text and entries. Plists made here go through the real parser to
 * become entries, while broken entries and run records are put together directly, without a file
 * being written.
 */
#include "JobFixtures.h"

#include "launchd/LaunchJob.h"
#include "launchd/PlistBuilder.h"

#include <QUrl>

using namespace Qt::StringLiterals;

QByteArray JobFixtures::plist(const QString &label, const QString &keys)
{
    // Label and keys go in unescaped, so "&" or "<" in a label must arrive as XML entities.
    return (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\"><dict><key>Label</key><string>"_s
            + label + u"</string>"_s + keys + u"</dict></plist>\n"_s)
        .toUtf8();
}

JobSource JobFixtures::userAgents(const QString &home)
{
    // Relies on the standard list beginning with the user's agents.
    return JobSource::standard(home).first();
}

JobSource JobFixtures::folder(const QString &path, JobSource::Place place, bool daemon)
{
    return JobSource{QUrl::fromLocalFile(path), place, daemon};
}

JobEntry JobFixtures::entry(const QString &label, const QString &keys, Ownership ownership,
                            const std::optional<JobSource> &source)
{
    const JobSource folder = source.value_or(userAgents(u"/home/me"_s));
    const auto parsed = LaunchJob::parse(plist(label, keys));
    JobEntry entry{folder.url.toLocalFile() + u"/"_s + label + u".plist"_s, folder, label, ownership,
                   std::nullopt, std::nullopt, std::nullopt};
    // The parse result decides which field is filled: the job, or the error text when `keys` makes
    // the plist unreadable.
    if (const auto *job = std::get_if<LaunchJob>(&parsed))
        entry.job = *job;
    else
        entry.parseError = std::get<LaunchJob::ParseError>(parsed).text();
    return entry;
}

JobEntry JobFixtures::brokenEntry(const QString &label, const std::optional<JobSource> &source)
{
    const JobSource folder = source.value_or(userAgents(u"/home/me"_s));
    return JobEntry{folder.url.toLocalFile() + u"/"_s + label + u".plist"_s, folder, label, Ownership::Mine,
                    std::nullopt, u"It isn't a readable property list: Premature end of document."_s, std::nullopt};
}

QByteArray JobFixtures::runRecord(const Run &run)
{
    QByteArray text = "pellimore-run 2\nstart=" + QByteArray::number(run.start) + "\n";
    if (run.end)
        text += "end=" + QByteArray::number(*run.end) + "\n";
    // Tests presence, not value, so exit code 0 is written: start 5 and exit 0 give "start=5",
    // then "exit=0", then the output marker.
    if (run.exit)
        text += "exit=" + QByteArray::number(*run.exit) + "\n";
    if (run.skipped)
        text += "skipped=" + run.skipped->toUtf8() + "\n";
    return text + "--- output ---\n" + run.output.toUtf8();
}

QString JobFixtures::taskPlist(const TaskDefinition &task)
{
    // The wrapper path is fixed, so two texts differ only where the tasks do.
    return QString::fromUtf8(PlistBuilder::data(task, u"/wrapper/pellimore-run"_s));
}
