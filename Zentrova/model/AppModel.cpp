/*
 * Keeps the state the windows show and carries out the user's actions on jobs, backups and the
 * agent. Slow work runs on the pool m_background with copies of what it needs; its continuation,
 * bound to this object, stores the outcome through setters that emit change signals. A typical
 * action goes through perform, which sets a notice and calls refresh; refresh reads a new snapshot
 * and then calls loadDetail for the selected job. The futures are chained, so an action's future
 * finishes after that reload.
 */
#include "Zentrova/model/AppModel.h"

#include "checks/Checks.h"
#include "checks/PlistLint.h"
#include "launchd/Brand.h"
#include "launchd/Catalog.h"
#include "launchd/Plist.h"
#include "launchd/Words.h"
#include "tasks/Files.h"
#include "tasks/HistoryStore.h"
#include "tasks/TaskBundle.h"
#include "text/Text.h"
#include "Zentrova/model/AppSettings.h"
#include "Zentrova/model/BundleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringMatcher>
#include <QUrl>
#include <QtConcurrent>


using namespace Qt::StringLiterals;

// detailTabFromRawValue searches this list, so a tab left out of it could not be read back from
// its raw value.
const QList<AppModel::DetailTab> &AppModel::allDetailTabs()
{
    static const QList<DetailTab> tabs{DetailTab::Overview, DetailTab::History, DetailTab::Checks, DetailTab::Plist};
    return tabs;
}

QString AppModel::rawValue(DetailTab tab)
{
    switch (tab) {
    case DetailTab::Overview: return u"overview"_s;
    case DetailTab::History: return u"history"_s;
    case DetailTab::Checks: return u"checks"_s;
    case DetailTab::Plist: return u"plist"_s;
    }
    // Reached only by a value outside the enum; the switch has no default, which lets the compiler
    // point out a tab without a case.
    return {};
}

// The inverse of rawValue, found by comparing with each tab's text. The match is exact, so
// "History" with a capital gives nothing.
std::optional<AppModel::DetailTab> AppModel::detailTabFromRawValue(QStringView raw)
{
    for (DetailTab tab : allDetailTabs()) {
        if (raw == rawValue(tab))
            return tab;
    }
    return std::nullopt;
}

// A task service over the services' home, launchctl and user id. The service refers to its
// launchctl; one allocation holds both so copies of the pointer handed to background work keep
// the launchctl alive as long as the service.
static std::shared_ptr<TaskService> makeService(const AppServices &services)
{
    // Members are destroyed in reverse order, so the service goes before the launchctl it refers
    // to. Keep launchctl declared first.
    struct Holder {
        std::shared_ptr<Launchctl> launchctl;
        TaskService service;
    };
    const std::shared_ptr<Holder> holder(
        new Holder{services.launchctl, TaskService(services.paths(), *services.launchctl, services.uid)});
    // The returned pointer addresses the service but shares the holder's count, so the last copy
    // to go frees the whole holder.
    return std::shared_ptr<TaskService>(holder, &holder->service);
}

AppModel::AppModel(AppServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // Built from the member, because the parameter has already been moved from.
    m_service = makeService(m_services);
    // The shared model outlives the application object, and work still running when the
    // application ends would use Qt's own thread pool after it is gone; a save under way is also
    // let finish rather than cut off with the process.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { m_background.waitForDone(); });
    m_sources = JobSource::standard(m_services.home);
    const QSettings settings(m_services.settingsFile, QSettings::NativeFormat);
    // The settings are assigned straight to the members: nothing is written back to the file and
    // no signal is emitted during construction.
    m_describeAI = AppSettings::describeAI(settings);
    // Without an availability check in the services, the AI counts as available, and
    // refreshAiStatus leaves it so.
    m_aiStatus = m_services.aiAvailability ? m_services.aiAvailability() : AIAvailability::available();
    m_minePrefixesText = AppSettings::minePrefixes(settings, m_services.home);
}

AppModel::~AppModel()
{
    // A continuation bound to this model asserts that the model still exists when the work ends.
    m_background.waitForDone();
}

// Created on first use and never deleted, so the destructor's wait doesn't run for it; the wait on
// aboutToQuit does that job. The first call must therefore come after the application object
// exists, or the constructor has nothing to connect to.
AppModel &AppModel::shared()
{
    static AppModel *model = new AppModel(AppServices::system());  // lives as long as the process
    return *model;
}

// Stores a value and emits its signal only if it differs from the current one. This keeps a setter
// called again with the same value from waking its listeners, and needs a type that can be
// compared.
template <typename T>
void AppModel::store(T &member, T value, void (AppModel::*changed)())
{
    if (member == value)
        return;
    member = std::move(value);
    emit(this->*changed)();
}

// Stores a value and emits its signal without comparing, so the type needs no equality. A refresh
// that finds nothing new still emits snapshotChanged.
template <typename T>
void AppModel::replace(T &member, T value, void (AppModel::*changed)())
{
    member = std::move(value);
    emit(this->*changed)();
}

void AppModel::setSources(QList<JobSource> sources) { store(m_sources, std::move(sources), &AppModel::sourcesChanged); }
void AppModel::setPane(Pane pane) { store(m_pane, pane, &AppModel::paneChanged); }
// The selection is the path of a job's plist, not its label. Setting it doesn't load the detail;
// that is loadDetail's work.
void AppModel::setSelection(std::optional<QString> selection) { store(m_selection, std::move(selection), &AppModel::selectionChanged); }
void AppModel::setSearch(QString search) { store(m_search, std::move(search), &AppModel::searchChanged); }
void AppModel::setSortOrder(QList<RowSort> sortOrder) { store(m_sortOrder, std::move(sortOrder), &AppModel::sortOrderChanged); }
void AppModel::setDetailTab(DetailTab tab) { store(m_detailTab, tab, &AppModel::detailTabChanged); }
void AppModel::setNotice(std::optional<Notice> notice) { store(m_notice, std::move(notice), &AppModel::noticeChanged); }
void AppModel::setLoading(bool loading) { store(m_loading, loading, &AppModel::loadingChanged); }
void AppModel::setAgentState(AgentState state) { store(m_agentState, state, &AppModel::agentStateChanged); }
void AppModel::setAiStatus(AIAvailability status) { store(m_aiStatus, std::move(status), &AppModel::aiStatusChanged); }

// Work already running holds its own pointer to the earlier service and finishes with that one.
void AppModel::setService(std::shared_ptr<TaskService> service) { replace(m_service, std::move(service), &AppModel::serviceChanged); }
void AppModel::setSnapshot(Snapshot snapshot) { replace(m_snapshot, std::move(snapshot), &AppModel::snapshotChanged); }
void AppModel::setDetail(std::optional<Detail> detail) { replace(m_detail, std::move(detail), &AppModel::detailChanged); }
void AppModel::setEditor(std::optional<EditorRequest> editor) { replace(m_editor, std::move(editor), &AppModel::editorChanged); }
void AppModel::setImportRequest(std::optional<ImportRequest> request) { replace(m_importRequest, std::move(request), &AppModel::importRequestChanged); }
void AppModel::setPendingDelete(std::optional<JobRow> row) { replace(m_pendingDelete, std::move(row), &AppModel::pendingDeleteChanged); }

// The choice is written to the settings before the signal goes out, and written even when it is
// unchanged.
void AppModel::setDescribeAI(bool on)
{
    QSettings settings(m_services.settingsFile, QSettings::NativeFormat);
    AppSettings::setDescribeAI(settings, on);
    store(m_describeAI, on, &AppModel::describeAIChanged);
}

void AppModel::setMinePrefixesText(QString text)
{
    QSettings settings(m_services.settingsFile, QSettings::NativeFormat);
    // The text must be written before the next line moves it away. It is kept as typed;
    // minePrefixList splits it when it is needed, so new prefixes reach the entries with the next
    // refresh.
    AppSettings::setMinePrefixes(settings, text);
    store(m_minePrefixesText, std::move(text), &AppModel::minePrefixesTextChanged);
}

// Reads everything anew: first the snapshot on the pool, then, back on this object's thread, the
// agent state, the selection and the detail. The returned future finishes when the detail is in
// place as well.
QFuture<void> AppModel::refresh()
{
    setLoading(true);
    // These copies are taken before the work starts, so the pool thread doesn't read members that
    // the model may change meanwhile.
    const std::shared_ptr<TaskService> service = m_service;
    const std::shared_ptr<Launchctl> launchctl = m_services.launchctl;
    const QList<JobSource> sources = m_sources;
    const QStringList prefixes = minePrefixList();
    const QLocale locale = m_services.locale;
    return QtConcurrent::run(&m_background, [service, launchctl, sources, prefixes, locale] {
               return loadSnapshot(*service, *launchctl, sources, prefixes, locale);
           })
        .then(this, [this](Snapshot snapshot) {
            // The snapshot goes in first, since selectedRow and loadDetail below look the job up
            // in it.
            setSnapshot(std::move(snapshot));
            // Without a login-item service the status is 0, which reads as Off.
            setAgentState(AgentStates::fromStatus(m_services.loginItems ? m_services.loginItems->status() : 0));
            setLoading(false);
            // The selected plist is no longer in the snapshot, for example after a delete.
            // Clearing the selection makes loadDetail clear the detail too.
            if (m_selection && !selectedRow())
                setSelection(std::nullopt);
            return loadDetail();
        })
        .unwrap();
}

// Builds the detail of the selected job on the pool and stores it when done. With nothing
// selected, or a selection the snapshot doesn't have, the detail is cleared at once and the future
// is already finished.
QFuture<void> AppModel::loadDetail()
{
    std::optional<JobRow> row = selectedRow();
    if (!row) {
        setDetail(std::nullopt);
        return QtFuture::makeReadyFuture();
    }
    const std::shared_ptr<TaskService> service = m_service;
    const std::shared_ptr<const FileQueries> files = m_services.files;
    // The checks get the same snapshot the row was made from, even if a refresh replaces the
    // member while they run.
    const Snapshot snapshot = m_snapshot;
    const bool running = agentRunning();
    const QLocale locale = m_services.locale;
    const QTimeZone zone = m_services.timeZone;
    return QtConcurrent::run(&m_background, [row = std::move(*row), service, files, snapshot, running, locale, zone] {
               return buildDetail(row, *service, snapshot, running, *files, locale, zone);
           })
        .then(this, [this](Detail detail) { setDetail(std::move(detail)); });
}

QStringList AppModel::minePrefixList() const
{
    QStringList prefixes;
    for (const QStringView piece : QStringView(m_minePrefixesText).split(u',', Qt::SkipEmptyParts)) {
        const QStringView prefix = Text::trimmedSpacesAndTabs(piece);
        // Skipping empty parts isn't enough: in "com.a., ,com.b." the middle piece is a space and
        // becomes empty only after trimming. The result is "com.a." and "com.b.".
        if (!prefix.isEmpty())
            prefixes.append(prefix.toString());
    }
    return prefixes;
}

JobRow AppModel::makeRow(const JobEntry &entry) const
{
    return JobRow::make(entry, m_snapshot, {m_services.now(), m_services.timeZone, m_services.home});
}

QList<JobRow> AppModel::rows() const
{
    // One context for the whole list, so all rows are reckoned from the same moment.
    const JobRow::Context context{m_services.now(), m_services.timeZone, m_services.home};
    QList<JobRow> rows;
    rows.reserve(m_snapshot.entries.size());
    for (const JobEntry &entry : m_snapshot.entries)
        rows.append(JobRow::make(entry, m_snapshot, context));
    return rows;
}

// Gives a pane's rows in three steps: ownership, then status and search, then sorting.
QList<JobRow> AppModel::visibleRows(Pane pane) const
{
    // Most panes are decided by ownership alone, which the entry already knows, so rows are made
    // only for the entries the pane can show, and the next run, the dearest value, only for the
    // rows that pass the filters.
    const auto mayShow = [pane](Ownership ownership) {
        switch (pane) {
        case Pane::Mine: return ownership.isOwn();
        // Failing admits the same owners as All; the status test below narrows it once the row is
        // made.
        case Pane::Failing:
        case Pane::All: return ownership != Ownership::Apple;
        case Pane::OtherApps: return ownership == Ownership::OtherApp;
        case Pane::Apple: return ownership == Ownership::Apple;
        // These two panes show no job rows, so their list is empty.
        case Pane::Backups:
        case Pane::Agent: return false;
        }
        return false;
    };
    // A search of spaces alone becomes empty and filters nothing.
    const QString search = Text::trimSpacesAndTabs(m_search);
    const QStringMatcher matcher(search, Qt::CaseInsensitive);
    const auto matches = [&matcher](const QString &text) { return matcher.indexIn(text) >= 0; };
    const QDateTime now = m_services.now();
    QList<JobRow> rows;
    for (const JobEntry &entry : m_snapshot.entries) {
        if (!mayShow(entry.ownership))
            continue;
        JobRow row = JobRow::makeWithoutNextRun(entry, m_snapshot, m_services.home);
        // A job that isn't loaded counts as failing here, next to broken and failed ones.
        if (pane == Pane::Failing && row.status != RowStatus::Broken && row.status != RowStatus::Failed
            && row.status != RowStatus::NotLoaded)
            continue;
        // A row stays if the text occurs in any one of its name, label or schedule, whatever the
        // case of the letters.
        if (!search.isEmpty() && !matches(row.name) && !matches(entry.label) && !matches(row.schedule))
            continue;
        row.addNextRun(now, m_services.timeZone);
        rows.append(std::move(row));
    }
    // Sorting comes last, when the rows are complete with their next run.
    RowSort::sort(rows, m_sortOrder, m_services.locale);
    return rows;
}

// Searches the whole snapshot, not the visible rows, so a job stays selected when the pane or the
// search hides it.
std::optional<JobRow> AppModel::selectedRow() const
{
    if (!m_selection)
        return std::nullopt;
    for (const JobEntry &entry : m_snapshot.entries) {
        if (entry.path == *m_selection)
            return makeRow(entry);
    }
    return std::nullopt;
}

bool AppModel::agentRunning() const
{
    const std::optional<LoadedJob> agent = m_snapshot.state.loaded(BundleInfo::agentIdentifier(), /*daemon=*/false);
    // Being loaded isn't enough: a job launchd knows but has no process for has no pid and isn't
    // running.
    return agent && agent->pid;
}

// Collects everything a refresh shows. It runs on a pool thread and works from its arguments
// alone.
Snapshot AppModel::loadSnapshot(const TaskService &service, Launchctl &launchctl, const QList<JobSource> &sources,
                                const QStringList &prefixes, const QLocale &locale)
{
    Snapshot snapshot;
    snapshot.entries = Catalog::scan(sources, prefixes, locale);
    snapshot.state = LaunchState::read(launchctl, service.uid());
    // Finding a label's newest run means reading every record it keeps, so the labels are read
    // side by side.
    const HistoryStore history{service.historyFolder()};
    const QStringList labels = history.labels();
    // The results come back in the order of the labels, which the loop below relies on to pair
    // them by index. The call blocks this worker until the mapping is finished, so waiting for
    // m_background covers it too.
    const QList<std::optional<RunRecord>> newest = QtConcurrent::blockingMapped<QList<std::optional<RunRecord>>>(
        labels, [history](const QString &label) { return history.latest(label); });
    for (qsizetype index = 0; index < labels.size(); ++index) {
        // A label without a newest record gets no entry, so looking it up finds nothing rather
        // than an empty run.
        if (newest[index])
            snapshot.latest.insert(labels[index], *newest[index]);
    }
    snapshot.rules = service.rules();
    snapshot.backups = service.backups();
    return snapshot;
}

// Far above any real job's plist; a larger file, or a pipe or device named like a plist, is not
// read into the Plist tab.
static constexpr qint64 plistTextLimit = 4 * 1024 * 1024;

// Tries the file as strict UTF-8 text, then as a plist turned into XML, and otherwise gives a
// sentence, so the tab has something to show in each case. Since text is tried first, a malformed
// XML plist still appears as written.
static QString plistText(const QString &path)
{
    // The limit is 4,194,304 bytes. Any status other than Read ends at the sentence below.
    const Files::BoundedRead file = Files::readRegularFile(path, plistTextLimit);
    if (file.status == Files::BoundedRead::Status::Read) {
        if (std::optional<QString> text = Text::decodeUtf8Strictly(file.data))
            return *text;
        // A binary plist is shown in its XML form.
        const auto plist = Plist::read(file.data);
        // The read gives either a value or something else; without a value there is no XML to
        // show.
        if (const auto *value = std::get_if<PlistValue>(&plist)) {
            if (std::optional<QString> xml = Text::decodeUtf8Strictly(Plist::toXml(*value)))
                return *xml;
        }
    }
    return u"Can't read this file."_s;
}

// Gathers what the detail view shows for one job: its runs, the findings, launchd's information
// and the plist's text. It reads files and asks the service, so loadDetail calls it on the pool.
Detail AppModel::buildDetail(const JobRow &row, const TaskService &service, const Snapshot &snapshot,
                             bool agentRunning, const FileQueries &files, const QLocale &locale,
                             const QTimeZone &zone)
{
    const JobEntry &entry = row.entry;
    const bool daemon = entry.isDaemon();
    Detail detail;
    detail.id = entry.path;
    // The first of these runs is also the one handed to the checks below, so their order matters.
    detail.runs = HistoryStore{service.historyFolder()}.runs(entry.label, 50);

    // The system's own folders are not linted: their plists are not the user's to mend. Nor is
    // anything but a regular file: the catalog has already said why such a file cannot be read,
    // and the linter, which refuses it too, would only say so again.
    std::optional<QString> lintError;
    if (entry.source.place != JobSource::Place::Apple && QFileInfo(entry.path).isFile())
        lintError = PlistLint::lint(entry.path);
    // The values are matched to the fields by position; a new field in CheckInput must be given
    // its value at the same place here. An empty lintError covers both a plist that passed and one
    // that wasn't linted.
    const CheckInput input{
        entry,
        snapshot.state.loaded(entry.label, daemon),
        snapshot.state.isDisabled(entry.label, daemon),
        detail.runs.isEmpty() ? std::nullopt : std::optional<RunRecord>(detail.runs.first()),
        snapshot.rules.rule(entry.label),
        agentRunning,
        lintError,
    };
    detail.findings = Checks::run(input, files, locale, zone);

    // The service is asked for its state only when the job is loaded; otherwise info stays as it
    // was made.
    if (row.loaded)
        detail.info = service.state(entry);
    detail.plistText = plistText(entry.path);
    return detail;
}

// Runs a library operation and gives what the user reads when it fails: a TaskError's sentence
// unchanged, any other exception's own description.
static std::optional<QString> failureOf(const std::function<std::optional<QString>()> &work)
{
    try {
        return work();
    } catch (const TaskError &error) {
        return error.description();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

static QString quoted(const QString &name)
{
    return u"“"_s + name + u"”"_s;
}

// The common path of the actions on jobs. The text is the sentence for success, composed before
// the work starts; a failure's sentence takes its place.
QFuture<void> AppModel::perform(QString text, Work work)
{
    const std::shared_ptr<TaskService> service = m_service;
    return QtConcurrent::run(&m_background, [service, work = std::move(work)] {
               // The local pointer keeps the service alive until the work is done.
               return failureOf([&] { return work(*service); });
           })
        .then(this, [this, text = std::move(text)](std::optional<QString> failure) {
            setNotice(failure ? Notice{*failure, true} : Notice{text, false});
            // Refreshed after a failure too, so the lists show whatever the work changed before it
            // stopped.
            return refresh();
        })
        .unwrap();
}

// The entry is copied into the work, because the row is a reference that may be gone by the time
// the pool runs it. The other actions do the same.
QFuture<void> AppModel::runNow(const JobRow &row)
{
    return perform(u"Started "_s + quoted(row.name) + u"."_s, [entry = row.entry](TaskService &service) {
        service.runNow(entry);
        return std::optional<QString>();
    });
}

QFuture<void> AppModel::setEnabled(const JobRow &row, bool on)
{
    const QString text = u"Turned "_s + quoted(row.name) + (on ? u" on."_s : u" off; it stays off after login."_s);
    return perform(text, [entry = row.entry, on](TaskService &service) {
        service.setEnabled(entry, on);
        return std::optional<QString>();
    });
}

QFuture<void> AppModel::deleteJob(const JobRow &row)
{
    return perform(u"Deleted "_s + quoted(row.name) + u". A copy is in Deleted (Backups)."_s,
                   [entry = row.entry](TaskService &service) {
                       (void)service.deleteJob(entry);
                       return std::optional<QString>();
                   });
}

// A backup has no row, so the notice names it by its label.
QFuture<void> AppModel::restoreBackup(const Backup &backup)
{
    return perform(u"Restored "_s + backup.label + u"."_s, [backup](TaskService &service) {
        service.restore(backup);
        return std::optional<QString>();
    });
}

// Loading and turning on are one operation here, setEnabled. StartAgent only leads to the agent's
// pane, where the user turns it on; no work runs and no notice appears.
QFuture<void> AppModel::applyFix(const Finding::Fix &fix, const JobRow &row)
{
    switch (fix.kind) {
    case Finding::Fix::Kind::Load:
    case Finding::Fix::Kind::TurnOn:
        return setEnabled(row, true);
    case Finding::Fix::Kind::StartAgent:
        setPane(Pane::Agent);
        return QtFuture::makeReadyFuture();
    case Finding::Fix::Kind::MakeExecutable:
        // Leaves the switch for the perform call below, the one fix that changes a file's
        // permissions.
        break;
    }
    return perform(u"Made "_s + QFileInfo(fix.path).fileName() + u" executable."_s,
                   [path = fix.path, entry = row.entry](TaskService &service) {
                       service.makeExecutable(path, entry);
                       return std::optional<QString>();
                   });
}

QFuture<void> AppModel::clearHistory(const JobRow &row)
{
    // The name is copied because both the notice and the work need it.
    const QString name = row.name;
    return perform(u"Cleared the history of "_s + quoted(name) + u"."_s,
                   [label = row.entry.label, name](TaskService &service) -> std::optional<QString> {
                       // The store quietly clears nothing for a label that can't name a
                       // folder, which would read as a success here.
                       // An error names the job as the library's errors do: a name read from
                       // anyone's plist shows its controls as codes.
                       if (!HistoryStore::namesFolder(label))
                           return u"Couldn't clear the history of "_s + quoted(Text::visibleControls(name))
                               + u": its label can't name a history folder."_s;
                       // The store's answer is passed on as it is: nothing for success, or a
                       // sentence that becomes the notice.
                       return HistoryStore{service.historyFolder()}.clear(label);
                   });
}

// Registers on the calling thread and reports at once. The refresh follows in both cases, as it
// reads the status again and may find that approval is still needed.
QFuture<void> AppModel::turnAgentOn()
{
    const std::optional<QString> failure = m_services.loginItems->registerAgent();
    if (failure) {
        // The description may be a sentence of its own already (a writer's or launchctl's).
        setNotice(Notice{u"Couldn't turn the agent on: "_s + Text::sentence(*failure)
                             + u" If macOS asks, allow it in System Settings › Login Items."_s,
                         true});
    } else {
        setNotice(Notice{Brand::agentName() + u" is on."_s, false});
    }
    return refresh();
}

QFuture<void> AppModel::turnAgentOff()
{
    // The platform completes an unregistration on a thread of its own choosing.
    const std::shared_ptr<LoginItemService> loginItems = m_services.loginItems;
    // Called on the pool so that waiting for the outcome doesn't hold up the window; the copied
    // pointer keeps the service alive meanwhile.
    return QtConcurrent::run(&m_background, [loginItems] { return loginItems->unregisterAgent(); })
        .then(this, [this](std::optional<QString> failure) {
            if (failure)
                setNotice(Notice{u"Couldn't turn the agent off: "_s + *failure, true});
            else
                setNotice(Notice{Brand::agentName() + u" is off. Wake, network and idle tasks won't start on their own."_s, false});
            return refresh();
        })
        .unwrap();
}

// Like tryOpenAddress, but shows the failure as a notice. Callers that show it somewhere else use
// the other one.
bool AppModel::openAddress(const QUrl &address)
{
    const std::optional<QString> failure = tryOpenAddress(address);
    if (!failure)
        return true;
    setNotice(Notice{*failure, true});
    return false;
}

std::optional<QString> AppModel::tryOpenAddress(const QUrl &address)
{
    if (m_services.workspace->open(address))
        return std::nullopt;
    // A file is named by its plain path; any other address is shown in Qt's display form, which
    // leaves out a password.
    return u"Nothing on this desktop opens "_s + (address.isLocalFile() ? address.toLocalFile() : address.toDisplayString())
        + u"."_s;
}

bool AppModel::reveal(const QString &path)
{
    if (m_services.workspace->reveal(path))
        return true;
    setNotice(Notice{u"Nothing on this desktop shows "_s + path + u"."_s, true});
    return false;
}

QStringList AppModel::choosePaths(const OpenPanelRequest &request)
{
    return m_services.panels->open(request);
}

void AppModel::refreshAiStatus()
{
    if (m_services.aiAvailability)
        setAiStatus(m_services.aiAvailability());
}

bool AppModel::openLoginItemsSettings()
{
    // The answer is the reverse of a success flag: nothing when the settings opened, else the
    // place that could not be opened.
    const std::optional<QString> place = m_services.loginItems->openSettings();
    if (!place)
        return true;
    setNotice(Notice{u"Nothing on this desktop opens "_s + *place + u"."_s, true});
    return false;
}

bool AppModel::offersChanges(const JobRow &row)
{
    return row.entry.ownership.isOwn();
}

// True also promises that row.task has a value; editTask and exportTask dereference it after this
// test.
bool AppModel::offersTaskActions(const JobRow &row)
{
    return row.task && row.entry.ownership == Ownership::Zentrova;
}

// Opens the editor on a draft that runs daily at 9:00 with an empty script. Nothing is saved until
// saveTask.
void AppModel::newTask()
{
    TaskDefinition task;
    task.label = TaskDefinition::labelPrefix() + u"new-task"_s;
    task.trigger = Trigger::daily(9, 0);
    task.action = TaskAction::script(QString());
    task.retry = RetryPolicy{0, 60};
    // No entry is passed, since the draft replaces no existing job.
    setEditor(EditorRequest::make(std::move(task), std::nullopt));
}

void AppModel::editTask(const JobRow &row)
{
    if (!offersTaskActions(row))
        return;
    setEditor(EditorRequest::make(*row.task, row.entry));
}

// Saves on the pool. The future gives false when the save failed, and true once the refresh after
// a good save has finished.
QFuture<bool> AppModel::saveTask(TaskDefinition task, std::optional<JobEntry> replacing)
{
    const std::shared_ptr<TaskService> service = m_service;
    return QtConcurrent::run(&m_background, [service, task, replacing] {
               return failureOf([&] {
                   (void)service->save(task, replacing, /*load=*/true);
                   return std::optional<QString>();
               });
           })
        .then(this, [this, service, task, created = !replacing](std::optional<QString> failure) {
            // Without an entry to replace, the notice says "Created" instead of "Saved".
            if (failure) {
                // The editor stays open with the task as it was, so the user can mend it.
                setNotice(Notice{*failure, true});
                return QtFuture::makeReadyFuture(false);
            }
            setNotice(Notice{(created ? u"Created "_s : u"Saved "_s) + quoted(task.name) + u"."_s, false});
            // Selected before the refresh, which then finds the new plist in its snapshot and
            // loads its detail. The path comes from the service that did the saving, not from a
            // member that may have been replaced since.
            setSelection(service->paths().plistURL(task.label));
            // This notice replaces the one just set: the task is saved, but its trigger won't
            // start it while the agent isn't on. The state is the one read by the latest refresh.
            if (Trigger::needsAgent(task.trigger.kind()) && m_agentState != AgentState::On) {
                setNotice(Notice{u"Saved. "_s + quoted(task.trigger.summary(m_services.home)) + u" needs "_s
                                     + Brand::agentName() + u": turn it on in Agent & Settings."_s,
                                 true});
            }
            return refresh().then([] { return true; });
        })
        .unwrap();
}

QString AppModel::exporterName()
{
    return Brand::name() + u" "_s + BundleInfo::version();
}

// Asks for a destination, then writes the bundle through perform. A row that offers no task
// actions, or a cancelled panel, ends with a finished future and no notice.
QFuture<void> AppModel::exportTask(const JobRow &row)
{
    if (!offersTaskActions(row))
        return QtFuture::makeReadyFuture();
    const QString extension = TaskBundle::fileExtension();
    SavePanelRequest request;
    request.title = u"Export "_s + quoted(row.name);
    request.message = u"A ."_s + extension + u" bundle holds the task's plist and a description. Import it in "_s
        + Brand::name() + u" on any Mac."_s;
    request.proposedName = TaskBundle::suggestedFileName(*row.task);
    request.allowedExtensions = {extension};
    request.defaultSuffix = extension;
    request.canCreateFolders = true;
    // A bundle is a folder; the panel replaces it whole, as a file, rather than saving into it.
    request.packageExtensions = TaskBundle::acceptedExtensions();
    const std::optional<QString> chosen = m_services.panels->save(request);
    if (!chosen || chosen->isEmpty())
        return QtFuture::makeReadyFuture();

    // The panel has confirmed replacing the file it names. A name it leaves with another
    // extension still gets the bundle's, and nothing already under that longer name was
    // confirmed, so it is not replaced.
    QString destination = *chosen;
    bool replacing = true;
    // The suffix is what follows the last dot, compared with case. With "ext" as the extension,
    // "backup.v2" becomes "backup.v2.ext".
    if (QFileInfo(destination).suffix() != extension) {
        destination += u"."_s + extension;
        replacing = false;
    }
    // Composed after the extension is settled, so the notice names the path that is written.
    const QString text = u"Exported "_s + quoted(row.name) + u" to "_s + Words::tildePath(destination, m_services.home) + u"."_s;
    return perform(text, [entry = row.entry, destination, replacing](TaskService &service) {
        TaskBundle::exportTask(entry, destination, exporterName(), replacing, service);
        return std::optional<QString>();
    });
}

QFuture<void> AppModel::chooseImport()
{
    OpenPanelRequest request;
    request.title = u"Import Tasks"_s;
    request.message = u"Choose ."_s + TaskBundle::fileExtension()
        + u" task exports. You'll see what each one does before anything is added."_s;
    request.allowsMultiple = true;
    request.canChooseFiles = true;
    request.canChooseFolders = true;
    // A bundle is a folder; the panel chooses it whole.
    request.packageExtensions = TaskBundle::acceptedExtensions();
    const QStringList chosen = m_services.panels->open(request);
    if (chosen.isEmpty())
        return QtFuture::makeReadyFuture();
    return importFiles(chosen);
}

// Picks out the bundles by extension, whatever its case, and plans their import. Other paths are
// dropped without a word as long as one bundle is among them; if none is, a notice says so.
QFuture<void> AppModel::importFiles(const QStringList &paths)
{
    QStringList bundles;
    for (const QString &path : paths) {
        // A bundle is a folder, which may be handed over with a trailing "/".
        if (TaskBundle::acceptedExtensions().contains(QFileInfo(QDir::cleanPath(path)).suffix().toLower()))
            bundles.append(path);
    }
    if (bundles.isEmpty()) {
        setNotice(Notice{u"Those aren't "_s + Brand::name() + u" task exports (."_s + TaskBundle::fileExtension() + u")."_s,
                         true});
        return QtFuture::makeReadyFuture();
    }
    const std::shared_ptr<TaskService> service = m_service;
    const QStringList prefixes = minePrefixList();
    // This step plans and hands the result over as a request; performImport applies the items.
    return QtConcurrent::run(&m_background, [service, bundles, prefixes] { return ImportItem::plan(bundles, prefixes, *service); })
        .then(this, [this](QList<ImportItem> items) { setImportRequest(ImportRequest::make(std::move(items))); });
}

// Applies the items on the pool, sums up the outcome in one notice and shows the first imported
// task. The prefixes are read again here, so they are those in force now, not those of the plan.
QFuture<void> AppModel::performImport(QList<ImportItem> items, bool turnOn)
{
    const std::shared_ptr<TaskService> service = m_service;
    const QStringList prefixes = minePrefixList();
    return QtConcurrent::run(&m_background, [service, items = std::move(items), turnOn, prefixes] {
               return ImportItem::apply(items, turnOn, prefixes, *service);
           })
        .then(this, [this, service, turnOn](const QList<ImportResult> &results) {
            const qsizetype total = results.size();
            QStringList failures;
            std::optional<QString> firstImported;
            for (const ImportResult &result : results) {
                // Each result carries its own error, so failed and imported tasks can stand side
                // by side in one import.
                if (result.error)
                    failures.append(result.label + u": "_s + *result.error);
                else if (!firstImported)
                    firstImported = result.label;
            }
            const QString count = QString::number(total);
            if (!failures.isEmpty()) {
                // With five results and two errors this reads "Imported 3 of 5." followed by both
                // reasons.
                setNotice(Notice{u"Imported "_s + QString::number(total - failures.size()) + u" of "_s + count + u". "_s
                                     + failures.join(u' '),
                                 true});
            } else if (total > 0) {
                setNotice(Notice{u"Imported "_s + count + (total == 1 ? u" task"_s : u" tasks"_s)
                                     + (turnOn ? u"."_s : u", turned off."_s),
                                 false});
            } else {
                // Reached when there were no results at all, so neither a success nor a failure
                // can be reported.
                setNotice(Notice{u"Nothing was imported."_s, false});
            }
            if (firstImported) {
                // Set before the refresh for the same reason as in saveTask: the new snapshot has
                // the plist, the present one may not.
                setSelection(service->paths().plistURL(*firstImported));
                setPane(Pane::Mine);
            }
            return refresh();
        })
        .unwrap();
}
