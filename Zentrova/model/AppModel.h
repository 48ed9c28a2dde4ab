#pragma once
/// The windowed application's one model: everything the windows show (the sidebar pane, the
/// selection, the search text, the sort order, the loaded job list, the selected job's detail, the
/// open requests for sheets and the delete confirmation, the notice, the agent's login-item state,
/// the language model's availability and the two user settings) and, as its operations, every
/// user action. It lives on the GUI thread; slow work runs with QtConcurrent over copied values and
/// comes back with QFuture::then(this, ...), and operations return the QFuture so tests can wait.
///
/// Each property has a change signal. Assigning a value equal to the current one stores silently;
/// `service`, `snapshot`, `detail`, `editor`, `importRequest` and `pendingDelete` always notify.
/// `describeAI` and `minePrefixesText` are written to the settings on every assignment, changed or
/// not; neither reloads anything. The constructor only builds values and starts no work.
///
/// Every action ends in one notice (names in typographic quotes, a failed library operation's
/// sentence unchanged) and reloads the job list, except a failed save, the startAgent fix,
/// opening the import review and opening the editor. Actions are neither serialised nor
/// cancelled: overlapping ones run side by side and the one that ends last sets the notice.
///
/// Example:
///     AppModel model(AppServices::system());  // or AppModel::shared() in the program
///     connect(&model, &AppModel::snapshotChanged, table, &JobTable::reload);
///     model.refresh().then(&model, [&model] { show(model.visibleRows(model.pane())); });
///     model.setSearch(u"backup"_s);
///     if (const auto row = model.selectedRow(); row && AppModel::offersChanges(*row))
///         model.runNow(*row);  // notice "Started “Back up”.", then a refresh

#include "checks/Finding.h"
#include "launchd/JobSource.h"
#include "ondevice_model/AIAvailability.h"
#include "tasks/Backup.h"
#include "tasks/ImportItem.h"
#include "tasks/TaskService.h"
#include "Zentrova/model/AgentState.h"
#include "Zentrova/model/Detail.h"
#include "Zentrova/model/EditorRequest.h"
#include "Zentrova/model/ImportRequest.h"
#include "Zentrova/model/JobRow.h"
#include "Zentrova/model/Notice.h"
#include "Zentrova/model/Pane.h"
#include "Zentrova/model/RowSort.h"
#include "Zentrova/model/Snapshot.h"
#include "Zentrova/services/AppServices.h"
#include "Zentrova/services/Panels.h"

#include <QFuture>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

class AppModel final : public QObject
{
    Q_OBJECT
public:
    /// The detail pane's tab; its raw value is the case name.
    enum class DetailTab { Overview, History, Checks, Plist };
    static const QList<DetailTab> &allDetailTabs();
    /// "overview", "history", "checks", "plist".
    static QString rawValue(DetailTab tab);
    /// The tab whose raw value equals `raw` exactly; nothing for any other text.
    static std::optional<DetailTab> detailTabFromRawValue(QStringView raw);

    /// A model over `services`: the task service for their home, user id and launchctl; the five
    /// standard job folders of the home; the settings read from the settings file; the language
    /// model's availability asked once.
    explicit AppModel(AppServices services, QObject *parent = nullptr);
    /// Waits for the background work still running, so no answer arrives for a model that is gone.
    ~AppModel() override;
    AppModel(const AppModel &) = delete;
    AppModel &operator=(const AppModel &) = delete;

    /// The program's one model over AppServices::system(), made on first use (GUI thread) and kept
    /// for the life of the process.
    static AppModel &shared();

    /// The services the model was made with.
    const AppServices &services() const { return m_services; }

    std::shared_ptr<TaskService> service() const { return m_service; }
    void setService(std::shared_ptr<TaskService> service);

    const QList<JobSource> &sources() const { return m_sources; }
    void setSources(QList<JobSource> sources);

    Pane pane() const { return m_pane; }
    void setPane(Pane pane);

    /// The plist path of the selected job.
    const std::optional<QString> &selection() const { return m_selection; }
    void setSelection(std::optional<QString> selection);

    const QString &search() const { return m_search; }
    void setSearch(QString search);

    const QList<RowSort> &sortOrder() const { return m_sortOrder; }
    void setSortOrder(QList<RowSort> sortOrder);

    const Snapshot &snapshot() const { return m_snapshot; }
    void setSnapshot(Snapshot snapshot);

    const std::optional<Detail> &detail() const { return m_detail; }
    void setDetail(std::optional<Detail> detail);

    DetailTab detailTab() const { return m_detailTab; }
    void setDetailTab(DetailTab tab);

    const std::optional<EditorRequest> &editor() const { return m_editor; }
    void setEditor(std::optional<EditorRequest> editor);

    const std::optional<ImportRequest> &importRequest() const { return m_importRequest; }
    void setImportRequest(std::optional<ImportRequest> request);

    const std::optional<JobRow> &pendingDelete() const { return m_pendingDelete; }
    void setPendingDelete(std::optional<JobRow> row);

    const std::optional<Notice> &notice() const { return m_notice; }
    void setNotice(std::optional<Notice> notice);

    bool loading() const { return m_loading; }
    void setLoading(bool loading);

    AgentState agentState() const { return m_agentState; }
    void setAgentState(AgentState state);

    bool describeAI() const { return m_describeAI; }
    /// Stores, writes the setting "describeAI", and notifies when the value changed.
    void setDescribeAI(bool on);

    const AIAvailability &aiStatus() const { return m_aiStatus; }
    void setAiStatus(AIAvailability status);

    const QString &minePrefixesText() const { return m_minePrefixesText; }
    /// Stores, writes the setting "minePrefixes", and notifies when the text changed.
    void setMinePrefixesText(QString text);

    // --- The job list and the selected job's detail.

    /// Reloads the job list: sets `loading`, builds a Snapshot on a worker thread (loadSnapshot
    /// over copies of the service, the sources and minePrefixList), then on the GUI thread stores
    /// it, reads the agent's login-item state, clears `loading`, clears a selection whose plist is
    /// no longer found, and loads the detail. The future ends when that detail load has ended.
    /// Refreshes are neither serialised nor cancelled: when two overlap, each stores its snapshot
    /// when it arrives (the one that ends last is shown) and the first to end clears `loading`.
    /// Never fails: damaged files and a failing launchctl give empty parts of the snapshot.
    QFuture<void> refresh();

    /// Loads the selected row's detail (buildDetail on a worker thread over copies) and stores it
    /// in `detail` when it arrives, whatever the selection is by then: Detail::belongsTo tells a
    /// view whether it is the detail of the row it shows. With no selected row the detail is
    /// cleared at once, without a worker.
    QFuture<void> loadDetail();

    /// The label prefixes in `minePrefixesText`: the pieces between commas, spaces and tabs (not
    /// line breaks) removed at both ends, empty pieces dropped; order and repeats kept.
    QStringList minePrefixList() const;

    /// One row for `entry` in the current snapshot, at the present moment.
    JobRow makeRow(const JobEntry &entry) const;

    /// Every entry of the snapshot made into a row, in entry order; computed afresh on every call.
    QList<JobRow> rows() const;

    /// The rows that `pane` shows: Mine the user's own jobs; Failing the jobs that are not Apple's
    /// and are broken, failed or not loaded; All every job but Apple's; OtherApps other apps'
    /// jobs; Apple Apple's; Backups and Agent none. When `search`, trimmed of spaces and tabs, is
    /// not empty, only rows whose name, label or schedule contains it in any letter case. Sorted
    /// by `sortOrder`. Computed afresh on every call.
    QList<JobRow> visibleRows(Pane pane) const;

    /// The row of the first entry whose path equals `selection` exactly; nothing without a
    /// selection or when no entry has that path.
    std::optional<JobRow> selectedRow() const;

    /// Whether the background agent runs now: the user domain lists its label with a process id.
    bool agentRunning() const;

    /// The background work of a refresh: the catalog scan of `sources` with `prefixes` (sorted in
    /// `locale`), launchctl's four readings with `launchctl` and the service's user id, the newest
    /// run record of every label in the service's History folder, the agent's rules and the
    /// backups. Touches no model state; never fails.
    static Snapshot loadSnapshot(const TaskService &service, Launchctl &launchctl, const QList<JobSource> &sources,
                                 const QStringList &prefixes, const QLocale &locale);

    /// The background work of a detail load, for `row`: its newest 50 run records; the checks'
    /// findings (with the plist linter's message, which is not asked for Apple's folders, and
    /// start times in `locale` and `zone`); launchctl's facts only when the row is loaded; and
    /// the plist's text: the file as UTF-8 text, else its property list written as XML, else
    /// "Can't read this file." (also for a file that is not a regular file or is too large to be
    /// a plist). Touches no model state; never fails.
    static Detail buildDetail(const JobRow &row, const TaskService &service, const Snapshot &snapshot,
                              bool agentRunning, const FileQueries &files, const QLocale &locale,
                              const QTimeZone &zone);

    // --- Job actions. Each ends in one notice; all but the startAgent fix then refresh.

    /// A piece of work for `perform`, run on a worker thread with the model's task service. A
    /// failed library operation throws its TaskError; any other failure returns the platform's
    /// description; success returns nothing.
    using Work = std::function<std::optional<QString>(TaskService &service)>;

    /// Runs `work` on a worker thread, then on the GUI thread sets the notice: `text` when it
    /// succeeded; else, as an error, the TaskError's sentence unchanged or the description the
    /// work returned. Then refreshes whatever the outcome; the future ends when that refresh has
    /// ended. Actions are neither serialised nor cancelled: each sets its notice when its own
    /// work ends, so the notice shown is that of the action that ended last.
    QFuture<void> perform(QString text, Work work);

    /// Starts the row's job now: "Started “<name>”.".
    QFuture<void> runNow(const JobRow &row);
    /// Turns the row's job on ("Turned “<name>” on.") or off ("Turned “<name>” off; it stays off
    /// after login.").
    QFuture<void> setEnabled(const JobRow &row, bool on);
    /// Deletes the row's job after a copy into Backups: "Deleted “<name>”. A copy is in Deleted
    /// (Backups).".
    QFuture<void> deleteJob(const JobRow &row);
    /// Puts a backup back and loads it: "Restored <label>." (the label, not quoted).
    QFuture<void> restoreBackup(const Backup &backup);
    /// Carries out a finding's remedy for the row: Load and TurnOn as setEnabled(row, true);
    /// MakeExecutable as "Made <file name> executable."; StartAgent only shows the Agent pane
    /// (no notice, no work, no refresh).
    QFuture<void> applyFix(const Finding::Fix &fix, const JobRow &row);
    /// Removes the run history of the row's label: "Cleared the history of “<name>”.". A label
    /// that cannot name a folder inside the History folder (empty, holding "/" or a control
    /// character, or beginning with ".") removes nothing and gives an error notice.
    QFuture<void> clearHistory(const JobRow &row);
    /// Registers the agent's login item on the GUI thread: "Pellimore Agent is on.", or "Couldn't
    /// turn the agent on: <description>. If macOS asks, allow it in System Settings › Login
    /// Items." as an error (one full stop after a description that ends with its own); then
    /// refreshes, which reads the new state.
    QFuture<void> turnAgentOn();
    /// Unregisters the agent's login item on a worker thread: "Pellimore Agent is off. Wake,
    /// network and idle tasks won't start on their own.", or "Couldn't turn the agent off:
    /// <description>" as an error; then refreshes.
    QFuture<void> turnAgentOff();

    // --- The desktop's handlers. When nothing on the desktop takes the request, an error notice
    // says so with the path or address, rather than the button doing nothing visible. Each
    // answers whether the request was taken.

    /// Opens `address` (a web page, or a file as a file URL) with its default handler, else the
    /// error notice "Nothing on this desktop opens <path or address>.".
    bool openAddress(const QUrl &address);
    /// Opens `address` as openAddress() does, for a window other than the main one, which says a
    /// failure itself: the notice is left alone, and the answer is the sentence openAddress() would
    /// have put in it, or none when a handler took the address.
    [[nodiscard]] std::optional<QString> tryOpenAddress(const QUrl &address);
    /// Shows the file or folder at `path` in the file manager, else the error notice "Nothing on
    /// this desktop shows <path>.".
    bool reveal(const QString &path);
    /// Opens the place where login items are managed, else the error notice "Nothing on this
    /// desktop opens <place>.".
    bool openLoginItemsSettings();
    /// Asks the user for files or folders with the open panel; the chosen paths in order, none
    /// when the panel is cancelled.
    QStringList choosePaths(const OpenPanelRequest &request);
    /// Reads the language model's availability again (it may have become ready, or been switched
    /// off, since the application started) and stores it as aiStatus.
    void refreshAiStatus();

    /// Whether the actions that change a job (Run Now, Turn On/Off, Delete, Clear History) are
    /// offered for `row`: only for the user's own jobs, made in the program or marked by a label
    /// prefix. Views may ask more (Run Now in the toolbar also needs the job turned on). Show
    /// Plist in Finder and Copy Label are offered for every job.
    static bool offersChanges(const JobRow &row);
    /// Whether Edit, Export and opening the editor by double-click are offered for `row`: only
    /// for tasks made in the program whose plist reads back as a task.
    static bool offersTaskActions(const JobRow &row);

    // --- Tasks as a whole: the editor, saving, export and import.

    /// Opens the editor on a new task: label "local.pellimore.new-task", no name, every day at
    /// 9:00, a script with no path, no conditions, no retries (60 seconds apart).
    void newTask();
    /// Opens the editor on the row's task, replacing the row's entry when saved; nothing happens
    /// unless offersTaskActions(row).
    void editTask(const JobRow &row);
    /// Saves and loads `task` (replacing `replacing`) on a worker thread. When it fails: the
    /// error's sentence as an error notice, no refresh, and the future gives false. When it is
    /// saved: "Created “<name>”." (or "Saved “<name>”." when it replaced a job), the new plist
    /// selected, the notice replaced by the needs-agent warning when the trigger needs the agent
    /// and the agent is not on; then a refresh, and the future gives true once it has ended.
    QFuture<bool> saveTask(TaskDefinition task, std::optional<JobEntry> replacing);
    /// Asks for a destination with the save panel and writes the row's task bundle there through
    /// perform ("Exported “<name>” to <path with ~>."). Nothing happens unless
    /// offersTaskActions(row), or when the panel is cancelled. The panel appends ".pellimore" to a
    /// name without an extension and confirms replacing that file; when the chosen name has
    /// another extension, ".pellimore" is appended here, and a file already there under the
    /// longer name is not replaced (the export fails with the library's sentence).
    QFuture<void> exportTask(const JobRow &row);
    /// Asks for bundles with the open panel and hands the chosen paths to importFiles, in the
    /// panel's order; nothing happens when the panel is cancelled.
    QFuture<void> chooseImport();
    /// Keeps the paths whose extension, in any letter case, is an accepted bundle extension, in
    /// their order. None kept: "Those aren't Pellimore task exports (.pellimore)." as an error
    /// notice. Otherwise plans the import of the kept bundles on a worker thread and sets
    /// `importRequest` to the items (unreadable bundles included, with their error). No refresh.
    /// Paths come from the open panel, the command line and file-open events.
    QFuture<void> importFiles(const QStringList &paths);
    /// Carries out the reviewed `items` on a worker thread, loading the saved tasks when `turnOn`,
    /// then sets the notice: "Imported <done> of <total>. <label>: <error> ..." as an error when
    /// any failed; "Imported <n> task(s)." (", turned off." when not `turnOn`) when all
    /// succeeded; "Nothing was imported." when nothing was carried out. The first imported task
    /// is selected in the Mine pane. Then refreshes. `importRequest` is left as it is.
    QFuture<void> performImport(QList<ImportItem> items, bool turnOn);

    /// The text a bundle records as "exported by": "Pellimore 1.3".
    static QString exporterName();

signals:
    void serviceChanged();
    void sourcesChanged();
    void paneChanged();
    void selectionChanged();
    void searchChanged();
    void sortOrderChanged();
    void snapshotChanged();
    void detailChanged();
    void detailTabChanged();
    void editorChanged();
    void importRequestChanged();
    void pendingDeleteChanged();
    void noticeChanged();
    void loadingChanged();
    void agentStateChanged();
    void describeAIChanged();
    void aiStatusChanged();
    void minePrefixesTextChanged();

private:
    // Stores `value` and emits `changed` only when it differs from `member`.
    template <typename T>
    void store(T &member, T value, void (AppModel::*changed)());
    // Stores `value` and emits `changed`, equal or not.
    template <typename T>
    void replace(T &member, T value, void (AppModel::*changed)());

    // Every operation's background work runs here, so the destructor can wait for exactly that.
    QThreadPool m_background;
    AppServices m_services;
    std::shared_ptr<TaskService> m_service;
    QList<JobSource> m_sources;
    Pane m_pane = Pane::Mine;
    std::optional<QString> m_selection;
    QString m_search;
    QList<RowSort> m_sortOrder = RowSort::defaultOrder();
    Snapshot m_snapshot;
    std::optional<Detail> m_detail;
    DetailTab m_detailTab = DetailTab::Overview;
    std::optional<EditorRequest> m_editor;
    std::optional<ImportRequest> m_importRequest;
    std::optional<JobRow> m_pendingDelete;
    std::optional<Notice> m_notice;
    bool m_loading = false;
    AgentState m_agentState = AgentState::Off;
    bool m_describeAI = true;
    AIAvailability m_aiStatus;
    QString m_minePrefixesText;
};
