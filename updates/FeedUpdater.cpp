/*
 * Looks for a newer release in a feed, on a timer or when the user asks, and shows the outcome
 * through the driver. A session goes from Idle to Checking, usually to Waiting while the driver
 * has something on screen, and back to Idle in endSession(). beginCheck() fetches the feed,
 * checked() parses it and picks a release, and answered() carries out the user's choice. m_token
 * changes whenever a session begins or ends, so late replies and callbacks are ignored. The time
 * of the last check and the skipped version are kept in the settings file.
 */
#include "updates/FeedUpdater.h"

#include "menu_baseline/Localization.h"
#include "platform/http/HttpExchange.h"
#include "platform/release_feed/ReleaseFeed.h"
#include "updates/StandardUpdateDriver.h"

#include <QPointer>
#include <QSettings>
#include <algorithm>

using namespace Qt::StringLiterals;

static const QString settingsGroup = u"SoftwareUpdate"_s;
static const QString skippedVersionKey = u"skippedVersion"_s;
static const QString lastCheckKey = u"lastCheck"_s;

static bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https");
}

// The version is what a skip stores, while the short version is what messages show.
static UpdateItem itemFor(const ReleaseFeed::Release &release)
{
    UpdateItem item;
    item.version = release.version;
    item.displayVersion = release.shortVersion;
    item.itemDescription = release.description;
    item.descriptionFormat = release.descriptionFormat;
    item.releaseNotesURL = release.releaseNotes;
    item.infoURL = release.link;
    item.isCritical = release.isCritical;
    return item;
}

FeedUpdater::FeedUpdater(Setup setup, UpdateUserDriver &driver, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_driver(driver)
{
    // Single shot, because the delay is worked out afresh for each round from the stored time of
    // the last check.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FeedUpdater::checkInBackground);
}

SoftwareUpdateFramework FeedUpdater::framework(Setup setup)
{
    const QString language = setup.language;
    return {
        [language] { return std::make_unique<StandardUpdateDriver>(language); },
        [setup](UpdateUserDriver &driver) { return std::make_unique<FeedUpdater>(setup, driver); },
    };
}

std::optional<QString> FeedUpdater::start()
{
    const std::optional<QUrl> feed = feedURL();
    // A missing address is no error: start() succeeds, no timer runs, and a user who asks for a
    // check is told there is no feed.
    if (feed && !isWebAddress(*feed))
        return text(u"The update feed address is not an http or https address: %@"_s, {feed->toDisplayString()});
    m_started = true;
    scheduleNextCheck();
    return std::nullopt;
}

void FeedUpdater::checkForUpdates()
{
    switch (m_session) {
    case Session::Waiting:
        // A result is already on screen, so it is brought forward instead of starting a second
        // session over it.
        if (m_driver.canFocusUpdate())
            m_driver.focusUpdate();
        return;
    case Session::Checking:
        // An automatic check already under way becomes the user's: its outcome is shown.
        if (!m_userInitiated) {
            m_userInitiated = true;
            // The token stays the same, so the reply on its way still counts, and cancelling ends
            // this very session.
            m_driver.userCheckStarted(whileIn(Session::Checking, [this] { endSession(true); }));
        }
        return;
    case Session::Idle:
        beginCheck(/*userInitiated=*/true);
        return;
    }
}

std::optional<QUrl> FeedUpdater::feedURL() const
{
    return m_setup.host.feedURL;
}

void FeedUpdater::checkInBackground()
{
    if (!feedURL())
        return;
    if (m_session != Session::Idle) {
        // An open session is left alone, and the automatic check tries again one interval later.
        m_timer.start(m_setup.checkInterval);
        return;
    }
    beginCheck(/*userInitiated=*/false);
}

std::chrono::milliseconds FeedUpdater::nextCheckDelay(const std::optional<QDateTime> &lastCheck, const QDateTime &now,
                                                      std::chrono::milliseconds firstCheckDelay,
                                                      std::chrono::milliseconds checkInterval)
{
    if (!lastCheck || !lastCheck->isValid())
        return firstCheckDelay;
    // A last check in the future (the clock was set back) waits one interval at most.
    const std::chrono::milliseconds remaining(now.msecsTo(lastCheck->addMSecs(checkInterval.count())));
    // With a first delay of 1 minute and an interval of 24 hours, a check 23 hours ago leaves 1
    // hour. One 30 hours ago gives minus 6 hours, raised to 1 minute. One dated 2 days ahead gives
    // 72 hours, cut to 24.
    return std::max(firstCheckDelay, std::min(remaining, checkInterval));
}

bool FeedUpdater::isInSession() const
{
    return m_session != Session::Idle;
}

std::optional<QString> FeedUpdater::skippedVersion() const
{
    QSettings settings(m_setup.settingsFile, QSettings::IniFormat);
    settings.beginGroup(settingsGroup);
    // A missing key reads as an empty string, which counts as nothing skipped.
    const QString skipped = settings.value(skippedVersionKey).toString();
    if (skipped.isEmpty())
        return std::nullopt;
    return skipped;
}

void FeedUpdater::beginCheck(bool userInitiated)
{
    // The token must change before whileIn() is called below, because the callbacks copy it.
    ++m_token;
    m_session = Session::Checking;
    m_userInitiated = userInitiated;
    if (userInitiated)
        m_driver.userCheckStarted(whileIn(Session::Checking, [this] { endSession(true); }));
    const std::optional<QUrl> feed = feedURL();
    if (!feed) {
        if (!userInitiated) {
            endSession(false);
            return;
        }
        // Said plainly, not as a failure: nothing went wrong, there is simply nothing to ask.
        m_session = Session::Waiting;
        m_driver.noUpdateFeed(
            text(u"This copy of %@ was built without an update feed, so it can’t look for newer versions."_s,
                 {m_setup.host.name}),
            whileIn(Session::Waiting, [this] { endSession(true); }));
        return;
    }
    // The reply carries its session's token. If a check with token 5 is cancelled, the token
    // becomes 6 and the next check uses 7, so the first reply, still holding 5, is dropped.
    const quint64 token = m_token;
    const HttpExchange::Request request{.url = *feed, .timeout = m_setup.timeout, .resourceTimeout = m_setup.timeout};
    HttpExchange::send(request).then(this, [this, token](const HttpExchange::Result &result) {
        if (token != m_token || m_session != Session::Checking)
            return; // cancelled, or taken over by a newer session
        if (const auto *failure = std::get_if<HttpExchange::Failure>(&result)) {
            checked(text(u"The update feed couldn’t be loaded: %@"_s, {failure->description}), {});
            return;
        }
        const auto &response = std::get<HttpExchange::Response>(result);
        if (response.status < 200 || response.status > 299)
            checked(text(u"The update server answered with status %@."_s, {QString::number(response.status)}), {});
        else
            checked(std::nullopt, response.body);
    });
}

void FeedUpdater::checked(const std::optional<QString> &problem, const QByteArray &feed)
{
    {
        // Written before the outcome is looked at, so a failed check counts as a check too and
        // isn't repeated at once. scheduleNextCheck() reads this value, so it has to come first.
        QSettings settings(m_setup.settingsFile, QSettings::IniFormat);
        settings.beginGroup(settingsGroup);
        settings.setValue(lastCheckKey, m_setup.now().toUTC().toString(Qt::ISODateWithMs));
    }
    // This restarts a running timer, so a check by the user also puts off the next automatic one.
    scheduleNextCheck();
    if (problem) {
        showProblem(*problem);
        return;
    }
    const auto parsed = ReleaseFeed::parse(feed);
    if (const auto *error = std::get_if<ReleaseFeed::ParseError>(&parsed)) {
        showProblem(text(u"The update feed couldn’t be read: %@"_s, {error->message}));
        return;
    }
    const Host &host = m_setup.host;
    const QString current = host.version.isEmpty() ? host.shortVersion : host.version;
    // A skipped version stays quiet in the background, but the user who asks is shown it.
    const std::optional<QString> skipped = m_userInitiated ? std::nullopt : skippedVersion();
    const std::optional<ReleaseFeed::Release> newest =
        ReleaseFeed::newest(std::get<QList<ReleaseFeed::Release>>(parsed), current, skipped);
    if (!newest) {
        if (!m_userInitiated) {
            endSession(false);
            return;
        }
        m_session = Session::Waiting;
        m_driver.noUpdateFound(text(u"%@ %@ is the newest version available."_s, {host.name, host.shortVersion}),
                               whileIn(Session::Waiting, [this] { endSession(true); }));
        return;
    }
    const UpdateItem item = itemFor(*newest);
    // Set before the driver is called: a driver that answers at once would otherwise have its
    // callback ignored, since the callbacks only act in Waiting.
    m_session = Session::Waiting;
    // The three callbacks share the current token, so once an answer has ended the session,
    // another one does nothing.
    const UpdateCallback install = whileIn(Session::Waiting, [this, item] { answered(UpdateReply::Install, item); });
    const UpdateCallback skip = whileIn(Session::Waiting, [this, item] { answered(UpdateReply::Skip, item); });
    const UpdateCallback dismiss = whileIn(Session::Waiting, [this, item] { answered(UpdateReply::Dismiss, item); });
    m_driver.updateFound(item, UpdateState{m_userInitiated, UpdateStage::NotDownloaded},
                         [install, skip, dismiss](UpdateReply reply) {
                             switch (reply) {
                             case UpdateReply::Install: install(); break;
                             case UpdateReply::Skip: skip(); break;
                             case UpdateReply::Dismiss: dismiss(); break;
                             }
                         });
}

void FeedUpdater::showProblem(const QString &problem)
{
    // Problems in an automatic check end the session without a message; the stored check time
    // still sets when the next one runs.
    if (!m_userInitiated) {
        endSession(false);
        return;
    }
    m_session = Session::Waiting;
    m_driver.updaterError(problem, whileIn(Session::Waiting, [this] { endSession(true); }));
}

void FeedUpdater::answered(UpdateReply reply, const UpdateItem &item)
{
    switch (reply) {
    case UpdateReply::Install: {
        // Nothing is downloaded here: the release's page says how to get it. When there is no
        // page, or nothing opens it, the user is told rather than left with a silent button.
        const std::optional<QUrl> page = item.infoURL ? item.infoURL : item.releaseNotesURL;
        std::optional<QString> problem;
        if (!page)
            problem = text(u"The update feed gives no page for %@ %@, so there is nothing to open."_s,
                           {m_setup.host.name, item.displayVersion});
        else if (!m_setup.openPage || !m_setup.openPage(*page))
            problem = text(u"Nothing on this desktop opens %@."_s, {page->toDisplayString()});
        // The session stays open while the message shows, and closing the message ends it, so the
        // endSession() below is skipped.
        if (problem) {
            m_session = Session::Waiting;
            m_driver.updaterError(*problem, whileIn(Session::Waiting, [this] { endSession(true); }));
            return;
        }
        break;
    }
    case UpdateReply::Skip: {
        QSettings settings(m_setup.settingsFile, QSettings::IniFormat);
        settings.beginGroup(settingsGroup);
        // There is one key, so skipping another version replaces the earlier one. checked() reads
        // it back only for automatic checks.
        settings.setValue(skippedVersionKey, item.version);
        break;
    }
    case UpdateReply::Dismiss:
        break;
    }
    endSession(true);
}

// `dismiss` is false where an automatic check ends with nothing shown, so the driver has nothing
// to take down.
void FeedUpdater::endSession(bool dismiss)
{
    // The state and token change before the driver is called, so a callback it fires while
    // dismissing finds the session over.
    m_session = Session::Idle;
    ++m_token;
    if (dismiss)
        m_driver.dismissInstallation();
}

// Wraps an action so that it runs only while the updater exists and is still in the session and
// stage it was made for. The driver may therefore hold a callback for longer than either lasts.
// For example, a cancel callback made in Checking does nothing once the session has moved on to
// Waiting.
UpdateCallback FeedUpdater::whileIn(Session session, std::function<void()> action)
{
    return [self = QPointer<FeedUpdater>(this), token = m_token, session, action = std::move(action)] {
        if (self && self->m_token == token && self->m_session == session)
            action();
    };
}

void FeedUpdater::scheduleNextCheck()
{
    if (!m_started || !feedURL())
        return;
    QSettings settings(m_setup.settingsFile, QSettings::IniFormat);
    settings.beginGroup(settingsGroup);
    std::optional<QDateTime> last;
    const QDateTime stored = QDateTime::fromString(settings.value(lastCheckKey).toString(), Qt::ISODateWithMs);
    // A missing or unreadable time leaves this empty, so the check runs after the first-check
    // delay.
    if (stored.isValid())
        last = stored;
    m_timer.start(nextCheckDelay(last, m_setup.now(), m_setup.firstCheckDelay, m_setup.checkInterval));
}

QString FeedUpdater::text(const QString &key, const QStringList &arguments) const
{
    return Localization::textIn(u"updates"_s, m_setup.language, key, arguments);
}
