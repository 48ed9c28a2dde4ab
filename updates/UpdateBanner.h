#pragma once
/// The update bar's model: the offer on show, the function that receives the user's choice, the
/// bar's settings, the window tracking (UpdateBannerHost), the dock badge and the spoken
/// announcement. The update driver presents an offer; the bar's view draws `offer()` and reports
/// the button pressed through choose(); the handler then gets that choice exactly once.
/// Main thread only.
///
/// Example:
///     UpdateBanner::shared().present(offer, [](UpdateBannerChoice choice) { reply(choice); });
///     // ... the user presses Later in the bar: reply(UpdateBannerChoice::Later) runs once,
///     // the bar leaves its window and the badge "1" it set is removed.

#include "updates/UpdateBannerLogic.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class Announcer;
class DockBadge;
class UpdateBannerHost;

class UpdateBanner final : public QObject {
    Q_OBJECT
public:
    /// One update as the bar shows it.
    struct Offer {
        QString appName;                ///< the application's display name
        QString version;                ///< the found release's display version
        QString currentVersion;         ///< the running application's version (may be empty)
        QString notes;                  ///< release notes as plain text (may be empty)
        std::optional<QUrl> notesURL;   ///< where the full release notes are
        UpdateBannerStage stage = UpdateBannerStage::NotDownloaded;

        /// True when there are notes or a notes address.
        bool hasNotes() const;
        /// UpdateBannerLogic::actions for this offer.
        QList<UpdateBannerAction> actions() const;
        bool operator==(const Offer &) const = default;
    };

    using Handler = std::function<void(UpdateBannerChoice)>;

    /// What the banner works with; all outlive the banner.
    struct Services {
        DockBadge *badge = nullptr;     ///< the application's dock badge
        Announcer *announcer = nullptr; ///< spoken announcements
        QString language;               ///< "en" or "es": the language of the bar's texts
    };

    /// The application's services: DockBadge::shared(), Announcer::accessible() and the package
    /// language of the update texts.
    static Services systemServices();

    /// An independent banner on the application's services.
    explicit UpdateBanner(QObject *parent = nullptr);
    UpdateBanner(Services services, QObject *parent = nullptr);
    UpdateBanner(const UpdateBanner &) = delete;
    UpdateBanner &operator=(const UpdateBanner &) = delete;

    /// The application's banner, created on first use.
    static UpdateBanner &shared();

    /// The update on show; absent means no bar.
    std::optional<Offer> offer() const;
    /// Stores silently when equal to the current offer, else stores and emits offerChanged.
    void setOffer(const std::optional<Offer> &offer);

    /// Called once with the user's choice; empty when none waits.
    Handler handler() const;
    void setHandler(Handler handler);

    /// Setting: the bar may be used at all (true).
    bool isEnabled() const;
    void setEnabled(bool enabled);
    /// Setting: the bar is put on a window (true).
    bool attachesToWindows() const;
    void setAttachesToWindows(bool attaches);
    /// Setting: the dock badge and the spoken announcement may be used (true).
    bool usesDockBadge() const;
    void setUsesDockBadge(bool uses);

    /// The window tracking, created on first use; a child object, so it goes with the banner.
    UpdateBannerHost &host();

    /// The frame of the window that held the bar (or would have) when the last choice was made.
    std::optional<QRectF> lastFrame() const;
    /// The badge now showing was set by this banner.
    bool badgeIsOurs() const;

    /// Shows the offer: replaces any earlier one (whose handler is dropped uncalled), sets the badge,
    /// puts the bar on the best window (or waits for one to become key) and announces it.
    void present(const Offer &offer, Handler handler);
    /// Ends the offer and calls the waiting handler with `choice`; a second choose finds no handler.
    void choose(UpdateBannerChoice choice);
    /// Presents a hand-made offer of `version` with `notes` and a handler that does nothing.
    void showcase(const QString &version, const QString &notes);

    /// Sets the badge "1" unless something else set a badge (only while usesDockBadge()).
    void showBadge();
    /// Removes the badge when it is the "1" this banner set (only while usesDockBadge()).
    void clearBadge();
    /// Asks assistive technologies to read `text` out.
    void announce(const QString &text);

    /// The application's display name: QGuiApplication::applicationDisplayName(), which falls back
    /// to the application name, else the program's file name.
    static QString appName();
    /// The running application's version, QCoreApplication::applicationVersion() (may be empty).
    static QString appVersion();

    /// `key` looked up in the update package's table in the services' language, each "%@" filled
    /// in order.
    QString text(const QString &key, const QStringList &arguments = {}) const;

signals:
    void offerChanged();

private:
    Services m_services;
    std::optional<Offer> m_offer;
    bool m_isEnabled = true;
    bool m_attachesToWindows = true;
    Handler m_handler;
    UpdateBannerHost *m_host = nullptr;
    std::optional<QRectF> m_lastFrame;
    bool m_badgeIsOurs = false;
    bool m_usesDockBadge = true;
};
