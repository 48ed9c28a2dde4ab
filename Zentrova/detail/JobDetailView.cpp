/*
 * Shows the model's selected job, or a placeholder when there is none. The constructor builds what
 * stays: two stacked pages, the tab picker and the scroll area. Every signal it listens to leads
 * to `rebuild()`, which discards the header and the tab and makes new ones from the current row.
 * Clicks go the other way, into the model, whose signals then bring the view up to date. What the
 * user opened in the History tab would be lost with the old tab, so the ids of the open runs are
 * kept here and handed to the next one.
 */
#include "Zentrova/detail/JobDetailView.h"

#include "menu_baseline/ProminentButton.h"
#include "menu_baseline/Titles.h"
#include "Zentrova/browser/StatusPresentation.h"
#include "Zentrova/detail/ChecksTab.h"
#include "Zentrova/detail/DetailParts.h"
#include "Zentrova/detail/DetailTexts.h"
#include "Zentrova/detail/GeneralTab.h"
#include "Zentrova/detail/HistoryTab.h"
#include "Zentrova/detail/PlistTab.h"
#include "Zentrova/widgets/Chip.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/SelectableText.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/Tints.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

static const int jobDetailViewSidePadding = 16;
static const int topPadding = 12;
static const int jobDetailViewStackSpacing = 12;
static const int jobDetailViewHeaderSpacing = 12;
static const int titleSpacing = 4;
static const int chipSpacing = 6;
static const int pickerWidth = 560;
static const int tabBottomMargin = 12;
static const double titleScale = 22.0 / 13.0;  // the title style over the body
static const int placeholderSymbolSize = 40;

QString JobDetailView::ownershipSymbol(Ownership ownership)
{
    switch (ownership.value) {
    case Ownership::Zentrova: return u"hammer"_s;
    case Ownership::Mine: return u"person"_s;
    case Ownership::OtherApp: return u"app"_s;
    case Ownership::Apple: return u"apple.logo"_s;
    }
    // Reached only by a value outside the four cases; leaving out a default lets compilers warn
    // when an ownership is added without a symbol.
    return {};
}

QColor JobDetailView::ownershipTint(Ownership ownership)
{
    switch (ownership.value) {
    case Ownership::Zentrova: return Tints::teal();
    case Ownership::Mine: return Tints::indigo();
    case Ownership::OtherApp: return Tints::orange();
    case Ownership::Apple: return Tints::gray();
    }
    return Tints::gray();
}

// Called from the constructor's initializer list, so it takes its parent as an argument and
// touches no member. The equal stretches above and below keep the text in the middle of the page.
static QWidget *makePlaceholder(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(u"noSelection"_s);
    auto *stack = new QVBoxLayout(page);
    stack->setSpacing(8);
    stack->addStretch(1);
    const QColor secondary = Tints::secondary(page->palette());
    QLabel *symbol = DetailParts::symbol(u"list.bullet.rectangle"_s, placeholderSymbolSize, secondary, page);
    symbol->setObjectName(u"noSelectionSymbol"_s);
    stack->addWidget(symbol, 0, Qt::AlignHCenter);
    ElidedLabel *title = DetailParts::label(u"Select a job"_s, TextStyle::Title2, page, std::nullopt, 1, QFont::Bold);
    title->setObjectName(u"noSelectionTitle"_s);
    title->setAlignment(Qt::AlignHCenter);
    stack->addWidget(title);
    ElidedLabel *description = DetailParts::label(
        u"Its schedule, run history and “why didn't it run?” checks show here."_s, TextStyle::Body, page, secondary, 3);
    description->setObjectName(u"noSelectionDescription"_s);
    description->setAlignment(Qt::AlignHCenter);
    stack->addWidget(description);
    stack->addStretch(1);
    return page;
}

// Members are initialized in the order the header declares them, and later ones use earlier ones
// as parents: `m_pages` must come before both pages, and `m_detailPage` before its layout, the
// picker and the scroll area.
JobDetailView::JobDetailView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_pages(new QStackedWidget(this))
    , m_placeholder(makePlaceholder(m_pages))
    , m_detailPage(new QWidget(m_pages))
    , m_detailLayout(new QVBoxLayout(m_detailPage))
    , m_picker(new QWidget(m_detailPage))
    , m_tabGroup(new QActionGroup(this))
    , m_scroll(new QScrollArea(m_detailPage))
{
    setObjectName(u"jobDetail"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);
    // A QStackedWidget shows the first page it is given, so the placeholder is current until
    // `rebuild()` decides.
    m_pages->addWidget(m_placeholder);
    m_pages->addWidget(m_detailPage);

    // No bottom margin here: the scroll area reaches the edge, and `tabBottomMargin` inside it
    // scrolls along with the tab.
    m_detailLayout->setContentsMargins(jobDetailViewSidePadding, topPadding, jobDetailViewSidePadding, 0);
    m_detailLayout->setSpacing(jobDetailViewStackSpacing);

    m_picker->setObjectName(u"detailTabPicker"_s);
    m_picker->setAccessibleName(u"Show"_s);
    m_picker->setMaximumWidth(pickerWidth);
    auto *segments = new QHBoxLayout(m_picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_tabGroup->setExclusive(true);
    // The actions are later looked up by the tab's enum value, so `allDetailTabs()` must list the
    // tabs in enum order without gaps.
    for (const AppModel::DetailTab tab : AppModel::allDetailTabs()) {
        QAction *action = DetailParts::action(u"detailTab."_s + AppModel::rawValue(tab), DetailTexts::tabTitle(tab),
                                              std::nullopt, m_picker);
        action->setCheckable(true);
        m_tabGroup->addAction(action);
        // `triggered` fires for the user's choice but not for `setChecked`, so `updatePicker()`
        // can check an action without writing the tab back to the model.
        connect(action, &QAction::triggered, this, [this, tab] { m_model.setDetailTab(tab); });
        QToolButton *segment = DetailParts::button(action, m_picker);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        segments->addWidget(segment);
        m_tabActions.append(action);
    }
    m_detailLayout->addWidget(m_picker);

    m_scroll->setObjectName(u"detailScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that is always there keeps the tab's width the same, whether its content is
    // short or long.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget;
    content->setObjectName(u"detailScrollContent"_s);
    m_tabLayout = new QVBoxLayout(content);
    m_tabLayout->setContentsMargins(0, 0, 0, tabBottomMargin);
    // This stretch stays last and takes the spare height, so a short tab sits at the top.
    m_tabLayout->addStretch(1);
    m_scroll->setWidget(content);
    // `QScrollArea::setWidget` turns on background filling for its widget, so turning it off has
    // to come after that call.
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    m_detailLayout->addWidget(m_scroll, 1);

    connect(&m_model, &AppModel::snapshotChanged, this, &JobDetailView::rebuild);
    connect(&m_model, &AppModel::selectionChanged, this, &JobDetailView::rebuild);
    connect(&m_model, &AppModel::detailChanged, this, &JobDetailView::rebuild);
    // The ids are cleared before the rebuild, so coming back to History from another tab starts
    // with every run closed.
    connect(&m_model, &AppModel::detailTabChanged, this, [this] {
        if (m_model.detailTab() != AppModel::DetailTab::History)
            m_openRuns.clear();
        rebuild();
    });
    // The signals report changes only, and the model may already have a selection when the view is
    // made.
    rebuild();
}

// The header and the tab are replaced, while the picker is merely updated: the button whose click
// led here stays alive. Both pointers are null on the first call and after a call without a row,
// so `DetailParts::retire` has to accept null.
void JobDetailView::rebuild()
{
    const std::optional<JobRow> row = m_model.selectedRow();
    DetailParts::retire(m_header);
    m_header = nullptr;
    DetailParts::retire(m_tab);
    m_tab = nullptr;
    if (!row) {
        // Moving to another job doesn't come through here; when History is showing, `showTab()`
        // then drops the ids the new job doesn't list.
        m_openRuns.clear();
        m_pages->setCurrentWidget(m_placeholder);
        return;
    }
    m_header = makeHeader(*row);
    m_detailLayout->insertWidget(0, m_header);
    updatePicker();
    showTab(*row);
    m_pages->setCurrentWidget(m_detailPage);
}

QWidget *JobDetailView::makeHeader(const JobRow &row)
{
    auto *header = new QWidget(m_detailPage);
    header->setObjectName(u"detailHeader"_s);
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(jobDetailViewHeaderSpacing);

    // The scale turns the body font's line height into the title's, cut to whole pixels: a height
    // of 16 gives 27.
    const int symbolSize = QFontMetrics(TextStyles::font(TextStyle::Body, header->font())).height() * titleScale;
    QLabel *status = DetailParts::symbol(StatusPresentation::symbol(row.status), symbolSize,
                                         StatusPresentation::tint(row.status, header->palette()), header);
    status->setObjectName(u"detailStatusSymbol"_s);
    line->addWidget(status, 0, Qt::AlignTop);

    QVBoxLayout *titles = nullptr;
    QWidget *titleStack = DetailParts::stack(titleSpacing, header, &titles);
    ElidedLabel *name = DetailParts::label(row.name, TextStyle::Title2, titleStack, std::nullopt, 1, QFont::Bold);
    name->setObjectName(u"detailName"_s);
    titles->addWidget(name);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(chipSpacing);
    Chip *statusChip = StatusPresentation::chip(row.status, titleStack);
    statusChip->setObjectName(u"statusChip"_s);
    chips->addWidget(statusChip);
    const Ownership ownership = row.entry.ownership;
    auto *ownershipChip = new Chip(ownership.title(), ownershipSymbol(ownership), ownershipTint(ownership), titleStack);
    ownershipChip->setObjectName(u"ownershipChip"_s);
    chips->addWidget(ownershipChip);
    auto *kindChip = new Chip(row.entry.isDaemon() ? u"LaunchDaemon"_s : u"LaunchAgent"_s, std::nullopt,
                              Tints::secondary(header->palette()), titleStack);
    kindChip->setObjectName(u"kindChip"_s);
    chips->addWidget(kindChip);
    // Either the label or a stretch takes the rest of the line, so the chips stay at the left at
    // their own width.
    if (row.entry.label != row.name) {
        SelectableText *label = DetailParts::selectable(row.entry.label, TextStyle::Caption, titleStack,
                                                        /*monospaced=*/false, Tints::secondary(header->palette()), 1);
        label->setObjectName(u"detailLabel"_s);
        chips->addWidget(label, 1, Qt::AlignVCenter);
    } else {
        chips->addStretch(1);
    }
    titles->addLayout(chips);
    line->addWidget(titleStack, 1, Qt::AlignTop);

    // Three outcomes: no changes offered gives "Look only"; otherwise Run Now, joined by Edit when
    // the row offers task actions as well.
    if (AppModel::offersChanges(row)) {
        QAction *runNow = DetailParts::action(u"detailRunNow"_s, u"Run Now"_s, u"play.fill"_s, header);
        runNow->setEnabled(row.enabled && row.loaded.has_value());
        // The row is captured by value because the one passed in is a local of `rebuild()`, gone
        // by the time of a click.
        connect(runNow, &QAction::triggered, this, [this, row] { m_model.runNow(row); });
        QToolButton *runButton = DetailParts::button(runNow, header);
        ProminentButton::apply(runButton);
        // On the filled face the symbol takes the title's colour, as the platform draws it: the
        // theme's dark symbol would vanish there. Turned off, it greys with the plain look.
        const QPalette colours = runButton->palette();
        // The size comes from the button's own icon size, not from the status symbol's size of the
        // same name above.
        const int symbolSize = runButton->iconSize().width();
        QIcon symbol;
        // Each pixmap takes its colour from the matching palette group, read after
        // `ProminentButton::apply`, so Qt picks the right one when the action is turned on or off.
        // The finished icon replaces the one the action was created with.
        for (const auto &[group, mode] : {std::pair{QPalette::Active, QIcon::Normal}, std::pair{QPalette::Disabled, QIcon::Disabled}})
            symbol.addPixmap(Tints::symbolPixmap(u"play.fill"_s, symbolSize, colours.color(group, QPalette::ButtonText),
                                                 devicePixelRatioF()),
                             mode);
        runNow->setIcon(symbol);
        line->addWidget(runButton, 0, Qt::AlignTop);
        if (AppModel::offersTaskActions(row)) {
            QAction *edit = DetailParts::action(u"detailEdit"_s, u"Edit"_s, u"pencil"_s, header);
            connect(edit, &QAction::triggered, this, [this, row] { m_model.editTask(row); });
            line->addWidget(DetailParts::button(edit, header), 0, Qt::AlignTop);
        }
    } else {
        auto *lookOnly = new QWidget(header);
        lookOnly->setObjectName(u"lookOnly"_s);
        lookOnly->setProperty(Symbols::property, u"lock"_s);
        lookOnly->setToolTip(DetailTexts::lookOnlyHelp());
        lookOnly->setAccessibleName(u"Look only"_s);
        auto *parts = new QHBoxLayout(lookOnly);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(4);
        const QColor secondary = Tints::secondary(header->palette());
        const QFont callout = TextStyles::font(TextStyle::Callout, header->font());
        parts->addWidget(DetailParts::symbol(u"lock"_s, QFontMetrics(callout).height(), secondary, lookOnly));
        ElidedLabel *text = DetailParts::label(u"Look only"_s, TextStyle::Callout, lookOnly, secondary);
        // An ElidedLabel can shrink by cutting its text; this minimum makes a long job name give
        // way instead.
        text->setMinimumWidth(text->sizeHint().width());
        parts->addWidget(text);
        line->addWidget(lookOnly, 0, Qt::AlignTop);
    }
    return header;
}

// Runs on each rebuild, since the title of Checks depends on the detail and the selection.
// Checking the current tab's action unchecks the previous one through the exclusive group.
void JobDetailView::updatePicker()
{
    Titles::set(m_tabActions.value(qsizetype(AppModel::DetailTab::Checks)),
                DetailTexts::checksTitle(m_model.detail(), m_model.selection()));
    m_tabActions.value(qsizetype(m_model.detailTab()))->setChecked(true);
}

// The tabs are created without a parent; inserting them into the layout gives them to the scrolled
// content.
void JobDetailView::showTab(const JobRow &row)
{
    switch (m_model.detailTab()) {
    case AppModel::DetailTab::Overview:
        m_tab = new GeneralTab(m_model, row);
        break;
    case AppModel::DetailTab::History: {
        auto *history = new HistoryTab(m_model, row, m_openRuns);
        // The new tab keeps only ids it lists and sends no signal while being built, so the
        // reduced set is read back here. After that each change arrives as the complete set and
        // simply replaces the old one.
        m_openRuns = history->openRuns();
        connect(history, &HistoryTab::openRunsChanged, this, [this](const QSet<QString> &open) { m_openRuns = open; });
        m_tab = history;
        break;
    }
    case AppModel::DetailTab::Checks:
        m_tab = new ChecksTab(m_model, row);
        break;
    case AppModel::DetailTab::Plist:
        m_tab = new PlistTab(m_model, row);
        break;
    }
    // Index 0 puts the tab above the stretch added in the constructor.
    m_tabLayout->insertWidget(0, m_tab);
}
