/*
 * Builds the main window's content and keeps it in step with AppModel. User actions go to the
 * model as calls, and its change signals come back to the show, update and follow methods, which
 * read the model's current state and adjust the widgets. The sidebar picks a page of a stack; the
 * jobs page is a splitter with the table above the detail, whose heights are worked out here until
 * the user chooses a split. Delete confirmations, editor and import sheets likewise follow
 * requests held in the model, so closing one also clears its request there. Detail, tool panes and
 * sheets are supplied from outside through setters.
 */
#include "Zentrova/browser/MainView.h"

#include "launchd/Brand.h"
#include "menu_baseline/Titles.h"
#include "Zentrova/browser/JobListView.h"
#include "Zentrova/browser/NoticeBar.h"
#include "Zentrova/browser/RowMenu.h"
#include "Zentrova/browser/Sidebar.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/widgets/Alerts.h"
#include "Zentrova/widgets/Symbols.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static const int listMinimumHeight = 220;
static const int listIdealHeight = 330;
static const int detailMinimumHeight = 260;
// What the detail gets in a window of the default size, with the table at its ideal height.
static const int detailIdealHeight = 380;
static const int toolPanePadding = 24;
static const int searchWidth = 220;

// The values are the page indexes in the stack: the constructor inserts the pages in this order
// and showPane() selects by them.
enum Page { JobsPage, BackupsPage, AgentPage };

// The shortcut as the platform writes it: "⌘N" on macOS, "Ctrl+N" elsewhere.
static QString shortcutText(QKeyCombination keys)
{
    return QKeySequence(keys).toString(QKeySequence::NativeText);
}

// The stretch added here keeps a pane at the top when it is shorter than the area. It is also the
// layout's one permanent item, which paneContent() and setToolPane() count on.
static QScrollArea *toolPaneArea(const QString &name, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar shown at all times, the width left for the content doesn't change when it grows
    // past the visible height.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(toolPanePadding, toolPanePadding, toolPanePadding, toolPanePadding);
    layout->addStretch();
    area->setWidget(content);
    return area;
}

// The splitter takes the stack as parent, and the table and detail slot take the splitter, so the
// stack must be initialised first and the splitter second. C++ does this in the order of the
// members' declarations in the class, not the order of this list.
MainView::MainView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_sidebar(new Sidebar(this))
    , m_toolBar(new QToolBar(this))
    , m_search(new QLineEdit(this))
    , m_panes(new QStackedWidget(this))
    , m_jobSplit(new QSplitter(Qt::Vertical, m_panes))
    , m_jobList(new JobListView(model, m_jobSplit))
    , m_detailSlot(new QWidget(m_jobSplit))
    , m_backups(toolPaneArea(u"backupsScroll"_s, m_panes))
    , m_agent(toolPaneArea(u"agentScroll"_s, m_panes))
    , m_noticeBar(new NoticeBar([this] { m_model.setNotice(std::nullopt); }, this))
{
    setObjectName(u"mainView"_s);

    m_toolBar->setObjectName(u"toolbar"_s);
    m_toolBar->setWindowTitle(u"Toolbar"_s);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->toggleViewAction()->setVisible(false);
    m_newTask = addToolBarCommand(u"New Task"_s, u"plus"_s,
                                  u"Make a new task ("_s + shortcutText(Qt::CTRL | Qt::Key_N) + u")"_s, "toolbarNewTask");
    m_runNow = addToolBarCommand(u"Run Now"_s, u"play.fill"_s,
                                 u"Start the selected task now ("_s + shortcutText(Qt::CTRL | Qt::Key_R) + u")"_s,
                                 "toolbarRunNow");
    m_turn = addToolBarCommand(u"Turn Off"_s, u"pause.circle"_s,
                               u"Turn the selected task off (it stays off after login) or back on"_s, "toolbarTurn");
    m_edit = addToolBarCommand(u"Edit"_s, u"pencil"_s, u"Edit the task (tasks made in "_s + Brand::name() + u" only)"_s,
                               "toolbarEdit");
    m_delete = addToolBarCommand(u"Delete"_s, u"trash"_s, u"Delete the task (a backup copy is kept)"_s, "toolbarDelete");
    m_refresh = addToolBarCommand(
        u"Refresh"_s, u"arrow.clockwise"_s,
        u"Read the plists and launchd again ("_s + shortcutText(Qt::CTRL | Qt::SHIFT | Qt::Key_R) + u")"_s, "toolbarRefresh");
    // The empty widget takes up the spare width and so pushes the search field to the far end of
    // the toolbar.
    auto *spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_search->setObjectName(u"search"_s);
    m_search->setPlaceholderText(u"Find a job"_s);
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(searchWidth);
    m_search->setAccessibleName(u"Find a job"_s);
    m_search->installEventFilter(this);
    m_toolBar->addWidget(m_search);

    // Each reads the selected row when it is triggered; with none, nothing happens.
    connect(m_newTask, &QAction::triggered, this, [this] { m_model.newTask(); });
    connect(m_runNow, &QAction::triggered, this, [this] {
        if (const std::optional<JobRow> row = m_model.selectedRow())
            m_model.runNow(*row);
    });
    // Uses the same RowMenu::turnsOn() as updateToolBar(), so the command does what its title
    // says.
    connect(m_turn, &QAction::triggered, this, [this] {
        if (const std::optional<JobRow> row = m_model.selectedRow())
            m_model.setEnabled(*row, RowMenu::turnsOn(*row));
    });
    connect(m_edit, &QAction::triggered, this, [this] {
        if (const std::optional<JobRow> row = m_model.selectedRow())
            m_model.editTask(*row);
    });
    // Nothing is deleted yet: this only files the request, and followPendingDelete() asks the user
    // when the model reports it.
    connect(m_delete, &QAction::triggered, this, [this] {
        if (const std::optional<JobRow> row = m_model.selectedRow())
            m_model.setPendingDelete(*row);
    });
    connect(m_refresh, &QAction::triggered, this, [this] { m_model.refresh(); });

    m_panes->setObjectName(u"paneStack"_s);
    m_jobSplit->setObjectName(u"jobSplit"_s);
    // Without this a drag could shrink the table or the detail to nothing, past its minimum
    // height.
    m_jobSplit->setChildrenCollapsible(false);
    m_jobList->setMinimumHeight(listMinimumHeight);
    m_detailSlot->setObjectName(u"detailSlot"_s);
    m_detailSlot->setMinimumHeight(detailMinimumHeight);
    auto *detailLayout = new QVBoxLayout(m_detailSlot);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    m_jobSplit->addWidget(m_jobList);
    m_jobSplit->addWidget(m_detailSlot);
    // The table takes what a window larger than the default gives: more rows to look through,
    // where the detail shows one job.
    m_jobSplit->setStretchFactor(0, 1);
    m_jobSplit->setStretchFactor(1, 0);
    m_jobSplit->setSizes({listIdealHeight, detailIdealHeight});
    m_jobSplit->installEventFilter(this);
    // QSplitter emits this when the handle is moved, not for setSizes(), so the automatic fitting
    // doesn't count as the user's choice.
    connect(m_jobSplit, &QSplitter::splitterMoved, this, [this] { m_jobSplitChosen = true; });
    m_panes->insertWidget(JobsPage, m_jobSplit);
    m_panes->insertWidget(BackupsPage, m_backups);
    m_panes->insertWidget(AgentPage, m_agent);

    auto *column = m_column = new QWidget(this);
    column->setObjectName(u"detailColumn"_s);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    // Only the stack stretches. The notice bar takes its height from the stack, so a notice
    // resizes the job splitter while the column keeps its height; followJobSplitResize() relies on
    // that.
    columnLayout->addWidget(m_panes, 1);
    columnLayout->addWidget(m_noticeBar);

    auto *split = m_sidebarSplit = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(u"mainSplit"_s);
    split->setChildrenCollapsible(false);
    split->addWidget(m_sidebar);
    split->addWidget(column);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({m_sidebar->sizeHint().width(), 1000});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(m_sidebar, &Sidebar::paneChosen, &m_model, &AppModel::setPane);
    // Typing comes back through searchChanged to followSearch(), which stops there because the
    // field already holds that text.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_model.setSearch(text); });
    connect(&m_model, &AppModel::paneChanged, this, &MainView::showPane);
    connect(&m_model, &AppModel::searchChanged, this, &MainView::followSearch);
    connect(&m_model, &AppModel::searchChanged, this, &MainView::updateBadges);
    connect(&m_model, &AppModel::snapshotChanged, this, &MainView::updateBadges);
    connect(&m_model, &AppModel::snapshotChanged, this, &MainView::updateToolBar);
    connect(&m_model, &AppModel::selectionChanged, this, &MainView::updateToolBar);
    connect(&m_model, &AppModel::selectionChanged, this, [this] { m_model.loadDetail(); });
    connect(&m_model, &AppModel::noticeChanged, this, &MainView::updateNotice);
    connect(&m_model, &AppModel::pendingDeleteChanged, this, &MainView::followPendingDelete);
    connect(&m_model, &AppModel::editorChanged, this, &MainView::followEditor);
    connect(&m_model, &AppModel::importRequestChanged, this, &MainView::followImportRequest);

    // The signals report changes only, so the state the model already has is applied once by hand.
    // The editor and import requests wait for setEditorSheet() and setImportSheet(), as no dialog
    // can be built before those.
    followSearch();
    showPane();
    updateBadges();
    updateToolBar();
    updateNotice();
    followPendingDelete();
}

MainView::~MainView() = default;

QAction *MainView::addToolBarCommand(const QString &title, const QString &symbol, const QString &help, const char *name)
{
    auto *action = new QAction(Titles::literal(title), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(help);
    Symbols::apply(action, symbol);
    m_toolBar->addAction(action);
    return action;
}

// Takes ownership of the view through the slot's layout and destroys the one before it; null just
// empties the slot. The view passed in must not be the one already shown, since that is deleted
// first.
void MainView::setDetailView(QWidget *view)
{
    delete m_detailView;
    m_detailView = view;
    if (view)
        m_detailSlot->layout()->addWidget(view);
}

static QWidget *paneContent(QScrollArea *area)
{
    QLayout *layout = area->widget()->layout();
    // The stretch is the last item, so a count of 1 means no pane has been set and 2 means the
    // pane is at index 0.
    return layout->count() > 1 ? layout->itemAt(0)->widget() : nullptr;
}

// Replaces and destroys the earlier content of the Backups or Agent page. For another pane nothing
// happens, and the view stays with the caller.
void MainView::setToolPane(Pane pane, QWidget *view)
{
    QScrollArea *area = pane == Pane::Backups ? m_backups : pane == Pane::Agent ? m_agent : nullptr;
    if (!area)
        return;
    delete paneContent(area);
    // Index 0 puts the view above the stretch, where paneContent() looks for it.
    if (view)
        static_cast<QVBoxLayout *>(area->widget()->layout())->insertWidget(0, view);
}

QWidget *MainView::toolPane(Pane pane) const
{
    if (pane == Pane::Backups)
        return paneContent(m_backups);
    if (pane == Pane::Agent)
        return paneContent(m_agent);
    return nullptr;
}

void MainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the view is shown again, for example after being hidden;
    // only the first one loads.
    if (m_shownOnce)
        return;
    // The first load of the job list: nothing else loads it at start.
    m_shownOnce = true;
    m_model.refresh();
}

void MainView::restoreJobSplit(const QList<int> &sizes)
{
    m_jobSplit->setSizes(sizes);
    // Set by hand because setSizes() emits no splitterMoved. Without it the next resize would call
    // fitJobSplit() and overwrite the restored heights.
    m_jobSplitChosen = true;
}

void MainView::fitJobSplit()
{
    // The detail keeps its ideal height while the table can give up room (its cards squeeze
    // below it); the table takes whatever is left. Both are worked out from the whole column, the
    // notice bar's room included, so the table's height never depends on a notice.
    const int column = m_column->height() - m_jobSplit->handleWidth();
    // With 700 pixels to share, 700 - 220 = 480 is capped at 380 for the detail and the table gets
    // 320. With 560 the detail gets 340 and the table its least height, 220. Below 480 the detail
    // stays at 260 and the computed table height falls under its minimum.
    const int detail = std::clamp(column - listMinimumHeight, detailMinimumHeight, detailIdealHeight);
    keepJobListHeight(column - detail);
}

void MainView::keepJobListHeight(int list)
{
    // The notice bar's room comes out of the foot of the detail, so neither the table's rows nor
    // the detail's buttons move under the pointer; only a detail already at its least height
    // makes the table give up the rest.
    const int room = m_jobSplit->height() - m_jobSplit->handleWidth();
    // For a table of 320 and room for 640, 320 is under 640 - 260 = 380, so the table keeps its
    // height and the detail gets 320. With room for 560 the limit is 300: the table drops to 300
    // and the detail stays at 260.
    const int kept = std::min(list, room - detailMinimumHeight);
    m_jobSplit->setSizes({kept, room - kept});
}

void MainView::followJobSplitResize()
{
    // The column keeps its height when only the notice bar came, went or changed: then the split
    // shrank or grew by the bar alone. A split the user chose keeps its table as it was (the
    // splitter has not laid out the new height yet, so sizes() still gives the old one); a window
    // resized by the user gives its change to the table, as the splitter's stretch says.
    const int columnHeight = m_column->height();
    // Must be compared before the stored height is overwritten on the next line, or each resize
    // would look like a notice change.
    const bool onlyTheNoticeChanged = columnHeight == m_columnHeight;
    m_columnHeight = columnHeight;
    if (!m_jobSplitChosen)
        fitJobSplit();
    else if (onlyTheNoticeChanged)
        keepJobListHeight(m_jobSplit->sizes().value(0));
}

bool MainView::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed: the event goes on to the splitter, which does its own layout
    // afterwards.
    if (watched == m_jobSplit && event->type() == QEvent::Resize)
        followJobSplitResize();
    // Escape clears the search, as the platform's search field does; an empty field lets it pass.
    if (watched == m_search && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_search->text().isEmpty()) {
        // Clearing emits textChanged, so the model's search is emptied too. Returning true then
        // keeps this Escape from reaching the field or a parent.
        m_search->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainView::showPane()
{
    const Pane pane = m_model.pane();
    m_sidebar->setCurrentPane(pane);
    // The panes other than Backups and Agent share the one jobs page; what differs between them is
    // the rows the model gives.
    m_panes->setCurrentIndex(pane == Pane::Backups ? BackupsPage : pane == Pane::Agent ? AgentPage : JobsPage);
}

// Job panes count their visible rows, which the search narrows, so this runs on search changes as
// well as on new snapshots. Backups counts the backups in the snapshot, whatever the search.
void MainView::updateBadges()
{
    for (Pane pane : Panes::allCases()) {
        switch (pane) {
        case Pane::Backups: m_sidebar->setBadge(pane, m_model.snapshot().backups.size()); break;
        case Pane::Agent: m_sidebar->setBadge(pane, 0); break;
        default: m_sidebar->setBadge(pane, m_model.visibleRows(pane).size()); break;
        }
    }
}

void MainView::updateToolBar()
{
    const std::optional<JobRow> row = m_model.selectedRow();
    // Without a selection this is false and so is each condition below, which disables all four
    // commands. New Task and Refresh need no row and are left alone.
    const bool own = row && AppModel::offersChanges(*row);
    m_runNow->setEnabled(own && row->enabled);
    // Doesn't depend on the task being enabled, unlike Run Now: a task that is off must still
    // offer Turn On.
    m_turn->setEnabled(own);
    m_edit->setEnabled(row && AppModel::offersTaskActions(*row));
    m_delete->setEnabled(own);
    const bool turnsOn = row && RowMenu::turnsOn(*row);
    Titles::set(m_turn, turnsOn ? u"Turn On"_s : u"Turn Off"_s);
    Symbols::apply(m_turn, turnsOn ? u"power"_s : u"pause.circle"_s);
}

void MainView::updateNotice()
{
    const std::optional<Notice> &notice = m_model.notice();
    if (notice)
        m_noticeBar->setNotice(*notice);
    // Showing or hiding the bar changes the splitter's height, which leads to
    // followJobSplitResize(). The text is set first, so the bar appears with its new content.
    m_noticeBar->setVisible(notice.has_value());
}

void MainView::followSearch()
{
    // While the user types, the two are equal and the field is left alone; setting the text again
    // would move the cursor to the end.
    if (m_search->text() == m_model.search())
        return;
    // Keeps setText() from sending the model's own text back to it through textChanged.
    const QSignalBlocker blocker(m_search);
    m_search->setText(m_model.search());
}

// Keeps at most one confirmation open, for the row the model holds as pending. It runs when a
// deletion is requested, replaced or withdrawn, and also after the user's answer, because the
// finished handler clears the pending row.
void MainView::followPendingDelete()
{
    const std::optional<JobRow> &pending = m_model.pendingDelete();
    if (m_confirmation) {
        // The confirmation follows pendingDelete alone: a new row gets a new confirmation.
        QMessageBox *old = m_confirmation;
        // Forgotten and disconnected before closing, because close() emits finished: the handler
        // would otherwise clear the pending row that has just replaced the old one. The box then
        // frees itself through WA_DeleteOnClose.
        m_confirmation = nullptr;
        old->disconnect(this);
        old->close();
    }
    if (!pending)
        return;

    // A copy, since the reference above points at the model's own value, which is cleared once the
    // user answers. The handler below captures this copy.
    const JobRow row = *pending;
    QMessageBox *box = Alerts::create(
        QMessageBox::Warning, u"Delete “"_s + row.name + u"”?"_s,
        Brand::name() + u" unloads it and moves its plist to Deleted (Backups), where you can restore it. Its run history is kept."_s,
        this);
    box->setObjectName(u"deleteConfirmation"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(u"cancelDelete"_s);
    QPushButton *confirm = box->addButton(Titles::literal(u"Delete"_s), QMessageBox::DestructiveRole);
    confirm->setObjectName(u"confirmDelete"_s);
    // Return and Escape both land on Cancel, so deleting takes a deliberate choice of the other
    // button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, confirm, row] {
        if (m_confirmation != box)
            return;
        // Cleared before the model is called, so that followPendingDelete(), run by the change of
        // the pending row, finds no box to close.
        m_confirmation = nullptr;
        // The row the confirmation was opened for is deleted, whatever is selected by now.
        if (box->clickedButton() == confirm)
            m_model.deleteJob(row);
        m_model.setPendingDelete(std::nullopt);
    });
    // Stored before opening, as the finished handler ignores a box that is not the current one.
    // open() returns at once; the answer arrives in that handler.
    m_confirmation = box;
    box->open();
}

void MainView::setEditorSheet(EditorSheet build)
{
    m_editorSheet = std::move(build);
    // A request may have been made before the builder was set; it is presented now. A dialog
    // already open for the same request stays as it is.
    followEditor();
}

void MainView::setImportSheet(ImportSheet build)
{
    m_importSheet = std::move(build);
    followImportRequest();
}

void MainView::followEditor()
{
    const std::optional<EditorRequest> &request = m_model.editor();
    presentSheet(
        m_editorSlot, request ? std::optional<QUuid>(request->id) : std::nullopt,
        [this] { return m_editorSheet ? m_editorSheet(*m_model.editor(), this) : nullptr; },
        [this](const QUuid &id) {
            // Clears the request only if it is still the one the closed dialog belonged to; a
            // newer request made in the meantime is kept.
            if (m_model.editor() && m_model.editor()->id == id)
                m_model.setEditor(std::nullopt);
        });
}

// Works as followEditor() does but with its own slot, so following one kind of request doesn't
// close the other kind's dialog.
void MainView::followImportRequest()
{
    const std::optional<ImportRequest> &request = m_model.importRequest();
    presentSheet(
        m_importSlot, request ? std::optional<QUuid>(request->id) : std::nullopt,
        [this] { return m_importSheet ? m_importSheet(*m_model.importRequest(), this) : nullptr; },
        [this](const QUuid &id) {
            if (m_model.importRequest() && m_model.importRequest()->id == id)
                m_model.setImportRequest(std::nullopt);
        });
}

// Brings a slot in line with the wanted request. With request A on show, asking for A again
// changes nothing, asking for B closes A's dialog and builds B's, and no id just closes it. The
// closed callback runs only when the current dialog finishes by itself, not when it is replaced
// here.
void MainView::presentSheet(SheetSlot &slot, const std::optional<QUuid> &id, const std::function<QDialog *()> &build,
                            const std::function<void(const QUuid &)> &closed)
{
    if (slot.dialog && id && slot.id == *id)
        return;
    if (slot.dialog) {
        // Replaced or no longer asked for: closed without clearing the model's request.
        QDialog *old = slot.dialog;
        // Emptied and disconnected before close(), whose finished signal would otherwise run the
        // handler and report the old request as closed by the user.
        slot.dialog = nullptr;
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    if (!id)
        return;
    QDialog *dialog = build();
    // The slot stays empty when nothing was built, so a later call with the same id tries again.
    if (!dialog)
        return;
    slot.dialog = dialog;
    slot.id = *id;
    dialog->setWindowModality(Qt::WindowModal);
    // The slot is captured by reference, so it must outlive the connection, as the view's member
    // slots do. The id and the callback are copied, because the caller's arguments are gone by the
    // time the dialog finishes.
    connect(dialog, &QDialog::finished, this, [&slot, dialog, closed, id = *id] {
        if (slot.dialog != dialog)
            return;
        // Emptied before the callback, which clears the model's request and can lead back into
        // presentSheet(): that call then finds no dialog to close.
        slot.dialog = nullptr;
        // Deferred because this code runs inside the dialog's own signal; deleting it at once
        // would destroy the sender while it is still emitting.
        dialog->deleteLater();
        closed(id);
    });
    dialog->open();
}
