/*
 * Keeps one update offer, and the function waiting for the user's answer, from the moment it is
 * presented until a choice ends it. present() stores both, sets the badge, puts the bar on a
 * window and speaks the announcement. choose() takes this down again and calls the waiting
 * function last, when the banner is already empty. UpdateBannerLogic decides whether a badge may
 * be set or removed, and m_badgeIsOurs records whether this banner set it.
 */
#include "updates/UpdateBanner.h"

#include "menu_baseline/Localization.h"
#include "updates/Announcer.h"
#include "updates/DockBadge.h"
#include "updates/UpdateBannerHost.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

using namespace Qt::StringLiterals;

// The badge the bar shows: one update waiting.
static const QString badgeLabel = u"1"_s;

bool UpdateBanner::Offer::hasNotes() const
{
    return !notes.isEmpty() || notesURL.has_value();
}

QList<UpdateBannerAction> UpdateBanner::Offer::actions() const
{
    return UpdateBannerLogic::actions(stage, hasNotes());
}

UpdateBanner::Services UpdateBanner::systemServices()
{
    return {&DockBadge::shared(), &Announcer::accessible(), Localization::packageLanguage()};
}

UpdateBanner::UpdateBanner(QObject *parent)
    : UpdateBanner(systemServices(), parent)
{
}

UpdateBanner::UpdateBanner(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

UpdateBanner &UpdateBanner::shared()
{
    // Held through a pointer that nothing deletes, so the banner is not destroyed with the static
    // objects at exit, when the application object may be gone.
    static UpdateBanner *const banner = new UpdateBanner;
    return *banner;
}

std::optional<UpdateBanner::Offer> UpdateBanner::offer() const
{
    return m_offer;
}

void UpdateBanner::setOffer(const std::optional<Offer> &offer)
{
    // All fields are compared, so presenting an identical offer again emits no signal, although
    // present() still replaces the handler.
    if (offer == m_offer)
        return;
    m_offer = offer;
    emit offerChanged();
}

UpdateBanner::Handler UpdateBanner::handler() const
{
    return m_handler;
}

void UpdateBanner::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

bool UpdateBanner::isEnabled() const
{
    return m_isEnabled;
}

void UpdateBanner::setEnabled(bool enabled)
{
    m_isEnabled = enabled;
}

bool UpdateBanner::attachesToWindows() const
{
    return m_attachesToWindows;
}

void UpdateBanner::setAttachesToWindows(bool attaches)
{
    m_attachesToWindows = attaches;
}

bool UpdateBanner::usesDockBadge() const
{
    return m_usesDockBadge;
}

void UpdateBanner::setUsesDockBadge(bool uses)
{
    m_usesDockBadge = uses;
}

UpdateBannerHost &UpdateBanner::host()
{
    if (!m_host)
        m_host = new UpdateBannerHost(*this, this);
    return *m_host;
}

std::optional<QRectF> UpdateBanner::lastFrame() const
{
    return m_lastFrame;
}

bool UpdateBanner::badgeIsOurs() const
{
    return m_badgeIsOurs;
}

void UpdateBanner::present(const Offer &offer, Handler handler)
{
    setOffer(offer);
    m_handler = std::move(handler);
    showBadge();
    if (m_attachesToWindows) {
        UpdateBannerHost &tracking = host();
        tracking.detach();
        tracking.observe();
        if (QWidget *window = UpdateBannerHost::pickWindow())
            tracking.attach(window);
    }
    if (m_usesDockBadge) {
        // The English sentence is itself the lookup key. With the name "Notes" and version "1.4"
        // it starts "Notes 1.4 is available", so the order of the arguments matters.
        announce(text(u"%@ %@ is available. The update bar is at the top of the window."_s,
                      {offer.appName, offer.version}));
    }
}

void UpdateBanner::choose(UpdateBannerChoice choice)
{
    // Taken out first, so a nested choose() finds no handler, and a handler that presents another
    // offer does not have its new handler wiped.
    const Handler waiting = std::exchange(m_handler, nullptr);
    UpdateBannerHost &tracking = host();
    QWidget *window = tracking.window();
    if (!window)
        window = UpdateBannerHost::pickWindow();
    // Read before the offer is cleared and tracking stops, because the host may then let go of its
    // window. The handler called below can read this choice's frame from lastFrame().
    m_lastFrame = window ? std::optional<QRectF>(window->frameGeometry()) : std::nullopt;
    setOffer(std::nullopt);
    tracking.stopObserving();
    clearBadge();
    if (waiting)
        waiting(choice);
}

void UpdateBanner::showcase(const QString &version, const QString &notes)
{
    const QString current = appVersion();
    present({appName(), version, current.isEmpty() ? u"1.0"_s : current, notes, std::nullopt,
             UpdateBannerStage::NotDownloaded},
            [](UpdateBannerChoice) {});
}

void UpdateBanner::showBadge()
{
    if (!m_usesDockBadge)
        return;
    // When there is nothing to set, m_badgeIsOurs keeps its value, so a badge set by something
    // else is not claimed.
    if (!UpdateBannerLogic::badgeToSet(m_services.badge->label(), badgeLabel))
        return;
    m_services.badge->setLabel(badgeLabel);
    m_badgeIsOurs = true;
}

void UpdateBanner::clearBadge()
{
    if (!m_usesDockBadge)
        return;
    // The text alone cannot tell this banner's "1" from another "1", hence the flag. It is dropped
    // whether or not the badge was removed.
    if (UpdateBannerLogic::mayClearBadge(m_services.badge->label(), badgeLabel, m_badgeIsOurs))
        m_services.badge->setLabel(std::nullopt);
    m_badgeIsOurs = false;
}

void UpdateBanner::announce(const QString &text)
{
    m_services.announcer->announce(text);
}

QString UpdateBanner::appName()
{
    const QString name = QGuiApplication::applicationDisplayName();
    if (!name.isEmpty())
        return name;
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString UpdateBanner::appVersion()
{
    return QCoreApplication::applicationVersion();
}

QString UpdateBanner::text(const QString &key, const QStringList &arguments) const
{
    return Localization::textIn(u"updates"_s, m_services.language, key, arguments);
}
