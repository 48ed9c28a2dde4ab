#pragma once
/// The software-update framework's Linux stand-in: an updater that reads the release feed
/// (ReleaseFeed.h) over HTTP, compares the newest release with the running application's build
/// version and offers a newer one through its user-interface driver. It never downloads or runs
/// anything: Install opens the release's web page (its link, else its release notes) through the
/// host's opener. Main thread only.
///
/// - Automatic checks: once started with a feed, it checks about once a day: the first check comes
///   `firstCheckDelay` after start, or a day after the last check when that is later; a check that
///   finds nothing newer, or fails, shows nothing. A version the user skipped is not offered again
///   by these checks; later versions are.
/// - A check the user asks for shows every outcome: it starts with userCheckStarted (whose
///   cancellation ends it), then gives updateFound, noUpdateFound or updaterError. It offers a
///   skipped version too. Asked while an automatic check runs, it takes that check over; asked while
///   an update or a message waits for the user, it brings that into focus instead.
/// - Every session that showed something ends with dismissInstallation once it is answered.
/// - The skipped version and the time of the last check are kept in the settings file, in the
///   group "SoftwareUpdate".
/// - start() fails when the feed address is not an http or https address. Without a feed address
///   it starts but never checks on its own, and a check the user asks for ends in an updater error.
///
/// Example:
///     FeedUpdater updater({{u"Pellimore"_s, u"6"_s, u"1.3"_s, feed}, settingsFile, openPage}, driver);
///     if (const auto error = updater.start()) qWarning() << *error;
///     updater.checkForUpdates();

#include "updates/SoftwareUpdater.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class FeedUpdater final : public QObject, public SoftwareUpdater {
    Q_OBJECT
public:
    /// The application the updater serves.
    struct Host {
        QString name;                ///< its display name
        QString version;             ///< its build version, compared with the feed's versions
        QString shortVersion;        ///< its version as shown ("1.3")
        std::optional<QUrl> feedURL; ///< the release feed; absent when none is configured
        bool operator==(const Host &) const = default;
    };

    struct Setup {
        Host host;
        QString settingsFile;                      ///< keeps the skipped version and the last check (IniFormat)
        std::function<bool(const QUrl &)> openPage; ///< opens a release page in the user's browser
        QString language = QStringLiteral("en");   ///< of the messages: "en" or "es"
        std::chrono::milliseconds firstCheckDelay = std::chrono::minutes(1);
        std::chrono::milliseconds checkInterval = std::chrono::hours(24);
        std::chrono::milliseconds timeout = std::chrono::seconds(30); ///< of each feed request
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    /// An updater for `setup` that shows its screens through `driver` (which outlives it). Starts
    /// nothing.
    FeedUpdater(Setup setup, UpdateUserDriver &driver, QObject *parent = nullptr);
    FeedUpdater(const FeedUpdater &) = delete;
    FeedUpdater &operator=(const FeedUpdater &) = delete;

    /// The stand-in as a framework: StandardUpdateDriver dialogs in setup's language, and a
    /// FeedUpdater for `setup`.
    static SoftwareUpdateFramework framework(Setup setup);

    [[nodiscard]] std::optional<QString> start() override;
    void checkForUpdates() override;
    std::optional<QUrl> feedURL() const override;

    /// Runs an automatic check now (what the daily timer runs); nothing while a session is open or
    /// without a feed.
    void checkInBackground();

    /// How long after `now` the next automatic check is due, given the last one.
    static std::chrono::milliseconds nextCheckDelay(const std::optional<QDateTime> &lastCheck, const QDateTime &now,
                                                    std::chrono::milliseconds firstCheckDelay,
                                                    std::chrono::milliseconds checkInterval);

    /// A check runs, or something shown waits for the user.
    bool isInSession() const;
    /// The version the user chose to skip, if any.
    std::optional<QString> skippedVersion() const;

private:
    enum class Session { Idle, Checking, Waiting };

    void beginCheck(bool userInitiated);
    void checked(const std::optional<QString> &problem, const QByteArray &feed);
    void showProblem(const QString &problem);
    void answered(UpdateReply reply, const UpdateItem &item);
    void endSession(bool dismiss);
    /// Runs `action` when called during session `token` while it is in `session`; later calls, and
    /// calls after the updater is gone, do nothing.
    UpdateCallback whileIn(Session session, std::function<void()> action);
    void scheduleNextCheck();
    QString text(const QString &key, const QStringList &arguments = {}) const;

    Setup m_setup;
    UpdateUserDriver &m_driver;
    QTimer m_timer;
    Session m_session = Session::Idle;
    bool m_userInitiated = false;
    bool m_started = false;
    quint64 m_token = 0; ///< the current session's number: answers to older sessions are ignored
};
