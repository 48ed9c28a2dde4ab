/*
 * Shows the jobs of the model's current pane as a table, with a title, counts and a message for
 * when there are no rows. Data flows from AppModel: its change signals run reload(), which refills
 * the table model and derives everything else from the same rows. Selection and header clicks go
 * the other way, into AppModel. Signals are blocked while the view copies the model's state into
 * the table, so that those changes aren't written back as the user's. Column widths follow the
 * viewport until the user resizes a column.
 */
#include "Zentrova/browser/JobListView.h"

#include "launchd/Brand.h"
#include "Zentrova/browser/JobTableDelegate.h"
#include "Zentrova/browser/JobTableModel.h"
#include "Zentrova/browser/RowMenu.h"
#include "Zentrova/browser/Sidebar.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Stat.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static const int jobListViewStackSpacing = 10;
static const int jobListViewSidePadding = 16;
static const int bottomPadding = 8;
static const int jobListViewHeaderSpacing = 2;
static const int jobListViewSubtitleLines = 2;
static const int countSpacing = 10;
static const int emptySymbolSize = 40;
static const int emptyDescriptionLines = 4;

namespace {

// The widths each column starts from, in pixels: least, ideal, most (0: no most).
constexpr int startWidths[JobTableModel::ColumnCount][3] = {
    {90, 104, 130}, {170, 220, 0}, {150, 210, 0}, {80, 100, 0}, {100, 130, 0}, {90, 120, 0},
};

// The two panes excluded here have no job rows; reload() gives them an empty list without asking
// the model for one.
bool isJobPane(Pane pane)
{
    return pane != Pane::Backups && pane != Pane::Agent;
}

// The colour is worked out once, from the label's palette at this moment. The label belongs to the
// parent, which therefore has to exist already when the constructor's initialiser list calls this.
ElidedLabel *secondaryLabel(const QString &name, int lines, QWidget *parent)
{
    auto *label = new ElidedLabel({}, parent);
    label->setObjectName(name);
    label->setMaximumLines(lines);
    Tints::paintText(label, Tints::secondary(label->palette()));
    return label;
}

} // namespace

// The switch has no default, so a compiler can warn when a new pane lacks a text here. Panes
// without a job table give an empty string.
QString JobListView::subtitle(Pane pane)
{
    switch (pane) {
    case Pane::Mine:
        return u"Tasks made in "_s + Brand::name()
            + u" and your own jobs in ~/Library/LaunchAgents. You can run, turn off and delete these."_s;
    case Pane::Failing: return u"Jobs that failed last time, aren't loaded or have a broken plist (Apple's left out)."_s;
    case Pane::All: return u"Every LaunchAgent and LaunchDaemon except Apple's."_s;
    case Pane::OtherApps:
        return u"Installed apps' jobs. "_s + Brand::name() + u" only looks at these; it never changes another app's job."_s;
    case Pane::Apple: return u"macOS's own jobs, read-only."_s;
    case Pane::Backups:
    case Pane::Agent: return {};
    }
    return {};
}

// The parts of the empty state take m_emptyState as their parent. Members are initialised in the
// order the class declares them, not in the order of this list, so m_emptyState has to be declared
// before those parts, and before m_emptyDescription in particular.
JobListView::JobListView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_title(new ElidedLabel({}, this))
    , m_subtitle(secondaryLabel(u"listSubtitle"_s, jobListViewSubtitleLines, this))
    , m_loading(new QProgressBar(this))
    , m_jobs(new Stat(u"0"_s, u"jobs"_s, Tints::accent(palette()), this))
    , m_running(new Stat(u"0"_s, u"running now"_s, Tints::blue(), this))
    , m_needALook(new Stat(u"0"_s, u"need a look"_s, Tints::red(), this))
    , m_off(new Stat(u"0"_s, u"turned off"_s, Tints::gray(), this))
    , m_withHistory(new Stat(u"0"_s, u"with run history"_s, Tints::teal(), this))
    , m_table(new QTableView(this))
    , m_tableModel(new JobTableModel(this))
    , m_emptyState(new QWidget(this))
    , m_emptySymbol(new QLabel(m_emptyState))
    , m_emptyTitle(new ElidedLabel({}, m_emptyState))
    , m_emptyDescription(secondaryLabel(u"emptyDescription"_s, emptyDescriptionLines, m_emptyState))
{
    setObjectName(u"jobList"_s);
    m_title->setObjectName(u"listTitle"_s);
    m_title->setFont(TextStyles::font(TextStyle::Title2, font(), QFont::Bold));
    m_subtitle->setFont(TextStyles::font(TextStyle::Callout, font()));
    m_loading->setObjectName(u"loadingIndicator"_s);
    // Equal limits of 0 make a progress bar show a busy animation instead of a percentage.
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setFixedSize(60, 8);
    m_loading->setAccessibleName(u"Loading"_s);
    m_jobs->setObjectName(u"countJobs"_s);
    m_running->setObjectName(u"countRunning"_s);
    m_needALook->setObjectName(u"countNeedALook"_s);
    m_off->setObjectName(u"countOff"_s);
    m_withHistory->setObjectName(u"countWithHistory"_s);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(jobListViewHeaderSpacing);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    auto *headerRow = new QHBoxLayout;
    headerRow->addLayout(titles, 1);
    headerRow->addWidget(m_loading, 0, Qt::AlignTop | Qt::AlignRight);

    auto *counts = new QHBoxLayout;
    counts->setSpacing(countSpacing);
    for (Stat *stat : {m_jobs, m_running, m_needALook, m_off, m_withHistory})
        counts->addWidget(stat);

    m_table->setObjectName(u"jobTable"_s);
    // Setting the model gives the table a new selection model, so this has to come before the
    // connection to selectionModel() further down.
    m_table->setModel(m_tableModel);
    // A view does not own its delegate; the table as parent is what deletes it.
    m_table->setItemDelegate(new JobTableDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // AppModel holds at most one selected path, so the table allows only one row.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With this policy a right click is reported as customContextMenuRequested, which
    // showRowMenu() answers.
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->verticalHeader()->hide();
    // Rows have one fixed height taken from the font, so the table needn't measure the contents of
    // each row.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(JobTableDelegate::rowHeight(m_table->font()));
    QHeaderView *header = m_table->horizontalHeader();
    // The header only reports clicks and shows the arrow. The table's own sorting stays off,
    // because the order belongs to AppModel and rows arrive from it already arranged.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // Appended in column order, so the index in m_columnWidths is the column number that the later
    // methods look up.
    for (int column = 0; column < JobTableModel::ColumnCount; ++column)
        m_columnWidths.append(columnWidth(column));
    // The least a column can be given when the table is short of room; a column the user
    // narrows stops at its own least width.
    header->setMinimumSectionSize(startWidths[JobTableModel::LastResultColumn][0] / 2);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // These resizes run before sectionResized is connected, so keepColumnWithinLimits() can't take
    // them for the user's.
    for (int column = 0; column < JobTableModel::ColumnCount; ++column)
        header->resizeSection(column, m_columnWidths.at(column).ideal);

    m_emptyState->setObjectName(u"emptyState"_s);
    // Clicks and wheel turns pass through to the table underneath.
    m_emptyState->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptySymbol->setObjectName(u"emptySymbol"_s);
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setObjectName(u"emptyTitle"_s);
    m_emptyTitle->setFont(TextStyles::font(TextStyle::Title2, font(), QFont::Bold));
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    m_emptyDescription->setAlignment(Qt::AlignHCenter);
    auto *emptyStack = new QVBoxLayout(m_emptyState);
    emptyStack->setSpacing(6);
    emptyStack->addStretch();
    emptyStack->addWidget(m_emptySymbol);
    emptyStack->addWidget(m_emptyTitle);
    emptyStack->addWidget(m_emptyDescription);
    emptyStack->addStretch();

    // The empty state lies over the table's rows, below its header.
    auto *tableArea = new QGridLayout;
    tableArea->setContentsMargins(0, 0, 0, 0);
    tableArea->addWidget(m_table, 0, 0);
    tableArea->addWidget(m_emptyState, 0, 0);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(jobListViewSidePadding, jobListViewSidePadding, jobListViewSidePadding, bottomPadding);
    stack->setSpacing(jobListViewStackSpacing);
    stack->addLayout(headerRow);
    stack->addLayout(counts);
    stack->addLayout(tableArea, 1);

    // Pane, search, sort order and snapshot each can change which rows show or how they are
    // arranged, so all four rebuild the list in full.
    connect(&m_model, &AppModel::snapshotChanged, this, &JobListView::reload);
    connect(&m_model, &AppModel::paneChanged, this, &JobListView::reload);
    connect(&m_model, &AppModel::searchChanged, this, &JobListView::reload);
    connect(&m_model, &AppModel::sortOrderChanged, this, &JobListView::reload);
    connect(&m_model, &AppModel::selectionChanged, this, [this] {
        putBackSelection();
        // A job selected elsewhere (a saved or imported task) is brought into view; the table
        // lays out the rows of its last reload first, or it would scroll by the old ones.
        const QModelIndexList selected = m_table->selectionModel()->selectedRows();
        if (!selected.isEmpty()) {
            m_table->doItemsLayout();
            m_table->scrollTo(selected.first());
        }
    });
    connect(&m_model, &AppModel::loadingChanged, this, &JobListView::showLoading);
    // Tied to the selection model the table has now; giving the table another model later would
    // mean connecting again.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &JobListView::tableSelectionMoved);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &JobListView::headerClicked);
    connect(header, &QHeaderView::sectionResized, this, &JobListView::keepColumnWithinLimits);
    connect(m_table, &QTableView::customContextMenuRequested, this, &JobListView::showRowMenu);
    connect(m_table, &QTableView::doubleClicked, this, &JobListView::openRow);
    // Watches the viewport and not this widget, because the columns share the viewport's width,
    // which also changes when a scroll bar comes or goes.
    m_table->viewport()->installEventFilter(this);
    // The signals tell only of later changes, so the present state is fetched once here.
    reload();
    showLoading();
}

// The order matters: the table model gets its rows first, because putBackSelection() looks the
// selected path up in them and updateEmptyState() counts them.
void JobListView::reload()
{
    const Pane pane = m_model.pane();
    const QList<JobRow> rows = isJobPane(pane) ? m_model.visibleRows(pane) : QList<JobRow>();
    const AppServices &services = m_model.services();
    // The clock is a callable that may be unset; then the system's time is used. Time, zone and
    // locale go along with the rows, so one reload measures all its rows against the same present.
    m_tableModel->setRows(rows, {services.now ? services.now() : QDateTime::currentDateTime(), services.timeZone,
                                 services.locale});

    m_title->setText(Sidebar::title(pane));
    m_subtitle->setText(subtitle(pane));
    qsizetype running = 0, needALook = 0, off = 0, withHistory = 0;
    for (const JobRow &row : rows) {
        // Each comparison adds 1 or 0. The counts needn't add up to the number of jobs: a running
        // row with a task counts under both running and history, and a row may fall under none.
        running += row.status == RowStatus::Running;
        needALook += row.status == RowStatus::Broken || row.status == RowStatus::Failed || row.status == RowStatus::NotLoaded;
        off += row.status == RowStatus::Off;
        withHistory += row.task.has_value();
    }
    m_jobs->setValue(QString::number(rows.size()), rows.size() == 1 ? u"job"_s : u"jobs"_s);
    m_running->setValue(QString::number(running), u"running now"_s);
    m_needALook->setValue(QString::number(needALook), u"need a look"_s);
    m_off->setValue(QString::number(off), u"turned off"_s);
    m_withHistory->setValue(QString::number(withHistory), u"with run history"_s);

    const QList<RowSort> &order = m_model.sortOrder();
    {
        // Moving the arrow emits sortIndicatorChanged, which would run headerClicked() and write
        // the order back into the model in the middle of a reload.
        const QSignalBlocker blocker(m_table->horizontalHeader());
        // Column -1 takes the arrow away. Otherwise only the first key gets it, though later keys
        // still break ties.
        if (order.isEmpty())
            m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        else
            m_table->horizontalHeader()->setSortIndicator(JobTableModel::columnOf(order.first().key), order.first().order);
    }
    m_table->horizontalHeader()->viewport()->update();
    putBackSelection();
    updateEmptyState();
}

// Loading also decides whether the empty state may show, so both are brought up to date together.
void JobListView::showLoading()
{
    m_loading->setVisible(m_model.loading());
    updateEmptyState();
}

void JobListView::updateEmptyState()
{
    // An empty table during loading is not yet an answer, so "No jobs here" waits until loading
    // has ended.
    const bool empty = m_tableModel->rowCount() == 0 && !m_model.loading();
    m_emptyState->setVisible(empty);
    if (!empty)
        return;
    // The texts are written only while the empty state shows; hidden, it keeps its old ones. A
    // search text decides before the pane does, so an empty result in the failing pane says "No
    // matches" while something is typed.
    const Pane pane = m_model.pane();
    const QString &search = m_model.search();
    QString title = u"No jobs here"_s;
    QString description;
    // The text as typed, spaces and all: the filter ignores spaces at its ends, this does not.
    if (!search.isEmpty()) {
        title = u"No matches"_s;
        description = u"Nothing matches “"_s + search + u"”."_s;
    } else if (pane == Pane::Failing) {
        title = u"Nothing needs a look"_s;
    } else if (pane == Pane::Mine) {
        description = u"Click New Task to make your first one."_s;
    }
    m_emptyTitle->setText(title);
    m_emptyDescription->setText(description);
    m_emptyDescription->setVisible(!description.isEmpty());
    const QString symbol = Sidebar::symbol(pane);
    // Drawn for the screen's pixel ratio: 40 at a ratio of 2 gives an image of 80 pixels that
    // still takes up 40. The tint is fixed in the pixmap until the next update.
    m_emptySymbol->setPixmap(Tints::symbolPixmap(symbol, emptySymbolSize, Tints::secondary(palette()), devicePixelRatioF()));
    // Symbols::apply() would set the untinted icon, so the name is stored by hand and
    // Symbols::name() still finds it.
    m_emptySymbol->setProperty(Symbols::property, symbol);
}

// Finds the row again by the job's path, because row numbers change with each sort or filter. When
// the path isn't among the rows, the table shows no selection, but the model keeps its own, so the
// job is selected again once its row returns.
void JobListView::putBackSelection()
{
    QItemSelectionModel *selection = m_table->selectionModel();
    {
        // Without this, clear() would run tableSelectionMoved(), and a search that hides the
        // selected job would wipe the model's selection.
        const QSignalBlocker blocker(selection);
        const std::optional<QString> &path = m_model.selection();
        const int row = path ? m_tableModel->rowOf(*path) : -1;
        if (row < 0) {
            selection->clear();
        } else {
            const QModelIndex index = m_tableModel->index(row, 0);
            // Moves the current index along with the selection, so the arrow keys go on from the
            // selected row.
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    // The view repaints on the selection model's signals, which were held back.
    m_table->viewport()->update();
}

// Runs for the user's changes only, as putBackSelection() blocks the signal. An empty selection is
// passed on as no path at all.
void JobListView::tableSelectionMoved()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        m_model.setSelection(std::nullopt);
    else
        m_model.setSelection(rows.first().data(JobTableModel::PathRole).toString());
}

// With an order of name then schedule, a click on schedule gives schedule then name. The clicked
// key's earlier entry is dropped, so repeated clicks don't make the list grow.
void JobListView::headerClicked(int column, Qt::SortOrder order)
{
    // Rejects the -1 that stands for no sorted column, which has no sort key.
    if (column < 0 || column >= JobTableModel::ColumnCount)
        return;
    // The clicked column's key decides first; the earlier order still breaks ties after it.
    const RowSort::Key key = JobTableModel::sortKey(column);
    QList<RowSort> sortOrder{RowSort{key, order, false}};
    for (const RowSort &earlier : m_model.sortOrder()) {
        if (earlier.key != key)
            sortOrder.append(earlier);
    }
    m_model.setSortOrder(sortOrder);
}

// Goes by the path stored in the index, and returns a copy of the row, which stays usable after a
// reload has replaced the table's rows. An invalid index, such as the one for a point below the
// last row, gives no row.
std::optional<JobRow> JobListView::rowAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return std::nullopt;
    const QString path = index.data(JobTableModel::PathRole).toString();
    for (const JobRow &row : m_tableModel->rows()) {
        if (row.entry.path == path)
            return row;
    }
    return std::nullopt;
}

void JobListView::showRowMenu(const QPoint &position)
{
    const std::optional<JobRow> row = rowAt(m_table->indexAt(position));
    if (!row)
        return;
    auto *menu = new RowMenu(m_model, *row, m_table);
    // The position is in the viewport's coordinates, which start below the header, so it is the
    // viewport that has to translate it to the screen.
    menu->popup(m_table->viewport()->mapToGlobal(position));
}

void JobListView::openRow(const QModelIndex &index)
{
    // Only the program's own tasks open in the editor; other jobs are left alone.
    const std::optional<JobRow> row = rowAt(index);
    if (row && AppModel::offersTaskActions(*row))
        m_model.editTask(*row);
}

bool JobListView::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport already has its new size when the resize event arrives, so fitColumns() reads
    // the right width. The event is not swallowed; the viewport still handles it.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

JobListView::ColumnWidth JobListView::columnWidth(int column) const
{
    // A column whose texts come from a closed set is never narrower than a cell that draws its
    // widest text whole: "12 minutes ago" is read whole, not as "12 minutes …".
    const auto &[least, ideal, most] = startWidths[column];
    int fit = 0;
    for (const QString &text : JobTableModel::widestTexts(column, m_model.services().locale))
        fit = qMax(fit, JobTableDelegate::cellWidth(text, m_table));
    // Nothing to measure means the column's texts have no known widest one, and the start widths
    // stand.
    if (fit == 0)
        return {least, ideal, most};
    // Start widths of 80, 100 and no most become 140, 140 and no most for a widest text of 140.
    // The 0 has to stay 0, or a column without an upper limit would get one.
    return {qMax(least, fit), qMax(ideal, fit), most > 0 ? qMax(most, fit) : 0};
}

// Say the ideal widths sum to 884 and the least to 680. At 984 pixels the extra 100 is split 50
// and 50 between Name and Schedule. At 782 the share is 102 / 204, or one half, and a column with
// a least of 170 and an ideal of 220 gets 195.
void JobListView::fitColumns()
{
    if (m_columnsSetByUser)
        return;
    // Columns start at their ideal widths; extra room goes to Name and Schedule, too little room
    // takes each column toward its least width in proportion to what it can give.
    const int available = m_table->viewport()->width();
    int ideal = 0, least = 0;
    for (const ColumnWidth &width : std::as_const(m_columnWidths)) {
        ideal += width.ideal;
        least += width.least;
    }
    QList<int> widths;
    for (const ColumnWidth &width : std::as_const(m_columnWidths))
        widths.append(width.ideal);
    if (available >= ideal) {
        const int extra = available - ideal;
        widths[JobTableModel::NameColumn] += extra / 2;
        // Takes what the halving left over, so an odd pixel isn't lost: 101 splits into 50 and 51.
        widths[JobTableModel::ScheduleColumn] += extra - extra / 2;
    } else {
        // Below the least sum the share stays 0 instead of turning negative. The test for equal
        // sums avoids a division by zero.
        const double share = ideal > least ? double(qMax(available, least) - least) / (ideal - least) : 0.0;
        for (int column = 0; column < JobTableModel::ColumnCount; ++column) {
            const ColumnWidth &width = m_columnWidths.at(column);
            // Cutting off the fraction can leave a few pixels unused, but never makes the columns
            // wider than the viewport.
            widths[column] = width.least + int((width.ideal - width.least) * share);
        }
        // Short of even the least widths (the times take what their texts need), the columns
        // whose cells carry their whole text as a tooltip give up the rest, down to half their
        // least widths, so that no column runs past the table's edge.
        const int lacking = least - available;
        if (lacking > 0) {
            const int schedule = m_columnWidths.at(JobTableModel::ScheduleColumn).least;
            const int result = m_columnWidths.at(JobTableModel::LastResultColumn).least;
            const int given = qMin(lacking, (schedule + result) / 2);
            // Splits the loss in proportion to the two least widths: with 150 and 100, a lack of
            // 50 takes 30 from Schedule and 20 from the last result. The second column takes the
            // remainder, so rounding loses nothing.
            const int fromSchedule = given * schedule / (schedule + result);
            widths[JobTableModel::ScheduleColumn] -= fromSchedule;
            widths[JobTableModel::LastResultColumn] -= given - fromSchedule;
        }
    }
    // resizeSection() emits sectionResized before it returns. Without the flag
    // keepColumnWithinLimits() would take each of these for the user's, end the automatic fitting
    // and undo widths below a column's least.
    m_fittingColumns = true;
    for (int column = 0; column < JobTableModel::ColumnCount; ++column)
        m_table->horizontalHeader()->resizeSection(column, widths.at(column));
    m_fittingColumns = false;
}

// Reached for a resize that fitColumns() did not make, which counts as the user dragging a column
// edge. A column limited to 90 to 130 and dragged to 60 is put back to 90; a most of 0 sets no
// upper limit.
void JobListView::keepColumnWithinLimits(int column, int width)
{
    if (m_fittingColumns || column < 0 || column >= JobTableModel::ColumnCount)
        return;
    // From here on fitColumns() returns at once, so resizing the window leaves the user's widths
    // alone.
    m_columnsSetByUser = true;
    const ColumnWidth &limits = m_columnWidths.at(column);
    int kept = qMax(width, limits.least);
    if (limits.most > 0)
        kept = qMin(kept, limits.most);
    // This resize calls the method again, but with a width already within the limits, so the
    // second call changes nothing and the recursion ends.
    if (kept != width)
        m_table->horizontalHeader()->resizeSection(column, kept);
}
