/*
 * Stands in for both sides of the software-update interface without windows or network. The driver
 * writes what it is told to show as lines of text and keeps the latest callbacks, so a test reads
 * the lines and then plays the user by calling one. The updater counts its calls and returns
 * values the test set. FakeFramework offers both through factories and remembers what they made.
 */
#pragma once
// Fakes of the software-update framework for tests: a driver that records every call with its
// arguments and keeps the callbacks it was given, and an updater that records starts and checks.
// Header only, so the application's tests can use them too.

#include "updates/SoftwareUpdater.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class RecordingDriver final : public UpdateUserDriver {
public:
    void updateFound(const UpdateItem &item, const UpdateState &state, UpdateReplyCallback reply) override
    {
        // Gives "updateFound 1.4 user" for a check the user asked for and "updateFound 1.4" for an
        // automatic one; tests compare this text exactly.
        record(QStringLiteral("updateFound %1%2").arg(item.displayVersion, state.userInitiated ? QStringLiteral(" user") : QString()));
        lastItem = item;
        lastState = state;
        lastReply = std::move(reply);
    }
    // Not recorded, so asking it leaves the call counts alone.
    bool canFocusUpdate() const override { return focusable; }
    void focusUpdate() override { record(QStringLiteral("focusUpdate")); }
    void dismissInstallation() override { record(QStringLiteral("dismissInstallation")); }
    void permissionRequest(const UpdatePermissionRequest &request, UpdatePermissionCallback reply) override
    {
        record(QStringLiteral("permissionRequest ") + request.appName);
        lastPermission = std::move(reply);
    }
    void userCheckStarted(UpdateCallback cancellation) override { keep(QStringLiteral("userCheckStarted"), std::move(cancellation)); }
    void releaseNotesDownloaded(const QByteArray &data) override { record(QStringLiteral("releaseNotesDownloaded ") + QString::fromUtf8(data)); }
    void releaseNotesFailed(const QString &error) override { record(QStringLiteral("releaseNotesFailed ") + error); }
    void noUpdateFound(const QString &error, UpdateCallback acknowledgement) override
    {
        keep(QStringLiteral("noUpdateFound ") + error, std::move(acknowledgement));
    }
    void updaterError(const QString &error, UpdateCallback acknowledgement) override
    {
        keep(QStringLiteral("updaterError ") + error, std::move(acknowledgement));
    }
    void noUpdateFeed(const QString &message, UpdateCallback acknowledgement) override
    {
        keep(QStringLiteral("noUpdateFeed ") + message, std::move(acknowledgement));
    }
    void downloadStarted(UpdateCallback cancellation) override { keep(QStringLiteral("downloadStarted"), std::move(cancellation)); }
    void expectedDownloadLength(quint64 length) override { record(QStringLiteral("expectedDownloadLength %1").arg(length)); }
    void downloadDataReceived(quint64 length) override { record(QStringLiteral("downloadDataReceived %1").arg(length)); }
    void extractionStarted() override { record(QStringLiteral("extractionStarted")); }
    void extractionProgress(double fraction) override { record(QStringLiteral("extractionProgress %1").arg(fraction)); }
    void readyToInstall(UpdateReplyCallback reply) override
    {
        record(QStringLiteral("readyToInstall"));
        // Shares its slot with updateFound, whose reply can no longer be reached through lastReply
        // after this.
        lastReply = std::move(reply);
    }
    void installing(bool applicationTerminated, UpdateCallback retryTerminating) override
    {
        // The flag is recorded as a number: "installing 1" when the application has ended,
        // "installing 0" when not.
        keep(QStringLiteral("installing %1").arg(applicationTerminated), std::move(retryTerminating));
    }
    void installedAndRelaunched(bool relaunched, UpdateCallback acknowledgement) override
    {
        keep(QStringLiteral("installedAndRelaunched %1").arg(relaunched), std::move(acknowledgement));
    }

    /// Each call, with its arguments, in order.
    QStringList calls;
    bool focusable = true;
    std::optional<UpdateItem> lastItem;
    std::optional<UpdateState> lastState;
    // Empty until a call supplies one, and calling an empty std::function throws, so a test must
    // wait for that call first.
    UpdateReplyCallback lastReply;
    UpdatePermissionCallback lastPermission;
    UpdateCallback lastCallback; ///< the last cancellation, acknowledgement or retry

private:
    void record(const QString &call) { calls.append(call); }
    // One slot serves cancellations, acknowledgements and retries, so after userCheckStarted and
    // then updaterError, lastCallback acknowledges the error.
    void keep(const QString &call, UpdateCallback callback)
    {
        record(call);
        lastCallback = std::move(callback);
    }
};

class FakeUpdater final : public SoftwareUpdater {
public:
    std::optional<QString> start() override
    {
        // The attempt is counted even when startError makes it fail.
        ++starts;
        return startError;
    }
    void checkForUpdates() override { ++checks; }
    std::optional<QUrl> feedURL() const override { return feed; }

    std::optional<QUrl> feed;
    std::optional<QString> startError;
    int starts = 0;
    int checks = 0;
};

/// A framework of fakes: the standard driver and the updater it makes are kept in `standard` and
/// `updater` (owned by whoever asked for them).
struct FakeFramework {
    // Both factories capture this object's address, so it must stay alive and in place while they
    // may be called.
    SoftwareUpdateFramework framework()
    {
        return {
            [this] {
                auto driver = std::make_unique<RecordingDriver>();
                // Taken before the move below, which leaves the local pointer null.
                standard = driver.get();
                return std::unique_ptr<UpdateUserDriver>(std::move(driver));
            },
            [this](UpdateUserDriver &driver) {
                auto made = std::make_unique<FakeUpdater>();
                // Copied when the updater is made, so set feed and startError beforehand; later
                // changes here don't reach it.
                made->feed = feed;
                made->startError = startError;
                updater = made.get();
                // Lets a test tell whether the updater was given the standard driver or another
                // one.
                givenDriver = &driver;
                return std::unique_ptr<SoftwareUpdater>(std::move(made));
            },
        };
    }
    std::optional<QUrl> feed;
    std::optional<QString> startError;
    // Null until the factories run, replaced when they run again, and dangling once the owner
    // destroys the object.
    RecordingDriver *standard = nullptr;
    FakeUpdater *updater = nullptr;
    UpdateUserDriver *givenDriver = nullptr;
};
