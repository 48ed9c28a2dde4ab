#pragma once
/// The job browser, the content of the window "main": a sidebar of panes beside a column that
/// shows either the job table over the selected job's detail (the five job panes, a vertical
/// split) or a tool pane in a scroll area (Deleted (Backups), Agent & Settings), with the notice
/// bar under it while the model holds a notice. Its tool bar (toolBar(), placed by MainWindow in
/// the window's tool bar area) holds New Task, Run Now, Turn On / Turn Off, Edit, Delete and
/// Refresh, and the search field "Find a job", which Escape clears.
///
/// It changes nothing itself: it writes one AppModel property (pane, search, pending delete,
/// notice, editor and import requests when their sheets close) or starts one model operation.
/// It starts the first refresh when it is first shown and loads the detail whenever the
/// selection changes. The tool bar's buttons read AppModel::selectedRow: Run Now needs an own job
/// that is on; Turn, Delete an own job; Edit a task made by the program; New Task and Refresh are
/// always enabled. Delete only sets AppModel::pendingDelete; while it holds a row, a window-modal
/// confirmation asks "Delete “<name>”?", and only its Delete button deletes. Every way the
/// confirmation closes clears pendingDelete.
///
/// Where the other views go:
/// - setDetailView(): the selected job's detail, below the job table (at least 260 pixels high).
/// - setToolPane(Pane::Backups or Pane::Agent, view): a tool pane, shown with 24 pixels of padding
///   in a vertical scroll area while its pane is chosen.
/// - setEditorSheet() / setImportSheet(): a function that builds the task editor or the import
///   review for a request, as a QDialog; it is opened window-modal while AppModel::editor (or
///   importRequest) holds a request, replaced for a request with another id, closed when the
///   property is cleared, and its closing clears the property.
///
/// Widgets and commands, by object name: "sidebar" (Sidebar), "search" (QLineEdit), "toolbar"
/// with the QActions "toolbarNewTask", "toolbarRunNow", "toolbarTurn", "toolbarEdit",
/// "toolbarDelete", "toolbarRefresh"; "paneStack" (QStackedWidget) with the pages "jobSplit"
/// (QSplitter: "jobList" over "detailSlot"), "backupsScroll" and "agentScroll" (QScrollArea);
/// "noticeBar" (NoticeBar); "deleteConfirmation" (QMessageBox) with the buttons "confirmDelete"
/// and "cancelDelete".
///
/// Example:
///     auto *view = new MainView(model, window);
///     window->setCentralWidget(view);
///     window->addToolBar(view->toolBar());
///     view->setDetailView(new JobDetailView(model));

#include "Zentrova/model/EditorRequest.h"
#include "Zentrova/model/ImportRequest.h"
#include "Zentrova/model/Pane.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppModel;
class JobListView;
class NoticeBar;
class QAction;
class QDialog;
class QLineEdit;
class QMessageBox;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QToolBar;
class Sidebar;

class MainView final : public QWidget
{
    Q_OBJECT
public:
    explicit MainView(AppModel &model, QWidget *parent = nullptr);
    ~MainView() override;

    QToolBar *toolBar() const { return m_toolBar; }
    JobListView *jobList() const { return m_jobList; }
    /// The split between the sidebar and the rest ("mainSplit"), and the one between the job table
    /// and the detail ("jobSplit"); the window keeps both in the settings.
    QSplitter *sidebarSplit() const { return m_sidebarSplit; }
    QSplitter *jobSplit() const { return m_jobSplit; }
    /// Until the user moves the split between the table and the detail, the detail gets its ideal
    /// height and the table the rest, so a larger window shows more rows; short of room, the
    /// table gives up room down to its least height before the detail does. Moving the split by hand, or restoring one kept from an
    /// earlier session, leaves the split to the user; extra height then still goes to the table.
    /// Either way the notice bar takes its room from the foot of the detail, never from the table,
    /// so a notice coming or going moves neither the table's rows nor the detail's buttons.
    bool jobSplitChosen() const { return m_jobSplitChosen; }
    /// Puts back the heights of the table and the detail kept from an earlier session; the split
    /// then counts as chosen. The split keeps each part at least at its least height.
    void restoreJobSplit(const QList<int> &sizes);

    /// Puts `view` below the job table in place of what was there (which is deleted).
    void setDetailView(QWidget *view);
    QWidget *detailView() const { return m_detailView; }
    /// Puts `view` in the scroll area of `pane` (Backups or Agent; other panes are ignored) in
    /// place of what was there (which is deleted).
    void setToolPane(Pane pane, QWidget *view);
    QWidget *toolPane(Pane pane) const;

    using EditorSheet = std::function<QDialog *(const EditorRequest &request, QWidget *parent)>;
    using ImportSheet = std::function<QDialog *(const ImportRequest &request, QWidget *parent)>;
    void setEditorSheet(EditorSheet build);
    void setImportSheet(ImportSheet build);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct SheetSlot {
        QPointer<QDialog> dialog;
        QUuid id;
    };

    QAction *addToolBarCommand(const QString &title, const QString &symbol, const QString &help, const char *name);
    void showPane();
    void updateBadges();
    void updateToolBar();
    void updateNotice();
    void followSearch();
    void followPendingDelete();
    void followEditor();
    void followImportRequest();
    void fitJobSplit();
    void keepJobListHeight(int list);
    void followJobSplitResize();
    void presentSheet(SheetSlot &slot, const std::optional<QUuid> &id, const std::function<QDialog *()> &build,
                      const std::function<void(const QUuid &)> &closed);

    AppModel &m_model;
    Sidebar *m_sidebar;
    QToolBar *m_toolBar;
    QLineEdit *m_search;
    QAction *m_newTask = nullptr;
    QAction *m_runNow = nullptr;
    QAction *m_turn = nullptr;
    QAction *m_edit = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_refresh = nullptr;
    QStackedWidget *m_panes;
    QSplitter *m_jobSplit;
    QSplitter *m_sidebarSplit = nullptr;
    QWidget *m_column = nullptr;
    int m_columnHeight = -1;
    JobListView *m_jobList;
    QWidget *m_detailSlot;
    QWidget *m_detailView = nullptr;
    QScrollArea *m_backups;
    QScrollArea *m_agent;
    NoticeBar *m_noticeBar;
    QPointer<QMessageBox> m_confirmation;
    EditorSheet m_editorSheet;
    ImportSheet m_importSheet;
    SheetSlot m_editorSlot;
    SheetSlot m_importSlot;
    bool m_shownOnce = false;
    bool m_jobSplitChosen = false;
};
