#pragma once
/// The application's one owner of the software-update service. Creating it builds the update
/// controller (UpdateBannerController) over the update bar and the update framework and starts the
/// framework, which from then on checks the release feed by itself. Its one operation, checkNow, is
/// what "Check for Updates…" runs: before it lets the framework run a check the user asked for, it
/// sends a HEAD request to the feed address (probeFeed), and when no release is published there or
/// the feed cannot be reached it shows a short alert of its own and does not ask the framework at
/// all. Without a feed address the framework checks at once. A second checkNow while a probe runs
/// is dropped. Main thread only.
///
/// The framework here is the Linux stand-in (FeedUpdater): the feed address is BundleInfo's
/// (none unless the build sets PELLIMORE_UPDATE_FEED), the skipped version and the last check are
/// kept in the settings file, Install opens the release page through the workspace, and the alerts
/// go through the panels.
///
/// Example (the menu command "Check for Updates…"):
///     Updater::shared(model.services()).checkNow();

#include "updates/FeedUpdater.h"
#include "updates/SoftwareUpdater.h"
#include "Zentrova/services/AppServices.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>

class Panels;
class UpdateBanner;
class UpdateBannerController;

/// What the feed probe found.
enum class FeedProbe {
    Reachable, ///< the framework may check
    NoRelease, ///< nothing is published at the address: nothing newer exists
    Failed,    ///< the feed could not be reached
};

class Updater final : public QObject
{
    Q_OBJECT
public:
    /// The probe's time limit.
    static constexpr std::chrono::milliseconds probeTimeLimit{15000};

    /// What the updater works with.
    struct Services {
        UpdateBanner *banner = nullptr;         ///< the update bar; outlives the updater
        SoftwareUpdateFramework framework;      ///< the update framework
        std::shared_ptr<Panels> panels;         ///< shows the alerts
        std::chrono::milliseconds probeTimeout = probeTimeLimit;
    };

    /// The application's services over `app`: UpdateBanner::shared(), the feed stand-in for
    /// feedSetup(app) with its standard dialogs, and app's panels.
    static Services systemServices(const AppServices &app);
    /// The feed stand-in for this bundle: BundleInfo's name, build, version and feed address; the
    /// settings file and workspace of `app`; the update package's language.
    static FeedUpdater::Setup feedSetup(const AppServices &app);

    /// The single instance; the first call creates it over systemServices(app), which starts the
    /// update framework. Later calls return it whatever they are given.
    static Updater &shared(const AppServices &app);
    /// The single instance; when none exists yet, creates it over AppModel::shared()'s services.
    static Updater &shared();

    /// Builds the controller over `services`, which starts the framework. The shell creates the
    /// application's one instance through shared(); tests make their own.
    explicit Updater(Services services, QObject *parent = nullptr);
    ~Updater() override;
    Updater(const Updater &) = delete;
    Updater &operator=(const Updater &) = delete;

    /// Starts a manual check and returns at once: nothing while a probe runs; without a feed
    /// address, the framework's check; otherwise the probe, then the framework's check (feed
    /// reachable) or the alert "You’re up to date" (no release) or "Couldn’t check for updates"
    /// (failed).
    void checkNow();

    /// HEAD of `address`, ignoring any cached answer, limited to `timeout`: a status of 200 to 299,
    /// 405 or 501 (a server that does not serve HEAD) is Reachable; 404 or 410 NoRelease; any
    /// other status, an address that is not http or https, or a transfer error (no connection, a
    /// refused or endless redirect, the time limit) Failed. Never fails itself.
    static QFuture<FeedProbe> probeFeed(const QUrl &address, std::chrono::milliseconds timeout = probeTimeLimit);

    /// The application's display name, else its name, else "This app" (Qt gives the program's file
    /// name for a missing name, so that last one only shows for a program without a name).
    static QString appName();
    /// The application's version (may be empty).
    static QString appVersion();

    /// Brings the application to the front, then shows a modal informational alert with `title` as
    /// its message, `text` as its informative text and one OK button; returns when it is dismissed.
    void showAlert(const QString &title, const QString &text);

    /// A probe runs.
    bool isChecking() const;
    UpdateBannerController &controller() const;

private:
    std::unique_ptr<UpdateBannerController> m_controller;
    bool m_checking = false;
    std::shared_ptr<Panels> m_panels;
    std::chrono::milliseconds m_probeTimeout;
};
