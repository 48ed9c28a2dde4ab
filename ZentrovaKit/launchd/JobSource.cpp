/*
 * Builds the list of standard launchd folders and turns a folder's place into its title, its
 * stored text and part of its hash. rawValue is the one table of stored texts: placeFromRawValue
 * looks a text up by comparing it with what rawValue gives for each place, so writing and reading
 * can't drift apart.
 */
#include "launchd/JobSource.h"

#include <QDir>

QList<JobSource> JobSource::standard(const QString &homeFolder)
{
    const auto folder = [](const QString &path) { return QUrl::fromLocalFile(path); };
    // QDir::filePath adds a slash only where one is lacking, so "/Users/me" and "/Users/me/" give
    // the same URL.
    return {
        {folder(QDir(homeFolder).filePath(QStringLiteral("Library/LaunchAgents"))), Place::User, false},
        {folder(QStringLiteral("/Library/LaunchAgents")), Place::Shared, false},
        {folder(QStringLiteral("/Library/LaunchDaemons")), Place::Shared, true},
        {folder(QStringLiteral("/System/Library/LaunchAgents")), Place::Apple, false},
        {folder(QStringLiteral("/System/Library/LaunchDaemons")), Place::Apple, true},
    };
}

QString JobSource::title() const
{
    switch (place) {
    case Place::User:
        return QStringLiteral("Your LaunchAgents");
    case Place::Shared:
        return isDaemon ? QStringLiteral("LaunchDaemons (system-wide)") : QStringLiteral("LaunchAgents for all users");
    case Place::Apple:
        return isDaemon ? QStringLiteral("Apple LaunchDaemons") : QStringLiteral("Apple LaunchAgents");
    }
    return {};
}

QString JobSource::rawValue(Place place)
{
    switch (place) {
    case Place::User:
        return QStringLiteral("user");
    case Place::Shared:
        return QStringLiteral("shared");
    case Place::Apple:
        return QStringLiteral("apple");
    }
    return {};
}

std::optional<JobSource::Place> JobSource::placeFromRawValue(QStringView raw)
{
    // The places are listed by hand: a new one left out here would be written by rawValue but not
    // read back.
    for (const Place place : {Place::User, Place::Shared, Place::Apple}) {
        if (raw == rawValue(place))
            return place;
    }
    return std::nullopt;
}

size_t qHash(const JobSource &source, size_t seed) noexcept
{
    // Hashes the same three fields that operator== compares, so equal sources hash alike, as QSet
    // and QHash need.
    return qHashMulti(seed, source.url, JobSource::rawValue(source.place), source.isDaemon);
}
