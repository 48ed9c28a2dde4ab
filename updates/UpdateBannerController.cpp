/*
 * Routes each found update either to the standard driver or to the bar, and keeps the framework's
 * reply for the second case. updateFound() fills m_held and presents the offer; the banner's
 * choose() comes back through the stored function to handle(), which empties m_held and then
 * replies or passes the update on. A dismissal or a newer update drops the held reply uncalled. An
 * Install choice also leaves m_installFrame, which centre() reads at the later download,
 * extraction and ready steps.
 */
#include "updates/UpdateBannerController.h"

#include "updates/UpdateBannerHost.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QtDebug>

// The framework calls its driver on the main thread only, and the driver works on windows and
// widgets. A call from elsewhere is a programming error that would touch them from the wrong
// thread: it stops the program in every build, not only where assertions are compiled in.
static void expectMainThread()
{
    // The main thread is taken to be the one the application object lives in, so that object must
    // exist before a driver is called.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        qFatal("UpdateBannerUserDriver: called off the main thread");
}

UpdateBannerUserDriver::UpdateBannerUserDriver(std::unique_ptr<UpdateUserDriver> standard, UpdateBanner &banner,
                                               QObject *parent)
    : QObject(parent)
    , m_standard(std::move(standard))
    , m_banner(banner)
{
}

void UpdateBannerUserDriver::updateFound(const UpdateItem &item, const UpdateState &state, UpdateReplyCallback reply)
{
    expectMainThread();
    const bool attaches = m_banner.attachesToWindows();
    // A banner that does not attach to windows needs none, so the window search is skipped and the
    // condition counts as met.
    const bool hasWindow = !attaches || UpdateBannerHost::pickWindow() != nullptr;
    const UpdateBannerRoute route = UpdateBannerLogic::route(state.userInitiated, item.isCritical, item.isInformationOnly,
                                                             m_banner.isEnabled(), hasWindow);
    if (route == UpdateBannerRoute::Standard) {
        if (!state.userInitiated)
            m_banner.showBadge();
        m_standard->updateFound(item, state, std::move(reply));
        return;
    }
    // Stored before the bar is presented, because handle() ignores a choice while nothing is held.
    m_held = Held{item, state, std::move(reply)};
    // The banner outlives the driver and keeps this function, so a choice can arrive after the
    // driver is destroyed. The QPointer is null by then and the choice is ignored.
    const QPointer<UpdateBannerUserDriver> self(this);
    m_banner.present(makeOffer(item, state), [self](UpdateBannerChoice choice) {
        if (self)
            self->handle(choice);
    });
}

void UpdateBannerUserDriver::focusUpdate()
{
    expectMainThread();
    if (m_held) {
        // Goes through the banner so that the bar, its badge and its handler are cleared too; the
        // banner then calls handle(), which gives the update to the standard driver and focuses it
        // there.
        m_banner.choose(UpdateBannerChoice::ShowFullWindow);
        return;
    }
    if (m_standard->canFocusUpdate())
        m_standard->focusUpdate();
}

void UpdateBannerUserDriver::dismissInstallation()
{
    expectMainThread();
    if (m_held) {
        m_held.reset();
        m_banner.setOffer(std::nullopt);
        // Without this a later choose() would still call into this driver.
        m_banner.setHandler(nullptr);
        m_banner.host().stopObserving();
        m_banner.clearBadge();
    }
    m_installFrame.reset();
    // Needed when nothing is held: updateFound() may have set the badge for an update it sent to
    // the standard driver. After the block above there is no badge of the banner's left to remove.
    m_banner.clearBadge();
    m_standard->dismissInstallation();
}

void UpdateBannerUserDriver::permissionRequest(const UpdatePermissionRequest &request, UpdatePermissionCallback reply)
{
    expectMainThread();
    m_standard->permissionRequest(request, std::move(reply));
}

void UpdateBannerUserDriver::userCheckStarted(UpdateCallback cancellation)
{
    expectMainThread();
    m_standard->userCheckStarted(std::move(cancellation));
}

void UpdateBannerUserDriver::releaseNotesDownloaded(const QByteArray &data)
{
    expectMainThread();
    m_standard->releaseNotesDownloaded(data);
}

void UpdateBannerUserDriver::releaseNotesFailed(const QString &error)
{
    expectMainThread();
    m_standard->releaseNotesFailed(error);
}

void UpdateBannerUserDriver::noUpdateFound(const QString &error, UpdateCallback acknowledgement)
{
    expectMainThread();
    m_standard->noUpdateFound(error, std::move(acknowledgement));
}

void UpdateBannerUserDriver::updaterError(const QString &error, UpdateCallback acknowledgement)
{
    expectMainThread();
    m_standard->updaterError(error, std::move(acknowledgement));
}

void UpdateBannerUserDriver::noUpdateFeed(const QString &message, UpdateCallback acknowledgement)
{
    expectMainThread();
    m_standard->noUpdateFeed(message, std::move(acknowledgement));
}

void UpdateBannerUserDriver::downloadStarted(UpdateCallback cancellation)
{
    expectMainThread();
    m_standard->downloadStarted(std::move(cancellation));
    // Centring comes after forwarding, so that a window the standard driver opens during the call
    // is already there to be moved.
    centre();
}

void UpdateBannerUserDriver::expectedDownloadLength(quint64 length)
{
    expectMainThread();
    m_standard->expectedDownloadLength(length);
}

void UpdateBannerUserDriver::downloadDataReceived(quint64 length)
{
    expectMainThread();
    m_standard->downloadDataReceived(length);
}

void UpdateBannerUserDriver::extractionStarted()
{
    expectMainThread();
    m_standard->extractionStarted();
    centre();
}

void UpdateBannerUserDriver::extractionProgress(double fraction)
{
    expectMainThread();
    m_standard->extractionProgress(fraction);
}

void UpdateBannerUserDriver::readyToInstall(UpdateReplyCallback reply)
{
    expectMainThread();
    m_standard->readyToInstall(std::move(reply));
    centre();
}

void UpdateBannerUserDriver::installing(bool applicationTerminated, UpdateCallback retryTerminating)
{
    expectMainThread();
    m_standard->installing(applicationTerminated, std::move(retryTerminating));
}

void UpdateBannerUserDriver::installedAndRelaunched(bool relaunched, UpdateCallback acknowledgement)
{
    expectMainThread();
    m_standard->installedAndRelaunched(relaunched, std::move(acknowledgement));
}

UpdateBanner::Offer UpdateBannerUserDriver::makeOffer(const UpdateItem &item, const UpdateState &state)
{
    UpdateBanner::Offer offer;
    offer.appName = UpdateBanner::appName();
    offer.version = item.displayVersion;
    offer.currentVersion = UpdateBanner::appVersion();
    // The markup "<p>Faster job list</p><ul><li>Fixes a crash</li></ul>" becomes two lines,
    // "Faster job list" and "• Fixes a crash".
    offer.notes = UpdateBannerLogic::notesText(item.itemDescription, item.descriptionFormat);
    // The notes of this release win over the full notes; with neither, the offer has no link.
    offer.notesURL = item.releaseNotesURL ? item.releaseNotesURL : item.fullReleaseNotesURL;
    switch (state.stage) {
    case UpdateStage::Downloaded:
        offer.stage = UpdateBannerStage::Downloaded;
        break;
    case UpdateStage::Installing:
        offer.stage = UpdateBannerStage::Installing;
        break;
    case UpdateStage::NotDownloaded:
        offer.stage = UpdateBannerStage::NotDownloaded;
        break;
    }
    return offer;
}

void UpdateBannerUserDriver::handle(UpdateBannerChoice choice)
{
    expectMainThread();
    if (!m_held)
        return;
    // Moved out and cleared before replying, because the reply may lead the framework to call
    // updateFound() again at once. Clearing afterwards would throw away that new update.
    Held held = std::move(*m_held);
    m_held.reset();
    switch (choice) {
    case UpdateBannerChoice::Install:
        // Set before the reply, which may start the download and so reach centre() straight away.
        // The banner has stored the frame by now; it is absent when there was no window, and then
        // nothing is centred.
        m_installFrame = m_banner.lastFrame();
        held.reply(UpdateReply::Install);
        break;
    case UpdateBannerChoice::Later:
        // Forgets the frame of an earlier Install, so that windows of later work are not moved to
        // it.
        m_installFrame.reset();
        held.reply(UpdateReply::Dismiss);
        break;
    case UpdateBannerChoice::Skip:
        m_installFrame.reset();
        held.reply(UpdateReply::Skip);
        break;
    case UpdateBannerChoice::ShowFullWindow:
        m_installFrame.reset();
        // The reply moves along with the update, so the framework's answer now comes from the
        // standard driver and not from here.
        m_standard->updateFound(held.item, held.state, std::move(held.reply));
        if (m_standard->canFocusUpdate())
            m_standard->focusUpdate();
        break;
    }
}

std::optional<QRectF> UpdateBannerUserDriver::installFrame() const
{
    return m_installFrame;
}

bool UpdateBannerUserDriver::isHolding() const
{
    return m_held.has_value();
}

void UpdateBannerUserDriver::centre()
{
    if (m_installFrame)
        UpdateBannerHost::centerUpdaterWindows(*m_installFrame);
}

// The driver must be built before the updater, which is given a reference to it. Members are
// initialised in the order of their declaration, so swapping them in the class would pass on a
// null driver.
UpdateBannerController::UpdateBannerController(bool startingUpdater, UpdateBanner &banner,
                                               const SoftwareUpdateFramework &framework, QObject *parent)
    : QObject(parent)
    , m_userDriver(std::make_unique<UpdateBannerUserDriver>(framework.makeStandardDriver(), banner))
    , m_updater(framework.makeUpdater(*m_userDriver))
{
    if (startingUpdater)
        startUpdater();
}

UpdateBannerController::~UpdateBannerController() = default;

void UpdateBannerController::startUpdater()
{
    // A value means failure and holds the reason; an absent one means the updater started.
    if (const std::optional<QString> error = m_updater->start())
        qWarning().noquote() << QStringLiteral("UpdateBannerController: the updater failed to start: %1").arg(*error);
}

void UpdateBannerController::checkForUpdates()
{
    m_updater->checkForUpdates();
}

SoftwareUpdater &UpdateBannerController::updater() const
{
    return *m_updater;
}

UpdateBannerUserDriver &UpdateBannerController::userDriver() const
{
    return *m_userDriver;
}
