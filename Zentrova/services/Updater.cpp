/*
 * Runs a requested update check in two stages: a HEAD probe of the feed, then either the
 * framework's own check or an alert. checkNow() raises m_checking, probeFeed() reduces the HTTP
 * result to a FeedProbe, and the continuation lowers the flag and acts on the outcome. Both
 * shared() overloads fill one process-wide pointer through the same once_flag, so whichever runs
 * first decides which services the instance keeps.
 */
#include "Zentrova/services/Updater.h"

#include "menu_baseline/Localization.h"
#include "platform/http/HttpExchange.h"
#include "updates/AppWindows.h"
#include "updates/UpdateBanner.h"
#include "updates/UpdateBannerController.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/model/BundleInfo.h"
#include "Zentrova/services/Panels.h"

#include <QApplication>
#include <QWidget>

#include <mutex>

using namespace Qt::StringLiterals;

// The alerts' texts come from the application's own table.
static QString appText(const QString &key, const QStringList &arguments = {})
{
    return Localization::text(u"app"_s, key, arguments);
}

Updater::Services Updater::systemServices(const AppServices &app)
{
    // The values are matched to the fields of Services by position, so their order must follow the
    // struct.
    return {&UpdateBanner::shared(), FeedUpdater::framework(feedSetup(app)), app.panels, probeTimeLimit};
}

FeedUpdater::Setup Updater::feedSetup(const AppServices &app)
{
    FeedUpdater::Setup setup;
    setup.host = {BundleInfo::displayName(), BundleInfo::build(), BundleInfo::version(), BundleInfo::updateFeedAddress()};
    setup.settingsFile = app.settingsFile;
    // Captures the workspace member alone: the app reference may no longer be valid when a page is
    // opened later.
    setup.openPage = [workspace = app.workspace](const QUrl &page) { return workspace->open(page); };
    setup.language = Localization::packageLanguage();
    return setup;
}

static std::once_flag sharedOnce;
static Updater *sharedUpdater = nullptr; // lives as long as the process

Updater &Updater::shared(const AppServices &app)
{
    std::call_once(sharedOnce, [&app] { sharedUpdater = new Updater(systemServices(app)); });
    return *sharedUpdater;
}

Updater &Updater::shared()
{
    // AppModel is touched only if no instance exists yet. Building its services must not call
    // either shared(), because entering call_once again on the same flag from inside it would
    // deadlock.
    std::call_once(sharedOnce, [] { sharedUpdater = new Updater(systemServices(AppModel::shared().services())); });
    return *sharedUpdater;
}

// services.banner is dereferenced here, so it must be set even though the field defaults to
// nullptr.
Updater::Updater(Services services, QObject *parent)
    : QObject(parent)
    , m_controller(std::make_unique<UpdateBannerController>(/*startingUpdater=*/true, *services.banner, services.framework))
    , m_panels(std::move(services.panels))
    , m_probeTimeout(services.probeTimeout)
{
}

// Defined here because the header only forward-declares UpdateBannerController, and unique_ptr
// needs the complete type to delete it.
Updater::~Updater() = default;

void Updater::checkNow()
{
    if (m_checking)
        return;
    const std::optional<QUrl> feed = m_controller->updater().feedURL();
    if (!feed) {
        // No probe is started on this path, so m_checking stays false.
        m_controller->checkForUpdates();
        return;
    }
    m_checking = true;
    // Passing this as context runs the continuation in the updater's thread, so the flag needs no
    // lock, and drops it if the updater is destroyed first.
    probeFeed(*feed, m_probeTimeout).then(this, [this](FeedProbe outcome) {
        // Cleared first: the framework's window and the alerts run while a new check may start.
        m_checking = false;
        switch (outcome) {
        case FeedProbe::Reachable:
            m_controller->checkForUpdates();
            break;
        case FeedProbe::NoRelease:
            showAlert(appText(u"You’re up to date"_s),
                      appText(u"%@ %@ is the newest version. %@ checks for updates on its own and will let you know when there’s a new one."_s,
                              {appName(), appVersion(), appName()}));
            break;
        case FeedProbe::Failed:
            showAlert(appText(u"Couldn’t check for updates"_s),
                      appText(u"Check your internet connection and try again. %@ also checks on its own about once a day."_s,
                              {appName()}));
            break;
        }
    });
}

// Only the status matters, so HEAD spares the feed's body. For example, 204 and 405 give
// Reachable, 404 gives NoRelease and 503 gives Failed.
QFuture<FeedProbe> Updater::probeFeed(const QUrl &address, std::chrono::milliseconds timeout)
{
    const HttpExchange::Request request{.url = address, .method = "HEAD", .timeout = timeout, .resourceTimeout = timeout};
    return HttpExchange::send(request).then([](const HttpExchange::Result &result) {
        const auto *response = std::get_if<HttpExchange::Response>(&result);
        // get_if returns null when the result holds something other than a response, so there is
        // no status to judge.
        if (!response)
            return FeedProbe::Failed;
        const int status = response->status;
        // 405 and 501 are what a server answers that does not serve HEAD: the feed is there.
        if ((status >= 200 && status <= 299) || status == 405 || status == 501)
            return FeedProbe::Reachable;
        // A removed or not yet published feed means that no newer release exists.
        if (status == 404 || status == 410)
            return FeedProbe::NoRelease;
        return FeedProbe::Failed;
    });
}

QString Updater::appName()
{
    const QString displayName = QGuiApplication::applicationDisplayName();
    if (!displayName.isEmpty())
        return displayName;
    const QString name = QCoreApplication::applicationName();
    if (!name.isEmpty())
        return name;
    return appText(u"This app"_s);
}

QString Updater::appVersion()
{
    return QCoreApplication::applicationVersion();
}

void Updater::showAlert(const QString &title, const QString &text)
{
    // Qt cannot activate an application as such: its frontmost window stands for it.
    if (!QApplication::activeWindow()) {
        // Only the first visible, unminimized window is raised, which keeps the stacking of the
        // others. If none qualifies, the alert is still shown.
        for (QWidget *window : AppWindows::shared().frontToBack()) {
            if (window->isVisible() && !window->isMinimized()) {
                window->raise();
                window->activateWindow();
                break;
            }
        }
    }
    m_panels->alert(title, text);
}

bool Updater::isChecking() const
{
    return m_checking;
}

UpdateBannerController &Updater::controller() const
{
    return *m_controller;
}
