/*
 * Builds the review dialog, creates its cards on demand and hands the chosen items to the model.
 * The constructor puts a spacer in the column for each item and swaps in the first cards; after
 * that scrolling, resizing and layout changes go through scheduleVisibleCards to
 * buildVisibleCards, which calls card() for the places near the view. A card's new choice is
 * written into m_items, the list that the button, the replace question and the import all read.
 * One index stands for an item, its card and its place in the column, so the places must keep
 * their order.
 */
#include "Zentrova/panes/ImportView.h"

#include "menu_baseline/ProminentButton.h"
#include "Zentrova/detail/DetailParts.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/model/ImportReview.h"
#include "Zentrova/panes/ImportItemCard.h"
#include "Zentrova/widgets/Alerts.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The items are copied from m_request, since the parameter may not be read after the move; this
// works because the class declares m_request before m_items.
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
    Tints::paintText(subtitle, Tints::secondary(palette()));
    header->addWidget(subtitle);
    stack->addLayout(header);
    stack->addWidget(divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"importScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *column = new QWidget(scroll);
    column->setObjectName(u"importCards"_s);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(12);
    // One place per item, in item order: a card, or until it is built a space of a card's usual
    // height, so that the scroll bar covers the whole list from the start.
    m_cards.resize(m_items.size());
    for (qsizetype index = 0; index < m_items.size(); ++index)
        m_column->addItem(new QSpacerItem(0, estimatedCardHeight, QSizePolicy::Minimum, QSizePolicy::Fixed));
    // Takes up the height left over by a short list. It comes after the items, so indexes 0 to
    // size - 1 stay the places of the items.
    m_column->addStretch(1);
    // Three items give cards 0 to 2, twenty give cards 0 to 7; the rest wait for
    // buildVisibleCards.
    for (qsizetype index = 0; index < qMin<qsizetype>(m_items.size(), eagerCards); ++index)
        card(index);
    scroll->setWidget(column);
    m_scroll = scroll;
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ImportView::scheduleVisibleCards);
    column->installEventFilter(this);
    scroll->viewport()->installEventFilter(this);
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
    // Otherwise Return would press Cancel whenever it has the focus; now the key goes on to the
    // default button.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(m_cancel);
    m_import = new QPushButton(this);
    m_import->setObjectName(u"importButton"_s);
    m_import->setDefault(true);
    ProminentButton::apply(m_import);
    connect(m_import, &QPushButton::clicked, this, &ImportView::importClicked);
    footer->addWidget(m_import);
    stack->addLayout(footer);

    updateImportButton();

    if (parent) {
        m_window = parent->window();
        m_window->installEventFilter(this);
    }
}

// While the window is hidden a request to show is only remembered, and eventFilter repeats it when
// the window shows. Any other call clears that memory, so hiding a waiting sheet also stops it
// from coming back.
void ImportView::setVisible(bool visible)
{
    if (visible && m_window && !m_window->isVisible()) {
        m_awayWithWindow = true;
        return;
    }
    m_awayWithWindow = false;
    QDialog::setVisible(visible);
}

ImportItemCard *ImportView::card(qsizetype index)
{
    if (index < 0 || index >= m_cards.size())
        return nullptr;
    if (m_cards[index])
        return m_cards[index];
    const AppServices &services = m_model.services();
    auto *built = new ImportItemCard(m_items[index], {services.home, services.locale, services.timeZone},
                                     m_column->parentWidget());
    // The captured index stays right because the list keeps its length and order for the life of
    // the sheet.
    connect(built, &ImportItemCard::choiceChanged, this, [this, index](ImportItem::Choice choice) {
        m_items[index].choice = choice;
        updateImportButton();
    });
    // takeAt gives the spacer away, so it is deleted here. The card must go in at the same index
    // straight after, or the places below would be one off.
    delete m_column->takeAt(int(index));
    m_column->insertWidget(int(index), built);
    // Now rather than when the layout gets to it, so a card never leaves a gap on screen.
    built->show();
    m_cards[index] = built;
    return built;
}

void ImportView::scheduleVisibleCards()
{
    if (m_visibleCardsScheduled)
        return;
    m_visibleCardsScheduled = true;
    // After the layout has placed what changed: a card built in a space moves the ones below.
    QTimer::singleShot(0, this, [this] {
        // Cleared first, because buildVisibleCards may ask for another pass, which a set flag
        // would swallow.
        m_visibleCardsScheduled = false;
        buildVisibleCards();
    });
}

void ImportView::buildVisibleCards()
{
    if (!m_scroll->isVisible())
        return;
    m_column->activate();
    // The part in view and one view's height below it, so that cards are ready before they show.
    const int top = m_scroll->verticalScrollBar()->value();
    // With the bar at 1000 and a view 400 high, places between 1000 and 1800 get their cards.
    const int bottom = top + 2 * m_scroll->viewport()->height();
    // The places are in order down the column: find the first that reaches into view by halving.
    qsizetype first = 0;
    qsizetype last = m_cards.size();
    // Places before first end above the view, and those from last on reach into it or lie below.
    // Ten thousand items take at most 14 rounds; when no place reaches the view, first ends at the
    // size and the loop below does nothing.
    while (first < last) {
        const qsizetype middle = first + (last - first) / 2;
        if (m_column->itemAt(int(middle))->geometry().bottom() < top)
            first = middle + 1;
        else
            last = middle;
    }
    // A pass that builds nothing asks for no further one, so the chain ends.
    bool built = false;
    for (qsizetype index = first; index < m_cards.size(); ++index) {
        if (m_column->itemAt(int(index))->geometry().top() > bottom)
            break;
        if (!m_cards[index]) {
            card(index);
            built = true;
        }
    }
    // A card shorter than its space pulls more places into view.
    if (built)
        scheduleVisibleCards();
}

bool ImportView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && (watched == m_scroll->widget() || watched == m_scroll->viewport())
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest))
        scheduleVisibleCards();
    if (watched == m_window) {
        if (event->type() == QEvent::Show && m_awayWithWindow) {
            setVisible(true);
        } else if (event->type() == QEvent::Hide && !event->spontaneous() && isVisible()) {
            // A window minimised by the window manager takes its sheets along by itself.
            QDialog::setVisible(false);
            // Set after the sheet was hidden through the base class, without done(): finished is
            // not emitted, and the window's next Show brings the sheet back.
            m_awayWithWindow = true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ImportView::turnOn() const
{
    return m_turnOn->isChecked();
}

void ImportView::updateImportButton()
{
    const qsizetype importable = ImportReview::importableCount(m_items);
    m_import->setText(ImportReview::importButtonTitle(importable));
    m_import->setEnabled(importable > 0 && !m_importing);
}

void ImportView::importClicked()
{
    const qsizetype replacing = ImportReview::replaceCount(m_items);
    if (replacing == 0) {
        startImport();
        return;
    }
    // The pointer turns null once the box is destroyed, so a second press cannot stack another
    // question on an open one.
    if (m_confirmation)
        return;
    const Alerts::ReplaceQuestion question = Alerts::replaceQuestion(ImportReview::replaceTitle(replacing),
                                                                     ImportReview::replaceMessage(replacing), this);
    QMessageBox *box = question.box;
    QPushButton *replace = question.replace;
    box->setObjectName(u"replaceConfirmation"_s);
    connect(box, &QMessageBox::buttonClicked, this, [this, replace](QAbstractButton *button) {
        if (button == replace)
            startImport();
    });
    m_confirmation = box;
    // Returns at once; the answer comes through buttonClicked, where any button but Replace leaves
    // the sheet as it is.
    box->open();
}

void ImportView::startImport()
{
    if (m_importing)
        return;
    m_importing = true;
    updateImportButton();
    // The watcher belongs to the sheet: a sheet cancelled meanwhile hears nothing, and the model
    // still finishes the import and reports it.
    auto *watcher = new QFutureWatcher<void>(this);
    m_watcher = watcher;
    connect(watcher, &QFutureWatcher<void>::finished, this, [this] {
        m_importing = false;
        updateImportButton();
        done(QDialog::Accepted);
    });
    // Last, after the connection: a future that ends at once then still reaches the handler.
    watcher->setFuture(m_model.performImport(m_items, m_turnOn->isChecked()));
}

void ImportView::done(int result)
{
    if (m_watcher) {
        // Cancelled during the import, the sheet is gone for the user: the model alone reports.
        m_watcher->disconnect(this);
        // Deleted later because done() also runs from within this watcher's finished signal, when
        // the import ends normally.
        m_watcher->deleteLater();
        m_watcher = nullptr;
        m_importing = false;
        updateImportButton();
    }
    QDialog::done(result);
}
