/*
 * Holds the application's state and announces its changes: a setter stores the value first and
 * then emits the property's signal, so a slot already reads the new value. Setters that go through
 * store stay silent when the value is equal, while those for the service, snapshot, detail,
 * editor, import request and pending delete signal on every call. The constructor fills the state
 * from the services and the settings file without signalling, and the two preference setters also
 * write to that file.
 */
#include "AppModel.h"

#include "Zentrova/AppSettings.h"

#include <QSettings>

using namespace Qt::StringLiterals;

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
    // Reached only by a value outside the enumerators; without a default case the compiler can
    // warn when a new tab lacks a name.
    return {};
}

std::optional<AppModel::DetailTab> AppModel::detailTabFromRawValue(QStringView raw)
{
    for (DetailTab tab : allDetailTabs()) {
        if (raw == rawValue(tab))
            return tab;
    }
    // The match is exact, including case: "history" gives DetailTab::History, but "History" or an
    // empty string ends here.
    return std::nullopt;
}

std::shared_ptr<TaskService> AppModel::makeService(const AppServices &services)
{
    // The service refers to its launchctl; one allocation holds both so copies of the pointer
    // handed to background work keep the launchctl alive as long as the service.
    struct Holder {
        std::shared_ptr<Launchctl> launchctl;
        // Declared after launchctl so that it is destroyed first, while the launchctl it refers to
        // still exists.
        TaskService service;
    };
    const std::shared_ptr<Holder> holder(
        new Holder{services.launchctl, TaskService(services.paths(), *services.launchctl, services.uid)});
    // The aliasing constructor: the pointer leads to the service but shares ownership of the whole
    // holder, so the last copy released frees both.
    return std::shared_ptr<TaskService>(holder, &holder->service);
}

AppModel::AppModel(AppServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    m_service = makeService(m_services);
    m_sources = JobSource::standard(m_services.home);
    const QSettings settings(m_services.settingsFile, QSettings::NativeFormat);
    m_describeAI = AppSettings::describeAI(settings);
    // Without an availability function the AI counts as available.
    m_aiStatus = m_services.aiAvailability ? m_services.aiAvailability() : AIAvailability::available();
    m_minePrefixesText = AppSettings::minePrefixes(settings, m_services.home);
}

AppModel &AppModel::shared()
{
    static AppModel *model = new AppModel(AppServices::system());  // lives as long as the process
    return *model;
}

// Needs a type with operator==. The early return also ends loops in which a slot sets the same
// value again.
template <typename T>
void AppModel::store(T &member, T value, void (AppModel::*changed)())
{
    if (member == value)
        return;
    member = std::move(value);
    emit(this->*changed)();
}

void AppModel::setService(std::shared_ptr<TaskService> service)
{
    // Work that still holds a copy of the old pointer keeps the old service and its launchctl
    // alive until it lets go.
    m_service = std::move(service);
    emit serviceChanged();
}

void AppModel::setSources(QList<JobSource> sources) { store(m_sources, std::move(sources), &AppModel::sourcesChanged); }
void AppModel::setPane(Pane pane) { store(m_pane, pane, &AppModel::paneChanged); }
void AppModel::setSelection(std::optional<QString> selection) { store(m_selection, std::move(selection), &AppModel::selectionChanged); }
void AppModel::setSearch(QString search) { store(m_search, std::move(search), &AppModel::searchChanged); }
void AppModel::setSortOrder(QList<RowSort> sortOrder) { store(m_sortOrder, std::move(sortOrder), &AppModel::sortOrderChanged); }
void AppModel::setDetailTab(DetailTab tab) { store(m_detailTab, tab, &AppModel::detailTabChanged); }
void AppModel::setNotice(std::optional<Notice> notice) { store(m_notice, std::move(notice), &AppModel::noticeChanged); }
void AppModel::setLoading(bool loading) { store(m_loading, loading, &AppModel::loadingChanged); }
void AppModel::setAgentState(AgentState state) { store(m_agentState, state, &AppModel::agentStateChanged); }
void AppModel::setAiStatus(AIAvailability status) { store(m_aiStatus, std::move(status), &AppModel::aiStatusChanged); }

void AppModel::setSnapshot(Snapshot snapshot)
{
    m_snapshot = std::move(snapshot);
    emit snapshotChanged();
}

void AppModel::setDetail(std::optional<Detail> detail)
{
    m_detail = std::move(detail);
    emit detailChanged();
}

void AppModel::setEditor(std::optional<EditorRequest> editor)
{
    m_editor = std::move(editor);
    emit editorChanged();
}

void AppModel::setImportRequest(std::optional<ImportRequest> request)
{
    m_importRequest = std::move(request);
    emit importRequestChanged();
}

void AppModel::setPendingDelete(std::optional<JobRow> row)
{
    m_pendingDelete = std::move(row);
    emit pendingDeleteChanged();
}

void AppModel::setDescribeAI(bool on)
{
    QSettings settings(m_services.settingsFile, QSettings::NativeFormat);
    // Handed to the settings even when the value is unchanged; only the signal depends on a
    // change.
    AppSettings::setDescribeAI(settings, on);
    store(m_describeAI, on, &AppModel::describeAIChanged);
}

void AppModel::setMinePrefixesText(QString text)
{
    QSettings settings(m_services.settingsFile, QSettings::NativeFormat);
    // Must come before store, which moves the text away.
    AppSettings::setMinePrefixes(settings, text);
    store(m_minePrefixesText, std::move(text), &AppModel::minePrefixesTextChanged);
}

QFuture<void> AppModel::importFiles(const QStringList &paths)
{
    Q_UNUSED(paths);
    return QtFuture::makeReadyFuture();
}
