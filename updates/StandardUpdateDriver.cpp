/*
 * Turns each call from the update framework into a description of one screen and draws it in a
 * single dialog. The callbacks fill in a Screen and hand it to show(), which makes the dialog on
 * first use and swaps its content after that. Answers travel back through a button's press or,
 * when the dialog is closed instead, through m_onClose; a closing button clears m_onClose before
 * it answers, so only one of them speaks. Progress and downloaded notes go straight to the current
 * screen's widgets and are dropped when it has none.
 */
#include "updates/StandardUpdateDriver.h"

#include "menu_baseline/Localization.h"
#include "menu_baseline/Titles.h"
#include "updates/UpdateBanner.h"
#include "updates/UpdateBannerHost.h"
#include "updates/UpdateBannerLogic.h"
#include "updates/UpdateBannerView.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The dialog's measures, in points: its least width (it grows for long button rows), the icon,
// the notes box.
static const int dialogWidth = 480;
static const int iconSize = 48;
static const int notesHeight = 180;
// The progress bar counts in thousandths.
static const int progressSteps = 1000;

// The framework's texts, and an error's, are shown as written: plain text, wrapped.
static QLabel *textLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

StandardUpdateDriver::StandardUpdateDriver(QString language, QObject *parent)
    : QObject(parent)
    , m_language(std::move(language))
{
}

StandardUpdateDriver::~StandardUpdateDriver()
{
    // The dialog has no parent, so the driver deletes it. The pending answer is dropped first, so
    // destroying the driver answers nothing.
    m_onClose = nullptr;
    delete m_window;
}

void StandardUpdateDriver::updateFound(const UpdateItem &item, const UpdateState &, UpdateReplyCallback reply)
{
    // Binds one reply value into the argument-free function a button or onClose takes. The
    // callback is copied, since a press can come long after this call returns.
    const auto answer = [reply](UpdateReply value) { return [reply, value] { reply(value); }; };
    Screen screen;
    screen.heading = text(u"%@ %@ is available"_s, {UpdateBanner::appName(), item.displayVersion});
    // Either sentence may be missing: version 1.3 and a critical update give "You have version
    // 1.3. This is an important update.", while an unknown version and an ordinary update leave
    // the message empty, and show() then makes no label.
    QStringList message;
    const QString current = UpdateBanner::appVersion();
    if (!current.isEmpty())
        message.append(text(u"You have version %@."_s, {current}));
    if (item.isCritical)
        message.append(text(u"This is an important update."_s));
    screen.message = message.join(u' ');
    const QString notes = UpdateBannerLogic::notesText(item.itemDescription, item.descriptionFormat);
    if (!notes.isEmpty())
        screen.notes = notes;
    screen.notesAddress = item.releaseNotesURL ? item.releaseNotesURL : item.fullReleaseNotesURL;
    if (!item.isCritical)
        screen.buttons.append({u"skip"_s, text(u"Skip This Version"_s), answer(UpdateReply::Skip)});
    screen.buttons.append({u"later"_s, text(u"Remind Me Later"_s), answer(UpdateReply::Dismiss)});
    const QString install = item.isInformationOnly ? text(u"Learn More…"_s) : text(u"Install Update"_s);
    screen.buttons.append({u"install"_s, install, answer(UpdateReply::Install), true, true});
    screen.onClose = answer(UpdateReply::Dismiss);
    show(std::move(screen));
}

void StandardUpdateDriver::focusUpdate()
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void StandardUpdateDriver::dismissInstallation()
{
    close();
}

// Only Check Automatically answers true. Don't Check and closing the dialog both answer false, so
// getting rid of the question never agrees to it.
void StandardUpdateDriver::permissionRequest(const UpdatePermissionRequest &request, UpdatePermissionCallback reply)
{
    Screen screen;
    screen.heading = text(u"Check for updates automatically?"_s);
    screen.message = text(u"Should %@ check for updates on its own? You can also check at any time with Check for Updates…"_s,
                          {request.appName});
    screen.buttons.append({u"dontCheck"_s, text(u"Don’t Check"_s), [reply] { reply(false); }});
    screen.buttons.append({u"checkAutomatically"_s, text(u"Check Automatically"_s), [reply] { reply(true); }, true, true});
    screen.onClose = [reply] { reply(false); };
    show(std::move(screen));
}

void StandardUpdateDriver::userCheckStarted(UpdateCallback cancellation)
{
    showCancellable(text(u"Checking for updates…"_s), std::move(cancellation));
}

void StandardUpdateDriver::releaseNotesDownloaded(const QByteArray &data)
{
    // show() and close() clear m_notes, so notes that arrive once the dialog has closed or moved
    // on to a screen without a notes box are dropped.
    if (m_notes)
        m_notes->setPlainText(UpdateBannerLogic::notesText(QString::fromUtf8(data), u"html"_s));
}

void StandardUpdateDriver::releaseNotesFailed(const QString &error)
{
    if (m_notes)
        m_notes->setPlainText(text(u"The release notes couldn’t be loaded: %@"_s, {error}));
}

void StandardUpdateDriver::noUpdateFound(const QString &error, UpdateCallback acknowledgement)
{
    showAcknowledged(text(u"You’re up to date!"_s), error, std::move(acknowledgement));
}

void StandardUpdateDriver::updaterError(const QString &error, UpdateCallback acknowledgement)
{
    showAcknowledged(text(u"Update Error"_s), error, std::move(acknowledgement));
}

void StandardUpdateDriver::noUpdateFeed(const QString &message, UpdateCallback acknowledgement)
{
    showAcknowledged(text(u"Updates aren’t set up"_s), message, std::move(acknowledgement));
}

void StandardUpdateDriver::downloadStarted(UpdateCallback cancellation)
{
    // Both counts start again, so a second download doesn't begin with the first one's bytes. The
    // bar stays busy until a length above zero is announced.
    m_expectedLength = 0;
    m_receivedLength = 0;
    showCancellable(text(u"Downloading update…"_s), std::move(cancellation));
}

void StandardUpdateDriver::expectedDownloadLength(quint64 length)
{
    m_expectedLength = length;
    m_receivedLength = 0;
    if (length > 0)
        setProgress(0);
}

void StandardUpdateDriver::downloadDataReceived(quint64 length)
{
    // Chunks add up, capped at the announced length: with 4000 expected, 1000 bytes give 0.25, and
    // 9000 more give 4000 / 4000 = 1.0 rather than 2.5.
    m_receivedLength += length;
    if (m_expectedLength > 0)
        setProgress(double(std::min(m_receivedLength, m_expectedLength)) / double(m_expectedLength));
}

void StandardUpdateDriver::extractionStarted()
{
    Screen screen;
    screen.heading = text(u"Preparing to install…"_s);
    screen.showsProgress = true;
    show(std::move(screen));
}

void StandardUpdateDriver::extractionProgress(double fraction)
{
    setProgress(fraction);
}

void StandardUpdateDriver::readyToInstall(UpdateReplyCallback reply)
{
    Screen screen;
    screen.heading = text(u"Ready to install"_s);
    screen.message = text(u"The update is ready. Install it now and restart %@?"_s, {UpdateBanner::appName()});
    screen.buttons.append({u"installLater"_s, text(u"Install Later"_s), [reply] { reply(UpdateReply::Dismiss); }});
    screen.buttons.append(
        {u"installAndRelaunch"_s, text(u"Install and Relaunch"_s), [reply] { reply(UpdateReply::Install); }, true, true});
    screen.onClose = [reply] { reply(UpdateReply::Dismiss); };
    show(std::move(screen));
}

void StandardUpdateDriver::installing(bool applicationTerminated, UpdateCallback retryTerminating)
{
    Screen screen;
    screen.heading = text(u"Installing update…"_s);
    screen.showsProgress = true;
    // Try Again leaves the screen open, so it can be pressed repeatedly until a later call
    // replaces the screen. With no onClose set, closing the dialog here retries nothing.
    if (!applicationTerminated) {
        screen.message = text(u"%@ couldn’t quit to finish the update."_s, {UpdateBanner::appName()});
        screen.buttons.append({u"retry"_s, text(u"Try Again"_s), retryTerminating, /*closes=*/false, true});
    }
    show(std::move(screen));
}

void StandardUpdateDriver::installedAndRelaunched(bool relaunched, UpdateCallback acknowledgement)
{
    showAcknowledged(text(u"Update installed"_s),
                     relaunched ? text(u"%@ was updated and restarted."_s, {UpdateBanner::appName()})
                                : text(u"%@ was updated. The new version starts next time."_s, {UpdateBanner::appName()}),
                     std::move(acknowledgement));
}

QDialog *StandardUpdateDriver::window() const
{
    return m_window;
}

void StandardUpdateDriver::showCancellable(const QString &heading, UpdateCallback cancellation)
{
    Screen screen;
    screen.heading = heading;
    screen.showsProgress = true;
    // The button takes a copy before onClose takes the original; moving first could leave Cancel
    // with an empty function. Cancel isn't the default button, so Enter doesn't trigger it.
    screen.buttons.append({u"cancel"_s, text(u"Cancel"_s), cancellation});
    screen.onClose = std::move(cancellation);
    show(std::move(screen));
}

void StandardUpdateDriver::showAcknowledged(const QString &heading, const QString &message,
                                            UpdateCallback acknowledgement)
{
    Screen screen;
    screen.heading = heading;
    screen.message = message;
    screen.buttons.append({u"ok"_s, text(u"OK"_s), acknowledgement, /*closes=*/true, /*isDefault=*/true});
    screen.onClose = std::move(acknowledgement);
    show(std::move(screen));
}

void StandardUpdateDriver::show(Screen screen)
{
    // One dialog per session: a new screen replaces the old one's content in place, and whatever
    // the old screen waited for is no longer answered by closing.
    m_onClose = std::move(screen.onClose);
    if (!m_window) {
        m_window = new QDialog;
        m_window->setObjectName(u"softwareUpdate"_s);
        // Closing must only hide the dialog, as close() decides when it is deleted.
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->setProperty(UpdateBannerHost::bundleIdentifierProperty,
                              QString::fromLatin1(UpdateBannerHost::updaterBundleIdentifier));
        m_window->setWindowTitle(text(u"Software Update"_s));
        (new QHBoxLayout(m_window))->setSizeConstraint(QLayout::SetMinimumSize);
        // Escape and the title bar's close button end up here. The answer is taken out first
        // because close() clears m_onClose, and called last because it may bring up the next
        // screen, which close() would otherwise take down again.
        connect(m_window, &QDialog::rejected, this, [this] {
            const std::function<void()> answer = std::exchange(m_onClose, nullptr);
            close();
            if (answer)
                answer();
        });
    }
    if (QLayoutItem *old = m_window->layout()->takeAt(0)) {
        if (QWidget *content = old->widget()) {
            // Out of the dialog at once, so only the new screen's widgets are found in it; deleted
            // later, as one of its own buttons may be what led here.
            content->hide();
            content->setParent(nullptr);
            content->deleteLater();
        }
        delete old;
    }

    auto *content = new QWidget(m_window);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *icon = new QLabel(content);
    icon->setObjectName(u"icon"_s);
    const QIcon appIcon = QApplication::windowIcon();
    const QIcon shown = appIcon.isNull()
        ? QIcon::fromTheme(u"system-software-update"_s, m_window->style()->standardIcon(QStyle::SP_ArrowDown))
        : appIcon;
    icon->setPixmap(shown.pixmap(iconSize, iconSize));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    QLabel *heading = textLabel(u"heading"_s, screen.heading, content);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading->setFont(bold);
    column->addWidget(heading);
    if (!screen.message.isEmpty())
        column->addWidget(textLabel(u"message"_s, screen.message, content));
    // The old box can live on until its deferred deletion, so the QPointer wouldn't clear itself
    // in time. The same holds for m_progress below.
    m_notes = nullptr;
    if (screen.notes) {
        m_notes = new QPlainTextEdit(content);
        m_notes->setObjectName(u"notes"_s);
        m_notes->setReadOnly(true);
        m_notes->setPlainText(*screen.notes);
        m_notes->setFixedHeight(notesHeight);
        column->addWidget(m_notes);
    }
    m_progress = nullptr;
    if (screen.showsProgress) {
        m_progress = new QProgressBar(content);
        m_progress->setObjectName(u"progress"_s);
        m_progress->setRange(0, 0); // busy until a fraction is known
        m_progress->setTextVisible(false);
        column->addWidget(m_progress);
    }
    auto *buttons = new QHBoxLayout;
    if (screen.notesAddress) {
        auto *open = new QPushButton(Titles::literal(text(u"Open Release Notes"_s)), content);
        open->setObjectName(u"openReleaseNotes"_s);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one of them. Turned off for each button, Enter goes to the one marked isDefault,
        // or to none.
        open->setAutoDefault(false);
        open->setFlat(true);
        const QUrl address = *screen.notesAddress;
        connect(open, &QPushButton::clicked, this, [address] { UpdateBannerView::openNotesAddress(address); });
        buttons->addWidget(open);
    }
    buttons->addStretch();
    for (const Button &button : screen.buttons) {
        auto *push = new QPushButton(Titles::literal(button.title), content);
        push->setObjectName(button.name);
        push->setAutoDefault(false);
        push->setDefault(button.isDefault);
        // A closing button drops m_onClose so that only its own press answers, and closes the
        // dialog before calling press. The order matters: press may lead straight to show(), which
        // then makes a fresh dialog, and closing afterwards would remove that new screen. The
        // button outlives the call because close() only schedules the deletion.
        connect(push, &QPushButton::clicked, this, [this, press = button.press, closes = button.closes] {
            if (closes) {
                m_onClose = nullptr;
                close();
            }
            if (press)
                press();
        });
        buttons->addWidget(push);
    }
    column->addLayout(buttons);
    row->addLayout(column, 1);
    m_window->layout()->addWidget(content);
    // Shown now, so an open dialog measures the new screen rather than none.
    content->show();
    // The layout's minimum size replaces the window's own, so the least width goes on the content;
    // the height is what the wrapped words need at the width the dialog opens with.
    const QMargins margins = m_window->layout()->contentsMargins();
    // The margins are taken off so that the dialog as a whole keeps the least width: margins of 10
    // on either side would leave the content 480 - 20 = 460.
    content->setMinimumWidth(dialogWidth - margins.left() - margins.right());
    // The layout settles now, so the size hint below counts the new content. heightForWidth()
    // gives -1 when no height depends on width; the size hint's own height serves then.
    m_window->layout()->activate();
    const int width = m_window->sizeHint().width();
    const int height = m_window->heightForWidth(width);
    m_window->resize(width, height > 0 ? height : m_window->sizeHint().height());

    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void StandardUpdateDriver::close()
{
    m_onClose = nullptr;
    m_notes = nullptr;
    m_progress = nullptr;
    if (!m_window)
        return;
    QDialog *window = m_window;
    // Forgotten before it is gone, so a show() that follows at once makes a new dialog rather than
    // refilling one due for deletion.
    m_window = nullptr;
    // Cut off before hiding, so a late rejected signal from this dialog cannot take the answer of
    // the next one.
    window->disconnect(this);
    // The window may be closing from one of its own buttons: it goes once that click is over.
    window->hide();
    window->deleteLater();
}

void StandardUpdateDriver::setProgress(double fraction)
{
    if (!m_progress)
        return;
    // The first known fraction takes the bar out of its busy state. Fractions outside 0 to 1 are
    // clamped, and the product is cut to a whole step: 0.25 gives 250.
    m_progress->setRange(0, progressSteps);
    m_progress->setValue(int(std::clamp(fraction, 0.0, 1.0) * progressSteps));
}

QString StandardUpdateDriver::text(const QString &key, const QStringList &arguments) const
{
    // The key is the English text, and its %@ places take the arguments in order: Pellimore and
    // 1.4 give "Pellimore 1.4 is available".
    return Localization::textIn(u"updates"_s, m_language, key, arguments);
}
