/*
 * Tests the application model against fake services: its starting values, which setters stay
 * silent when nothing changes and which always notify, and how long the shared service lives.
 * Tests that need a model build a FakeServices first and hand its services over. The signal tests
 * feed tables of assignments through one helper that counts signals. The remaining tests pin the
 * raw texts and numbers that map to panes, detail tabs, agent states and row statuses.
 */
#include "Zentrova/model/AppModel.h"

#include "Zentrova/testing/FakeServices.h"

#include <QSignalSpy>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// One property's assignment and the signal that announces it.
struct Assignment {
    const char *name;
    void (AppModel::*signal)();
    // Captures the model by reference and assigns one fixed value, so calling it twice sets the
    // same value twice.
    std::function<void()> assign;
};

// How often the property's signal fires when the same value is assigned twice.
qsizetype notificationsOfAssigningTwice(AppModel &model, const Assignment &assignment)
{
    // The spy starts counting here, so earlier changes to the shared model don't matter. The
    // result is 2 for a setter that always notifies, 1 for one that compares first, and 0 if the
    // compared value was already set.
    QSignalSpy spy(&model, assignment.signal);
    assignment.assign();
    assignment.assign();
    return spy.count();
}

} // namespace

TEST(AppModel, startsWithTheInitialValuesAndDoesNoWork)
{
    FakeServices fakes;
    // Set before the model is built, because the starting aiStatus is expected to be what the
    // services report.
    fakes.ai = AIAvailability::unavailable(AIUnavailableReason::ModelNotReady);
    AppModel model(fakes.services());

    EXPECT_EQ(model.service()->paths(), ZentrovaPaths(fakes.home()));
    EXPECT_EQ(model.service()->uid(), 501u);
    EXPECT_EQ(model.sources(), JobSource::standard(fakes.home()));
    EXPECT_EQ(model.pane(), Pane::Mine);
    EXPECT_EQ(model.selection(), std::nullopt);
    EXPECT_EQ(model.search(), QString());
    EXPECT_EQ(model.sortOrder(), (QList<RowSort>{{RowSort::Key::Status, Qt::AscendingOrder, false},
                                                 {RowSort::Key::Name, Qt::AscendingOrder, true}}));
    EXPECT_EQ(model.snapshot(), Snapshot());
    EXPECT_EQ(model.snapshot().rules.version, 1);
    EXPECT_EQ(model.detail(), std::nullopt);
    EXPECT_EQ(model.detailTab(), AppModel::DetailTab::Overview);
    EXPECT_EQ(model.editor(), std::nullopt);
    EXPECT_EQ(model.importRequest(), std::nullopt);
    EXPECT_EQ(model.pendingDelete(), std::nullopt);
    EXPECT_EQ(model.notice(), std::nullopt);
    EXPECT_FALSE(model.loading());
    EXPECT_EQ(model.agentState(), AgentState::Off);
    EXPECT_TRUE(model.describeAI());
    EXPECT_EQ(model.aiStatus(), AIAvailability::unavailable(AIUnavailableReason::ModelNotReady));
    EXPECT_EQ(model.minePrefixesText(), u"local."_s);

    EXPECT_TRUE(fakes.launchctl->calls().isEmpty());
    EXPECT_EQ(fakes.loginItems->registerCalls() + fakes.loginItems->unregisterCalls(), 0);
    EXPECT_FALSE(QFileInfo::exists(fakes.settingsFile()));  // reading writes nothing
}

// One row per comparable property: a new value notifies once, the same value again stays silent.
TEST(AppModel, comparablePropertiesNotifyOnlyWhenTheValueChanges)
{
    FakeServices fakes;
    AppModel model(fakes.services());
    // Each value must differ from what the model starts with, or the first assignment would be
    // silent too and the count 0: describeAI starts on, so its row turns it off. The rows share
    // one model and leave their values in it, which the checks after the loop build on.
    const Assignment cases[] = {
        {"sources", &AppModel::sourcesChanged, [&] { model.setSources({}); }},
        {"pane", &AppModel::paneChanged, [&] { model.setPane(Pane::Failing); }},
        {"selection", &AppModel::selectionChanged, [&] { model.setSelection(u"/a.plist"_s); }},
        {"search", &AppModel::searchChanged, [&] { model.setSearch(u"backup"_s); }},
        {"sortOrder", &AppModel::sortOrderChanged, [&] { model.setSortOrder({{RowSort::Key::NextRun, Qt::DescendingOrder}}); }},
        {"detailTab", &AppModel::detailTabChanged, [&] { model.setDetailTab(AppModel::DetailTab::Plist); }},
        {"notice", &AppModel::noticeChanged, [&] { model.setNotice(Notice{u"Started “x”."_s, false}); }},
        {"loading", &AppModel::loadingChanged, [&] { model.setLoading(true); }},
        {"agentState", &AppModel::agentStateChanged, [&] { model.setAgentState(AgentState::NeedsApproval); }},
        {"describeAI", &AppModel::describeAIChanged, [&] { model.setDescribeAI(false); }},
        {"aiStatus", &AppModel::aiStatusChanged, [&] { model.setAiStatus(AIAvailability::available()); }},
        {"minePrefixesText", &AppModel::minePrefixesTextChanged, [&] { model.setMinePrefixesText(u"com.me."_s); }},
    };
    for (const Assignment &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(notificationsOfAssigningTwice(model, c), 1);
    }

    // A notice differing only in its flag is a different notice; two absent values are equal.
    QSignalSpy notices(&model, &AppModel::noticeChanged);
    // The table left the same text with the flag false, so this is the first signal; clearing the
    // notice is the second, and clearing it again adds none.
    model.setNotice(Notice{u"Started “x”."_s, true});
    model.setNotice(std::nullopt);
    model.setNotice(std::nullopt);
    EXPECT_EQ(notices.count(), 2);
    // Lists differ by order.
    QSignalSpy sorts(&model, &AppModel::sortOrderChanged);
    // The table left NextRun alone in the list, so adding Name notifies once and swapping the two
    // keys notifies again.
    model.setSortOrder({{RowSort::Key::NextRun, Qt::DescendingOrder}, {RowSort::Key::Name}});
    model.setSortOrder({{RowSort::Key::Name}, {RowSort::Key::NextRun, Qt::DescendingOrder}});
    EXPECT_EQ(sorts.count(), 2);
}

TEST(AppModel, requestAndLoadedValuesAlwaysNotify)
{
    FakeServices fakes;
    AppModel model(fakes.services());
    // These rows assign what the model already holds, such as no detail over no detail, so a
    // setter that compared first would give 0 instead of 2.
    const Assignment cases[] = {
        {"service", &AppModel::serviceChanged, [&] { model.setService(model.service()); }},
        {"snapshot", &AppModel::snapshotChanged, [&] { model.setSnapshot(Snapshot()); }},
        {"detail", &AppModel::detailChanged, [&] { model.setDetail(std::nullopt); }},
        {"editor", &AppModel::editorChanged, [&] { model.setEditor(std::nullopt); }},
        {"importRequest", &AppModel::importRequestChanged, [&] { model.setImportRequest(std::nullopt); }},
        {"pendingDelete", &AppModel::pendingDeleteChanged, [&] { model.setPendingDelete(std::nullopt); }},
    };
    for (const Assignment &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(notificationsOfAssigningTwice(model, c), 2);
    }
}

TEST(AppModel, aNewEditorRequestForTheSameTaskIsAFreshRequest)
{
    FakeServices fakes;
    AppModel model(fakes.services());
    TaskDefinition task;
    task.label = u"local.pellimore.new-task"_s;
    QSignalSpy spy(&model, &AppModel::editorChanged);

    model.setEditor(EditorRequest::make(task, std::nullopt));
    // Copied out now, since the next setEditor replaces the request it belongs to.
    const QUuid first = model.editor()->id;
    model.setEditor(EditorRequest::make(task, std::nullopt));

    EXPECT_EQ(spy.count(), 2);
    EXPECT_NE(model.editor()->id, first);
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(model.editor()->task, task);
    EXPECT_EQ(model.editor()->scrollTo, std::nullopt);
    EXPECT_EQ(model.editor()->describe, std::nullopt);
    EXPECT_NE(ImportRequest::make({}).id, ImportRequest::make({}).id);
}

TEST(AppModel, copiesOfTheServiceKeepItsLaunchctlAlive)
{
    std::shared_ptr<TaskService> service;
    // A weak pointer watches the fake without keeping it alive, so expired() tells whether an
    // owner is left.
    std::weak_ptr<FakeLaunchctl> launchctl;
    {
        FakeServices fakes;
        launchctl = fakes.launchctl;
        AppModel model(fakes.services());
        service = model.service();
        // Drops the fixture's own share. The model and the fixture go at the end of this block,
        // which leaves the copied service as the only owner.
        fakes.launchctl.reset();
    }
    // Stops the test on failure, because lock() below would give a null pointer if the fake were
    // gone.
    ASSERT_FALSE(launchctl.expired());
    service->state(JobEntry{u"/x.plist"_s, {}, u"x"_s, Ownership::Zentrova, std::nullopt, std::nullopt, std::nullopt});
    // The temporary from lock() ends with this statement, so it doesn't hold the fake when
    // expired() is checked last.
    EXPECT_EQ(launchctl.lock()->calls().size(), 1);
    service.reset();
    EXPECT_TRUE(launchctl.expired());
}

TEST(Pane, rawValuesMatchExactlyInSidebarOrder)
{
    QStringList raws;
    for (Pane pane : Panes::allCases())
        raws.append(Panes::rawValue(pane));
    EXPECT_EQ(raws, (QStringList{u"mine"_s, u"failing"_s, u"all"_s, u"otherApps"_s, u"apple"_s, u"backups"_s, u"agent"_s}));
    for (Pane pane : Panes::allCases())
        EXPECT_EQ(Panes::fromRawValue(Panes::rawValue(pane)), pane);
    EXPECT_EQ(Panes::fromRawValue(u"failing"), Pane::Failing);
    EXPECT_EQ(Panes::fromRawValue(u"Failing"), std::nullopt);
    EXPECT_EQ(Panes::fromRawValue(u""), std::nullopt);
}

TEST(AppModel, detailTabRawValues)
{
    QStringList raws;
    for (AppModel::DetailTab tab : AppModel::allDetailTabs())
        raws.append(AppModel::rawValue(tab));
    EXPECT_EQ(raws, (QStringList{u"overview"_s, u"history"_s, u"checks"_s, u"plist"_s}));
    EXPECT_EQ(AppModel::detailTabFromRawValue(u"checks"), AppModel::DetailTab::Checks);
    EXPECT_EQ(AppModel::detailTabFromRawValue(u"Checks"), std::nullopt);
}

TEST(AgentState, fromTheLoginItemStatus)
{
    // The numbers 4 and -1 lie on either side of the four listed states and fall back to Off, the
    // same as 0.
    const std::pair<int, AgentState> cases[] = {
        {0, AgentState::Off}, {1, AgentState::On}, {2, AgentState::NeedsApproval},
        {3, AgentState::NotFound}, {4, AgentState::Off}, {-1, AgentState::Off},
    };
    for (const auto &[status, state] : cases) {
        SCOPED_TRACE(status);
        EXPECT_EQ(AgentStates::fromStatus(status), state);
    }
}

TEST(RowStatus, rawValuesOutsideZeroToFiveGiveNoStatus)
{
    // Both ends of the range are checked from inside and outside: 0 and 5 convert, 6 and -1 don't.
    EXPECT_EQ(RowStatuses::fromRaw(0), RowStatus::Broken);
    EXPECT_EQ(RowStatuses::fromRaw(5), RowStatus::Ready);
    EXPECT_EQ(RowStatuses::fromRaw(6), std::nullopt);
    EXPECT_EQ(RowStatuses::fromRaw(-1), std::nullopt);
}
