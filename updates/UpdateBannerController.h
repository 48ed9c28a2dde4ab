#pragma once
/// Connects the software-update framework to the update bar. UpdateBannerController makes the
/// framework's standard driver and its updater, hands the updater a driver of its own
/// (UpdateBannerUserDriver) and starts it. That driver shows an update found in the background as
/// the update bar and answers the framework with the user's choice in the bar; every other screen
/// (checks the user asked for, critical and information-only updates, permission questions,
/// progress, errors) goes to the standard driver unchanged. While an installation chosen in the bar
/// runs, the framework's progress windows are centred over the window that held the bar. Main
/// thread only.
///
/// The framework's updater delegate is left out: this application has none to give.
///
/// Example:
///     UpdateBannerController controller(/*startingUpdater=*/true, UpdateBanner::shared(), FeedUpdater::framework(setup));
///     controller.checkForUpdates();   // the framework's check, shown by its standard driver

#include "updates/SoftwareUpdater.h"
#include "updates/UpdateBanner.h"

#include <QObject>
#include <QRectF>
#include <memory>
#include <optional>

/// The driver the framework's updater is given: found updates from the background go to the bar,
/// everything else to `standard`.
class UpdateBannerUserDriver final : public QObject, public UpdateUserDriver {
    Q_OBJECT
public:
    /// A driver over `standard` (owned) and `banner` (which outlives the driver); holds nothing and
    /// has no install frame yet.
    UpdateBannerUserDriver(std::unique_ptr<UpdateUserDriver> standard, UpdateBanner &banner, QObject *parent = nullptr);
    UpdateBannerUserDriver(const UpdateBannerUserDriver &) = delete;
    UpdateBannerUserDriver &operator=(const UpdateBannerUserDriver &) = delete;

    /// To the standard driver when the user asked, the update is critical or information-only, the
    /// bar is turned off or has no window (setting the dock badge when the user did not ask);
    /// otherwise to the bar, held until the user chooses (an update held before is replaced and
    /// its reply never called).
    void updateFound(const UpdateItem &item, const UpdateState &state, UpdateReplyCallback reply) override;
    bool canFocusUpdate() const override { return true; }
    /// With an update in the bar: the bar's "show full window" choice; otherwise the standard
    /// driver's, when it has one.
    void focusUpdate() override;
    /// Removes the bar and its badge without answering the held update, forgets the install frame,
    /// then forwards.
    void dismissInstallation() override;
    void permissionRequest(const UpdatePermissionRequest &request, UpdatePermissionCallback reply) override;
    void userCheckStarted(UpdateCallback cancellation) override;
    void releaseNotesDownloaded(const QByteArray &data) override;
    void releaseNotesFailed(const QString &error) override;
    void noUpdateFound(const QString &error, UpdateCallback acknowledgement) override;
    void updaterError(const QString &error, UpdateCallback acknowledgement) override;
    void noUpdateFeed(const QString &message, UpdateCallback acknowledgement) override;
    /// Forwards, then centres the framework's windows over the install frame, if any.
    void downloadStarted(UpdateCallback cancellation) override;
    void expectedDownloadLength(quint64 length) override;
    void downloadDataReceived(quint64 length) override;
    /// Forwards, then centres the framework's windows over the install frame, if any.
    void extractionStarted() override;
    void extractionProgress(double fraction) override;
    /// Forwards, then centres the framework's windows over the install frame, if any.
    void readyToInstall(UpdateReplyCallback reply) override;
    void installing(bool applicationTerminated, UpdateCallback retryTerminating) override;
    void installedAndRelaunched(bool relaunched, UpdateCallback acknowledgement) override;

    /// The bar's offer for `item` in `state`.
    static UpdateBanner::Offer makeOffer(const UpdateItem &item, const UpdateState &state);
    /// Answers the held update with the user's choice: Install keeps the bar's last frame as the
    /// install frame and replies install; Later replies dismiss, Skip skip; Show Full Window hands
    /// the update (and its reply) to the standard driver and brings it into focus. Nothing when
    /// nothing is held.
    void handle(UpdateBannerChoice choice);

    /// The frame of the bar's window when Install was chosen in the bar; absent otherwise.
    std::optional<QRectF> installFrame() const;
    /// An update is in the bar, waiting for the user.
    bool isHolding() const;

private:
    struct Held {
        UpdateItem item;
        UpdateState state;
        UpdateReplyCallback reply;
    };

    void centre();

    std::unique_ptr<UpdateUserDriver> m_standard;
    UpdateBanner &m_banner;
    std::optional<QRectF> m_installFrame;
    std::optional<Held> m_held;
};

class UpdateBannerController final : public QObject {
    Q_OBJECT
public:
    /// Makes the driver over `framework`'s standard driver and `banner`, then the framework's
    /// updater over that driver, and starts it when `startingUpdater` is true.
    UpdateBannerController(bool startingUpdater, UpdateBanner &banner, const SoftwareUpdateFramework &framework,
                           QObject *parent = nullptr);
    ~UpdateBannerController() override;
    UpdateBannerController(const UpdateBannerController &) = delete;
    UpdateBannerController &operator=(const UpdateBannerController &) = delete;

    /// Starts the framework's updater; when it cannot start, writes one warning line and nothing else.
    void startUpdater();
    /// Asks the framework for a check the user asked for, shown by its standard driver.
    void checkForUpdates();

    SoftwareUpdater &updater() const;
    UpdateBannerUserDriver &userDriver() const;

private:
    // The driver is declared first so that it outlives the updater that refers to it.
    std::unique_ptr<UpdateBannerUserDriver> m_userDriver;
    std::unique_ptr<SoftwareUpdater> m_updater;
};
