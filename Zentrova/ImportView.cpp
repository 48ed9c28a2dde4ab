/*
 * Shows the items of an import request as cards, collects a choice for each and hands the result
 * to the model. Cards write their choice into m_items, from which the button's title, the replace
 * question and the import itself are all derived. A click goes through importClicked(), a
 * confirmation if something would be replaced, startImport() and finally done(), which Cancel
 * reaches as well. Alongside this the sheet follows its parent's window, hiding and returning with
 * it by way of the event filter and m_awayWithWindow.
 */
#include "ImportView.h"

#include "Zentrova/AppModel.h"
#include "Zentrova/DetailParts.h"
#include "Zentrova/ElidedLabel.h"
#include "Zentrova/ImportItemCard.h"
#include "Zentrova/ImportReview.h"
#include "Zentrova/TextStyle.h"
#include "Zentrova/Tints.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// m_items is filled from m_request because `request` has already been moved from. Members are
// initialised in the order of their declaration, so m_request has to be declared before m_items.
ImportView::ImportView(AppModel &model, ImportRequest request, QWidget *parent)
    : QDialog(parent), m_model(model), m_request(std::move(request)), m_items(m_request.items)
{
    setObjectName(u"importView"_s);
    setWindowTitle(ImportReview::title(m_items.size()));
    setFixedSize(680, 640);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->setSpacing(2);
    auto *title = new ElidedLabel(ImportReview::title(m_items.size()), this);
    title->setObjectName(u"importTitle"_s);
    title->setFont(TextStyles::font(TextStyle::Title2, font(), QFont::Bold));
    header->addWidget(title);
    auto *subtitle = new ElidedLabel(ImportReview::subtitle(), this);
    subtitle->setObjectName(u"importSubtitle"_s);
    subtitle->setFont(TextStyles::font(TextStyle::Callout, font()));
    subtitle->setMaximumLines(2);
    QPalette secondary = subtitle->palette();
    secondary.setColor(QPalette::WindowText, Tints::secondary(palette()));
    subtitle->setPalette(secondary);
    header->addWidget(subtitle);
    stack->addLayout(header);
    stack->addWidget(divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"importScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the cards' width the same whether or not they overflow.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *column = new QWidget(scroll);
    column->setObjectName(u"importCards"_s);
    auto *cards = new QVBoxLayout(column);
    cards->setContentsMargins(20, 20, 20, 20);
    cards->setSpacing(12);
    const AppServices &services = m_model.services();
    const ImportItemCard::Context context{services.home, services.locale, services.timeZone};
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        auto *card = new ImportItemCard(m_items[index], context, column);
        // The index is captured by value and stays right only as long as m_items is neither
        // reordered nor shortened while the sheet lives.
        connect(card, &ImportItemCard::choiceChanged, this, [this, index](ImportItem::Choice choice) {
            m_items[index].choice = choice;
            updateImportButton();
        });
        cards->addWidget(card);
        m_cards.append(card);
    }
    // Takes up the spare height, so a few cards sit at the top instead of spreading out.
    cards->addStretch(1);
    scroll->setWidget(column);
    stack->addWidget(scroll, 1);
    stack->addWidget(divider(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    m_turnOn = new QCheckBox(u"Turn imported tasks on"_s, this);
    m_turnOn->setObjectName(u"turnOn"_s);
    m_turnOn->setChecked(true);
    m_turnOn->setToolTip(u"Off: the plists are added but not loaded; turn them on from the list."_s);
    footer->addWidget(m_turnOn);
    footer->addStretch(1);
    m_cancel = new QPushButton(u"Cancel"_s, this);
    m_cancel->setObjectName(u"cancelImport"_s);
    // In a dialog a focused auto-default button takes over the Return key; switching that off
    // leaves Return to the import button.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(m_cancel);
    m_import = new QPushButton(this);
    m_import->setObjectName(u"importButton"_s);
    m_import->setDefault(true);
    DetailParts::makeProminent(m_import);
    connect(m_import, &QPushButton::clicked, this, &ImportView::importClicked);
    footer->addWidget(m_import);
    stack->addLayout(footer);

    // The import button was made without a text; this gives it its first title and enabled state.
    updateImportButton();

    if (parent) {
        m_window = parent->window();
        // Show and Hide of the parent's window arrive in eventFilter(). Without a parent there is
        // no window to follow, and the sheet behaves as a plain dialog.
        m_window->installEventFilter(this);
    }
}

// Showing the sheet while its window is hidden is only noted in m_awayWithWindow; eventFilter()
// makes up for it when the window appears. Any other call clears the note, so a sheet that is
// hidden on purpose while its window is away does not come back with it.
void ImportView::setVisible(bool visible)
{
    if (visible && m_window && !m_window->isVisible()) {
        m_awayWithWindow = true;
        return;
    }
    m_awayWithWindow = false;
    QDialog::setVisible(visible);
}

bool ImportView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show && m_awayWithWindow) {
            // Qt marks a window visible before it sends Show, so this call passes the check in
            // setVisible() and clears the flag.
            setVisible(true);
        } else if (event->type() == QEvent::Hide && !event->spontaneous() && isVisible()) {
            // A window minimised by the window manager takes its sheets along by itself.
            QDialog::setVisible(false);
            // The hide above goes straight to QDialog, since this class's setVisible() would treat
            // it as a deliberate one. The flag then brings the sheet back at the window's next
            // Show, with its choices intact.
            m_awayWithWindow = true;
        }
    }
    // The event is only observed here; the window must still receive it.
    return QDialog::eventFilter(watched, event);
}

bool ImportView::turnOn() const
{
    return m_turnOn->isChecked();
}

// Has to run after every change to a choice or to m_importing, as nothing else refreshes the
// button. It is enabled with, say, 3 importable items and no import running, and disabled with 0
// items or during an import.
void ImportView::updateImportButton()
{
    const qsizetype importable = ImportReview::importableCount(m_items);
    m_import->setText(ImportReview::importButtonTitle(importable));
    m_import->setEnabled(importable > 0 && !m_importing);
}

// Starts the import at once when no item replaces anything; otherwise the import waits for the
// answer to a warning.
void ImportView::importClicked()
{
    const qsizetype replacing = ImportReview::replaceCount(m_items);
    if (replacing == 0) {
        startImport();
        return;
    }
    // A question is already open, so another click must not stack a second one on it.
    if (m_confirmation)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, ImportReview::replaceTitle(replacing),
                                ImportReview::replaceTitle(replacing), QMessageBox::NoButton, this);
    box->setObjectName(u"replaceConfirmation"_s);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(ImportReview::replaceMessage(replacing));
    // Blocks the sheet but not the event loop: open() returns immediately and the answer arrives
    // through buttonClicked.
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *cancel = box->addButton(u"Cancel"_s, QMessageBox::RejectRole);
    cancel->setObjectName(u"cancelReplace"_s);
    QPushButton *replace = box->addButton(u"Replace"_s, QMessageBox::DestructiveRole);
    replace->setObjectName(u"confirmReplace"_s);
    // Both Return and Escape lead to Cancel, so replacing takes a deliberate choice of the other
    // button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::buttonClicked, this, [this, replace](QAbstractButton *button) {
        if (button == replace)
            startImport();
    });
    m_confirmation = box;
    box->open();
}

void ImportView::startImport()
{
    // Keeps one sheet from running two imports at the same time.
    if (m_importing)
        return;
    m_importing = true;
    updateImportButton();
    // The watcher belongs to the sheet: a sheet cancelled meanwhile hears nothing, and the model
    // still finishes the import and reports it.
    auto *watcher = new QFutureWatcher<void>(this);
    m_watcher = watcher;
    // Connected before setFuture(), so that even a future that finishes very quickly is noticed.
    connect(watcher, &QFutureWatcher<void>::finished, this, [this] {
        m_importing = false;
        updateImportButton();
        done(QDialog::Accepted);
    });
    // The check box is read at this moment; toggling it later has no effect on the running import.
    watcher->setFuture(m_model.performImport(m_items, m_turnOn->isChecked()));
}

// Both ways out pass here: Cancel through reject(), and a finished import through the watcher's
// handler. On either, the watcher is let go before the dialog closes.
void ImportView::done(int result)
{
    if (m_watcher) {
        // Cancelled during the import, the sheet is gone for the user: the model alone reports.
        m_watcher->disconnect(this);
        // Deleted later because this may be running inside the watcher's own finished signal.
        m_watcher->deleteLater();
        m_watcher = nullptr;
        m_importing = false;
        updateImportButton();
    }
    QDialog::done(result);
}
