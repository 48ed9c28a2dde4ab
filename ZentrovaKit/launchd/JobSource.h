#pragma once
/// One launchd folder that the catalog scans, with whose folder it is and whether launchd runs its
/// jobs in the system domain (daemons) rather than for the logged-in user.
///
/// Example:
///     const QList<JobSource> folders = JobSource::standard(QDir::homePath());
///     folders[0].title(); // "Your LaunchAgents"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

struct JobSource
{
    /// Whose folder it is. Stored and exchanged as "user", "shared" and "apple".
    enum class Place { User, Shared, Apple };

    QUrl url; ///< the folder, a local file location
    Place place = Place::User;
    bool isDaemon = false;

    bool operator==(const JobSource &) const = default;

    /// The five standard launchd folders, in the order they are scanned: the user's
    /// "Library/LaunchAgents" under `homeFolder`, then "/Library/LaunchAgents",
    /// "/Library/LaunchDaemons", "/System/Library/LaunchAgents", "/System/Library/LaunchDaemons".
    static QList<JobSource> standard(const QString &homeFolder);

    /// The folder's title, from its place and `isDaemon` alone: every `User` folder is
    /// "Your LaunchAgents".
    QString title() const;

    /// "user", "shared" or "apple".
    static QString rawValue(Place place);
    /// The place of a raw value; nothing for any other text (compared exactly).
    static std::optional<Place> placeFromRawValue(QStringView raw);
};

size_t qHash(const JobSource &source, size_t seed = 0) noexcept;
