#pragma once
/// The software-update framework's user-interface driver: the object that shows every screen of an
/// update session. The framework calls one operation per event, on the main thread, and where it
/// passes a callback it waits until the driver (or whoever the driver hands it to) calls it.
/// StandardUpdateDriver shows them as plain dialogs; UpdateBannerUserDriver shows a background
/// update as the update bar and hands everything else to a standard driver.
///
/// Example:
///     class Recorder final : public UpdateUserDriver { ... };   // tests record each call
///     updater.checkForUpdates();   // ... driver.userCheckStarted(cancel), then updateFound(...)

#include "updates/SoftwareUpdate.h"

#include <QByteArray>
#include <QString>

class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;

    /// An update was found; `reply` answers it.
    virtual void updateFound(const UpdateItem &item, const UpdateState &state, UpdateReplyCallback reply) = 0;
    /// Whether focusUpdate() is implemented; the framework calls it only then.
    virtual bool canFocusUpdate() const { return false; }
    /// Brings the update being shown to the user's attention.
    virtual void focusUpdate() {}
    /// The framework ends the session: every screen of it goes, unanswered callbacks are dropped.
    virtual void dismissInstallation() = 0;
    /// May the framework check for updates on its own?
    virtual void permissionRequest(const UpdatePermissionRequest &request, UpdatePermissionCallback reply) = 0;
    /// A check the user asked for has started; `cancellation` stops it.
    virtual void userCheckStarted(UpdateCallback cancellation) = 0;
    /// The release notes of the found update arrived.
    virtual void releaseNotesDownloaded(const QByteArray &data) = 0;
    virtual void releaseNotesFailed(const QString &error) = 0;
    /// A check the user asked for found nothing newer; `error` says so as a sentence.
    virtual void noUpdateFound(const QString &error, UpdateCallback acknowledgement) = 0;
    virtual void updaterError(const QString &error, UpdateCallback acknowledgement) = 0;
    /// A check the user asked for cannot be made: this copy of the application has no update feed.
    /// `message` says so; it is information for the user, not an error.
    virtual void noUpdateFeed(const QString &message, UpdateCallback acknowledgement) = 0;
    virtual void downloadStarted(UpdateCallback cancellation) = 0;
    virtual void expectedDownloadLength(quint64 length) = 0;
    virtual void downloadDataReceived(quint64 length) = 0;
    virtual void extractionStarted() = 0;
    /// `fraction` from 0 to 1.
    virtual void extractionProgress(double fraction) = 0;
    virtual void readyToInstall(UpdateReplyCallback reply) = 0;
    /// `retryTerminating` asks the application to quit again when it did not.
    virtual void installing(bool applicationTerminated, UpdateCallback retryTerminating) = 0;
    virtual void installedAndRelaunched(bool relaunched, UpdateCallback acknowledgement) = 0;

protected:
    UpdateUserDriver() = default;
    UpdateUserDriver(const UpdateUserDriver &) = default;
    UpdateUserDriver &operator=(const UpdateUserDriver &) = default;
};
