#pragma once
/// The software-update framework's standard user-interface driver on Linux: one plain dialog,
/// "Software Update", that shows the screen of the moment and answers the framework from its
/// buttons. It is not modal; closing it (Escape, the title bar's close button) answers what its
/// most cautious button would: Remind Me Later, Cancel, OK or Don't Check. The dialog carries the
/// framework's bundle identifier (UpdateBannerHost::updaterBundleIdentifier), so the update bar
/// never sits on it and centres it during an installation. Texts come from the update package's
/// tables in the language given. Release notes are shown as plain text. Main thread only.
///
/// Widgets by object name: the dialog "softwareUpdate" with "icon", "heading", "message", "notes"
/// (release notes), "progress", and the buttons of the screen: "skip", "later", "install" (a found
/// update), "openReleaseNotes", "cancel", "ok", "dontCheck", "checkAutomatically", "installLater",
/// "installAndRelaunch", "retry".
///
/// Example:
///     StandardUpdateDriver driver(u"en"_s);
///     driver.noUpdateFound(u"Pellimore 1.3 is the newest version available."_s, acknowledge);
///     // the dialog "You’re up to date!" shows; its OK calls acknowledge once

#include "updates/UpdateUserDriver.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QDialog;
class QPlainTextEdit;
class QProgressBar;

class StandardUpdateDriver final : public QObject, public UpdateUserDriver {
    Q_OBJECT
public:
    /// A driver whose texts are in `language` ("en" or "es"); shows nothing yet.
    explicit StandardUpdateDriver(QString language, QObject *parent = nullptr);
    ~StandardUpdateDriver() override;
    StandardUpdateDriver(const StandardUpdateDriver &) = delete;
    StandardUpdateDriver &operator=(const StandardUpdateDriver &) = delete;

    /// "%@ %@ is available" with the release notes and Skip This Version (not for a critical
    /// update), Remind Me Later and Install Update (Learn More… for an information-only one).
    void updateFound(const UpdateItem &item, const UpdateState &state, UpdateReplyCallback reply) override;
    bool canFocusUpdate() const override { return true; }
    /// Shows, raises and activates the dialog, when one is open.
    void focusUpdate() override;
    /// Closes the dialog without answering anything.
    void dismissInstallation() override;
    void permissionRequest(const UpdatePermissionRequest &request, UpdatePermissionCallback reply) override;
    void userCheckStarted(UpdateCallback cancellation) override;
    /// The notes of the update on show, read as HTML.
    void releaseNotesDownloaded(const QByteArray &data) override;
    void releaseNotesFailed(const QString &error) override;
    void noUpdateFound(const QString &error, UpdateCallback acknowledgement) override;
    void updaterError(const QString &error, UpdateCallback acknowledgement) override;
    /// "Updates aren’t set up", with the message and OK.
    void noUpdateFeed(const QString &message, UpdateCallback acknowledgement) override;
    void downloadStarted(UpdateCallback cancellation) override;
    void expectedDownloadLength(quint64 length) override;
    void downloadDataReceived(quint64 length) override;
    void extractionStarted() override;
    void extractionProgress(double fraction) override;
    void readyToInstall(UpdateReplyCallback reply) override;
    void installing(bool applicationTerminated, UpdateCallback retryTerminating) override;
    void installedAndRelaunched(bool relaunched, UpdateCallback acknowledgement) override;

    /// The dialog on show, or nullptr.
    QDialog *window() const;

private:
    struct Button {
        QString name;
        QString title;
        std::function<void()> press;
        bool closes = true;    ///< pressing it ends the screen
        bool isDefault = false;
    };
    struct Screen {
        QString heading;
        QString message;
        std::optional<QString> notes;        ///< a notes box, with this text
        std::optional<QUrl> notesAddress;    ///< an Open Release Notes button
        bool showsProgress = false;
        QList<Button> buttons;
        std::function<void()> onClose;       ///< what closing the dialog answers
    };

    void show(Screen screen);
    /// A busy screen whose Cancel (or closing) calls `cancellation`.
    void showCancellable(const QString &heading, UpdateCallback cancellation);
    /// A message whose default OK (or closing) calls `acknowledgement`.
    void showAcknowledged(const QString &heading, const QString &message, UpdateCallback acknowledgement);
    void close();
    void setProgress(double fraction);
    QString text(const QString &key, const QStringList &arguments = {}) const;

    QString m_language;
    QPointer<QDialog> m_window;
    QPointer<QPlainTextEdit> m_notes;
    QPointer<QProgressBar> m_progress;
    std::function<void()> m_onClose;
    quint64 m_expectedLength = 0;
    quint64 m_receivedLength = 0;
};
