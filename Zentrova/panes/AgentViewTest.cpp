/*
 * Runs the Agent & Settings pane over a real AppModel whose services are fakes. A test pushes a
 * snapshot, an agent state or an AI status in, then finds the pane's widgets by object name and
 * checks what they show. Clicks and typing go the other way, and the tests check them in the call
 * counters and lists of the fakes, in the model's notice and in the settings file. A refresh
 * finishes later, so its results are awaited with the EVENTUALLY macros, while values set on the
 * model directly are checked at once. Two tables hold the agent states and the AI statuses with
 * the texts expected for them.
 */
#include "Zentrova/panes/AgentView.h"

#include "Eventually.h"
#include "DrawnContrast.h"
#include "TestFiles.h"
#include "Zentrova/browser/PaneHeader.h"
#include "Zentrova/detail/PathLine.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/SnapshotBuilder.h"
#include "Zentrova/widgets/Card.h"
#include "Zentrova/widgets/Chip.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Stat.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/Tints.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// The key under which agentListed() enters the agent in the user domain. The model has to look for
// the same label, or agentRunning() would stay false in the "on and running" case.
const QString agentLabel = u"com.orbex42.Zentrova.agent"_s;

// Gives each test its own fakes, model and shown view, so call counts and settings start fresh.
class AgentViewTest : public testing::Test
{
protected:
    // A failed ASSERT in here makes GoogleTest skip the test body, so no test runs against a
    // window that never appeared.
    void SetUp() override
    {
        // From here on QStandardPaths answers with its test locations instead of the user's own.
        // The switch holds for the whole process.
        QStandardPaths::setTestModeEnabled(true);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Searches the whole pane, or only inside `within`. A miss records a non-fatal failure with
    // the widget's name and still returns null, so a test that must stop there adds its own
    // ASSERT.
    template <typename T = QWidget>
    T *find(const char *name, const QWidget *within = nullptr) const
    {
        auto *found = (within ? within : &view)->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Asks without recording a failure, so that a test can check a widget's absence; find() would
    // count that as an error.
    bool has(const char *name) const { return view.findChild<QWidget *>(QString::fromLatin1(name)) != nullptr; }
    // Turns a missing label into an empty string, so the comparison that follows fails instead of
    // dereferencing null.
    QString text(const char *name, const QWidget *within = nullptr) const
    {
        const auto *label = find<ElidedLabel>(name, within);
        return label ? label->text() : QString();
    }

    // A snapshot whose user domain lists the agent, with a process when `running`.
    static Snapshot agentListed(bool running)
    {
        Snapshot snapshot;
        // When `running` is false the entry is still there but has no process, which is the "on,
        // not running yet" case. Only the presence of a number matters: no test here reads 4242
        // back.
        snapshot.state.user.insert(agentLabel, LoadedJob{running ? std::optional<qint64>(4242) : std::nullopt, {}});
        return snapshot;
    }

    // The order of these three matters: the model is made from the fakes' services and the view
    // from the model, and they are destroyed in reverse, so the view goes before what it refers
    // to.
    FakeServices fakes;
    AppModel model{fakes.services()};
    AgentView view{model};
};

// One row of the table: `state` and `running` are fed to the model, and the fields after them are
// what the pane must show for that pair.
struct StateCase {
    const char *name;
    AgentState state;
    bool running;
    // The value of the stat at the top, shorter than the sentence in `status`.
    const char *word;
    QColor tint;
    const char *status;
    const char *button;
    bool prominent;
    // Whether the card also has its separate Login Items button. The main button can open Login
    // Items too, but only while approval is needed.
    bool loginItems;
};

// Off and NotFound expect the same word, text and button, so a user can't tell them apart. The two
// On rows differ only in the process, which changes the sentence but neither the word nor the
// button.
const StateCase kStates[] = {
    {"on and running", AgentState::On, true, "On", Tints::green(),
     "On and running. It starts the tasks below when the Mac wakes, joins a network or sits idle.", "Turn Agent Off",
     false, true},
    {"on, not running yet", AgentState::On, false, "On", Tints::green(), "On; macOS will start it shortly.",
     "Turn Agent Off", false, true},
    {"needs approval", AgentState::NeedsApproval, false, "Needs OK", Tints::orange(),
     "macOS needs your OK: switch Pellimore on in System Settings › General › Login Items & Extensions.",
     "Open Login Items", true, true},
    {"off", AgentState::Off, false, "Off", Tints::gray(),
     "Off. Tasks set to run on wake, on network change or when idle won't start on their own until it's on. Turning "
     "it on adds Pellimore to System Settings › Login Items.",
     "Turn Agent On", true, false},
    {"not found", AgentState::NotFound, false, "Off", Tints::gray(),
     "Off. Tasks set to run on wake, on network change or when idle won't start on their own until it's on. Turning "
     "it on adds Pellimore to System Settings › Login Items.",
     "Turn Agent On", true, false},
};

} // namespace

// One view passes through all the rows in turn, so each step also shows that nothing of the
// previous state's card is left behind.
TEST_F(AgentViewTest, eachStateHasItsWordTintTextAndButtons)
{
    for (const StateCase &c : kStates) {
        SCOPED_TRACE(c.name);
        // The process comes from the snapshot and the state is set apart from it. In the two off
        // rows the agent is therefore still listed, without a process, and the card has to go by
        // the state.
        model.setSnapshot(agentListed(c.running));
        model.setAgentState(c.state);
        EXPECT_EQ(model.agentRunning(), c.running);

        const Stat *stat = find<Stat>("agentStat");
        ASSERT_TRUE(stat);
        EXPECT_EQ(stat->value(), QString::fromUtf8(c.word));
        EXPECT_EQ(stat->label(), u"Pellimore Agent"_s);
        EXPECT_EQ(stat->tint(), c.tint);
        const Card *card = find<Card>("agentCard");
        ASSERT_TRUE(card);
        EXPECT_EQ(card->title(), u"Pellimore Agent"_s);
        EXPECT_EQ(card->symbol(), u"bolt.horizontal.circle"_s);
        EXPECT_EQ(card->tint(), c.tint);
        EXPECT_EQ(text("agentStatus", card), QString::fromUtf8(c.status));
        const auto *button = find<QPushButton>("agentMainButton", card);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.button));
        EXPECT_EQ(button->property("prominent").toBool(), c.prominent);
        // Searched for directly and not with find(), because in the off rows the button is rightly
        // absent and find() would record that as a failure.
        const auto *loginItems = card->findChild<QPushButton *>(u"loginItemsButton"_s);
        EXPECT_EQ(loginItems != nullptr, c.loginItems);
        if (loginItems) {
            EXPECT_EQ(loginItems->text(), u"Login Items…"_s);
        }
        EXPECT_FALSE(has("showAgentLog"));  // the agent has never run in this home
        EXPECT_EQ(text("agentNote", card),
                  u"It uses almost no power: it waits for macOS's wake and network notices and checks idle time every "
                  u"30 seconds. It never changes a task, only starts it."_s);
        // Only the current state's card is in the pane.
        EXPECT_EQ(view.findChildren<Card *>(u"agentCard"_s).size(), 1);
    }
}

// In every state that shows it, the prominent main button's title reads on its face as drawn.
TEST_F(AgentViewTest, theProminentButtonsTitleReadsAsDrawn)
{
    // Makes the view at least as high as its size hint, so that the layout has room to give the
    // button its full height. The width stays as it was.
    view.resize(view.width(), qMax(view.height(), view.sizeHint().height()));
    // Counts the rows really measured, since the loop skips those whose button isn't prominent.
    int prominent = 0;
    for (const StateCase &c : kStates) {
        if (!c.prominent)
            continue;
        SCOPED_TRACE(c.name);
        model.setSnapshot(agentListed(c.running));
        model.setAgentState(c.state);
        auto *button = find<QPushButton>("agentMainButton", find<Card>("agentCard"));
        ASSERT_TRUE(button);
        ASSERT_EQ(button->text(), QString::fromUtf8(c.button));
        // The card is rebuilt for the state: it takes its place once shown, at its full height
        // (the pane stands in a scroll area in the window).
        ASSERT_EVENTUALLY(button->isVisible() && button->height() >= button->sizeHint().height());
        const DrawnContrast::Reading reading = DrawnContrast::ofButton(button);
        // The contrast is worth reading only if the title was drawn at all, so a minimum of text
        // pixels is asked for before the ratio.
        EXPECT_GT(reading.textPixels, 20) << reading;
        EXPECT_GE(reading.ratio, Tints::textContrast) << reading;
        ++prominent;
    }
    // The three are "needs approval", "off" and "not found". Without this count the test would
    // also pass if the table had no prominent row left.
    EXPECT_EQ(prominent, 3);
}

// Goes from off to on, back to off and then to needing approval with the same fakes, so the call
// counts add up from step to step.
TEST_F(AgentViewTest, theButtonsCallTheModelAndTheLoginItemService)
{
    ASSERT_TRUE(find<QPushButton>("agentMainButton"));
    // The button is looked up again for every click: the card is rebuilt when the state changes,
    // and a pointer kept from before could be left dangling.
    find<QPushButton>("agentMainButton")->click();  // Turn Agent On
    EXPECT_EQ(fakes.loginItems->registerCalls(), 1);
    // Read straight after the click, with no waiting: the notice is there before the refresh has
    // brought the new state.
    EXPECT_EQ(model.notice(), (Notice{u"Pellimore Agent is on."_s, false}));
    // The refresh reads the new status, and the card follows it.
    ASSERT_EVENTUALLY_EQ(find<QPushButton>("agentMainButton")->text(), u"Turn Agent Off"_s);
    EXPECT_EQ(model.agentState(), AgentState::On);

    find<QPushButton>("loginItemsButton")->click();
    EXPECT_EQ(fakes.loginItems->openSettingsCalls(), 1);

    find<QPushButton>("agentMainButton")->click();  // Turn Agent Off
    ASSERT_EVENTUALLY_EQ(find<QPushButton>("agentMainButton")->text(), u"Turn Agent On"_s);
    EXPECT_EQ(fakes.loginItems->unregisterCalls(), 1);
    EXPECT_EQ(model.notice(),
              (Notice{u"Pellimore Agent is off. Wake, network and idle tasks won't start on their own."_s, false}));

    model.setAgentState(AgentState::NeedsApproval);
    find<QPushButton>("agentMainButton")->click();  // Open Login Items
    // The second call comes from the main button; the first came from the Login Items button
    // above. The register count stays at 1, so in this state the main button opens the settings
    // and doesn't register again.
    EXPECT_EQ(fakes.loginItems->openSettingsCalls(), 2);
    EXPECT_EQ(fakes.loginItems->registerCalls(), 1);
}

TEST_F(AgentViewTest, showAgentLogAppearsOnceTheLogExistsAndOpensIt)
{
    EXPECT_FALSE(has("showAgentLog"));
    const QString log = QDir(fakes.paths().support).filePath(u"agent.log"_s);
    ASSERT_TRUE(TestFiles::tryWrite(log, "2024-05-06T09:00:00Z started (0 rules)\n"));
    // The file is looked for each time the pane is shown and at every reload.
    view.hide();
    view.show();
    ASSERT_TRUE(has("showAgentLog"));
    find<QPushButton>("showAgentLog")->click();
    EXPECT_EQ(fakes.workspace->opened, QList<QUrl>{QUrl::fromLocalFile(log)});

    ASSERT_TRUE(QFile::remove(log));
    // Removing the file alone tells the pane nothing. An empty snapshot handed to the model stands
    // for a reload, and its arrival makes the pane look for the log again.
    model.setSnapshot(Snapshot());
    EXPECT_FALSE(has("showAgentLog"));
}

TEST_F(AgentViewTest, theRulesCardNamesEachRuleAndItsEvent)
{
    // With no rules the stat still shows, with 0 and the plural label, while the card is left out
    // altogether. One rule switches the label to the singular.
    EXPECT_EQ(find<Stat>("rulesStat")->value(), u"0"_s);
    EXPECT_EQ(find<Stat>("rulesStat")->label(), u"tasks it starts"_s);
    EXPECT_EQ(find<Stat>("rulesStat")->tint(), Tints::purple());
    EXPECT_FALSE(has("rulesCard"));

    SnapshotBuilder jobs(fakes.home(), fakes.now);
    jobs.task(u"Back Up Photos"_s, Trigger::onWake(), {});
    Snapshot one = jobs.snapshot();
    model.setSnapshot(one);
    EXPECT_EQ(find<Stat>("rulesStat")->value(), u"1"_s);
    EXPECT_EQ(find<Stat>("rulesStat")->label(), u"task it starts"_s);

    // The builder keeps the task added before, so the next snapshot has both tasks and a rule for
    // each.
    jobs.task(u"Sync Notes"_s, Trigger::whenIdle(25), {});
    Snapshot several = jobs.snapshot();
    // A rule whose plist is gone, and an idle rule written without its minutes.
    several.rules.rules.append(EventRule{u"local.gone"_s, AgentEvent::Network, std::nullopt});
    // This label belongs to the Sync Notes task, which already has its 25-minute rule, so the task
    // now has two.
    several.rules.rules.append(EventRule{u"local.pellimore.sync-notes"_s, AgentEvent::Idle, std::nullopt});
    model.setSnapshot(several);
    // Two rules come from the tasks and two were appended by hand. Rules are counted, not tasks,
    // so Sync Notes counts twice and the rule without a job counts too.
    EXPECT_EQ(find<Stat>("rulesStat")->value(), u"4"_s);

    const Card *card = find<Card>("rulesCard");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title(), u"Tasks the agent starts"_s);
    EXPECT_EQ(card->symbol(), u"list.bullet"_s);
    EXPECT_EQ(card->tint(), Tints::purple());
    QStringList names;
    QStringList chips;
    // Names and chips are gathered in the same pass, so the same index in both lists means the
    // same row.
    for (const QWidget *row : card->findChildren<QWidget *>(u"ruleRow"_s)) {
        names.append(row->findChild<ElidedLabel *>(u"ruleName"_s)->text());
        const Chip *chip = row->findChild<Chip *>(u"ruleChip"_s);
        chips.append(chip->text());
        EXPECT_EQ(chip->symbol(), std::nullopt);
        EXPECT_EQ(chip->tint(), Tints::purple());
    }
    // A rule is named after its task where the label has one, as local.pellimore.sync-notes
    // becomes "Sync Notes". With no job for local.gone, the label itself is shown. Rows keep the
    // order of the rules, and the idle rule without minutes reads as 10.
    EXPECT_EQ(names, (QStringList{u"Back Up Photos"_s, u"Sync Notes"_s, u"local.gone"_s, u"Sync Notes"_s}));
    EXPECT_EQ(chips, (QStringList{u"When the Mac wakes"_s, u"Idle 25 min"_s, u"When the network changes"_s,
                                  u"Idle 10 min"_s}));

    model.setSnapshot(Snapshot());
    EXPECT_FALSE(has("rulesCard"));
}

TEST_F(AgentViewTest, yourTasksCountsMyTasksAndFollowsTheSearch)
{
    SnapshotBuilder jobs(fakes.home(), fakes.now);
    jobs.task(u"Back Up Photos"_s, Trigger::daily(9, 0), {});
    jobs.task(u"Clean Downloads"_s, Trigger::daily(10, 0), {});
    jobs.job(u"com.example.helper"_s, Ownership::OtherApp, SnapshotBuilder::sharedAgents(), {}, {});
    model.setSnapshot(jobs.snapshot());
    // Looks the stat up at each use, so the checks hold whether the pane updates it or puts a new
    // one in its place.
    const auto yourTasks = [this] { return find<Stat>("yourTasksStat"); };
    // Three jobs are in the snapshot, but the helper belongs to another app and isn't counted.
    EXPECT_EQ(yourTasks()->value(), u"2"_s);
    EXPECT_EQ(yourTasks()->label(), u"your tasks"_s);
    EXPECT_EQ(yourTasks()->tint(), Tints::teal());
    // Only "Back Up Photos" matches, and the lower-case search finds it despite the capital. A
    // search that matches nothing gives 0, not the full count.
    model.setSearch(u"photos"_s);
    EXPECT_EQ(yourTasks()->value(), u"1"_s);
    model.setSearch(u"nothing like it"_s);
    EXPECT_EQ(yourTasks()->value(), u"0"_s);
}

TEST_F(AgentViewTest, editingThePrefixesStoresThemAndReturnRefreshes)
{
    // The pointer is used to the end, also after the reload, so this field has to stay the same
    // widget while other parts of the pane are rebuilt.
    auto *field = find<QLineEdit>("prefixesField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), u"local."_s);
    EXPECT_EQ(field->placeholderText(), u"Label prefixes, separated by commas"_s);
    EXPECT_EQ(field->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(find<Card>("prefixesCard")->tint(), Tints::indigo());
    EXPECT_THAT(text("prefixesText").toStdString(),
                testing::StartsWith("Hand-made jobs in ~/Library/LaunchAgents whose label starts with one of these "
                                    "are yours: Pellimore can run them"));

    field->setFocus();
    // With the old text selected, typing replaces it; otherwise the keys would be added to the
    // "local." already there.
    field->selectAll();
    QTest::keyClicks(field, u"local., me."_s);
    EXPECT_EQ(model.minePrefixesText(), u"local., me."_s);
    // A separate QSettings on the same file already sees the value, so typing stores it without
    // waiting for Return.
    EXPECT_EQ(QSettings(fakes.settingsFile(), QSettings::NativeFormat).value(u"minePrefixes"_s).toString(),
              u"local., me."_s);
    // Typing alone reads nothing again.
    EXPECT_TRUE(fakes.launchctl->calls().isEmpty());
    EXPECT_FALSE(model.loading());

    // Set up before the key press, so that a signal sent during the press is counted as well.
    QSignalSpy reloaded(&model, &AppModel::snapshotChanged);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EVENTUALLY_EQ(reloaded.size(), 1);
    EXPECT_FALSE(fakes.launchctl->calls().isEmpty());

    // A change made elsewhere reaches the field.
    model.setMinePrefixesText(u"com.me."_s);
    EXPECT_EQ(field->text(), u"com.me."_s);
}

// A desktop that sizes its font in pixels gets the fixed-pitch prefixes at the same size.
TEST(AgentViewFont, thePrefixesFieldKeepsAPixelSizedBodyFontsSize)
{
    // Kept so that the application's font can be put back; it is shared by every test in the
    // process.
    const QFont desktop = QApplication::font();
    QFont pixels = desktop;
    // A font sized in pixels reports a point size of -1, so copying only the point size to the
    // fixed-pitch font would lose the 19.
    pixels.setPixelSize(19);
    QApplication::setFont(pixels);
    FakeServices fakes;
    AppModel model{fakes.services()};
    const AgentView view{model};
    // Put back before the first ASSERT, which could leave the test early and pass the changed font
    // on to later tests. The field must keep the 19 pixels it got while the pane was built.
    QApplication::setFont(desktop);
    const auto *field = view.findChild<QLineEdit *>(u"prefixesField"_s);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(field->font().pixelSize(), 19);
}

// `text` is compared only when `shown` is true, so the hidden rows leave it empty.
struct AICase {
    const char *name;
    AIAvailability status;
    bool shown;
    const char *text;
};

// The card shows when the model is available, or when the user can turn something on or wait for a
// download. An older system, an ineligible device and an unknown reason leave nothing to do, so it
// hides.
const AICase kAICases[] = {
    {"available", AIAvailability::available(), true,
     "Type “every weekday at 7:30” and Pellimore proposes the schedule for you to check and use. It runs on this Mac "
     "with Apple’s on-device model: only the sentence you type is used, never your tasks, scripts or history, and "
     "nothing is sent anywhere. Using a proposal only fills in the When fields; nothing is saved until you press "
     "Create Task."},
    {"Apple Intelligence off", AIAvailability::unavailable(AIUnavailableReason::AppleIntelligenceOff), true,
     "Turn on Apple Intelligence in System Settings › Apple Intelligence & Siri."},
    {"model not ready", AIAvailability::unavailable(AIUnavailableReason::ModelNotReady), true,
     "Apple Intelligence is still getting ready (its model is downloading)."},
    {"turned off here", AIAvailability::unavailable(AIUnavailableReason::TurnedOff), true, "Turned off in Settings."},
    {"older system", AIAvailability::unavailable(AIUnavailableReason::OlderMacOS), false, ""},
    {"device not eligible", AIAvailability::unavailable(AIUnavailableReason::DeviceNotEligible), false, ""},
    {"unknown", AIAvailability::unavailable(AIUnavailableReason::Unknown), false, ""},
};

TEST_F(AgentViewTest, theAppleIntelligenceCardShowsOnlyForAFixableOrAvailableModel)
{
    // Found once for all the rows: unlike the agent's card, this one stays the same widget and is
    // only hidden or shown.
    const Card *card = find<Card>("aiCard");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title(), u"Apple Intelligence"_s);
    EXPECT_EQ(card->symbol(), u"apple.intelligence"_s);
    EXPECT_EQ(card->tint(), Tints::blue());
    for (const AICase &c : kAICases) {
        SCOPED_TRACE(c.name);
        // The pane asks anew each time it is shown.
        fakes.ai = c.status;
        // Hiding comes first because show() on a widget already visible sends no show event, and
        // the pane would not ask again.
        view.hide();
        view.show();
        EXPECT_EQ(model.aiStatus(), c.status);
        // isVisible() is true only while the parents are shown too, so this has to be read after
        // view.show().
        EXPECT_EQ(card->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(text("aiText", card), QString::fromUtf8(c.text));
        }
    }
}

TEST_F(AgentViewTest, theScheduleSwitchIsBoundToDescribeAI)
{
    // The model is made available and the pane shown again first, so that the switch is tried
    // while the Apple Intelligence card is on show.
    fakes.ai = AIAvailability::available();
    view.hide();
    view.show();
    auto *toggle = find<QCheckBox>("describeAISwitch");
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), u"Describe a schedule in words in New Task"_s);
    EXPECT_TRUE(toggle->isChecked());
    toggle->click();
    EXPECT_FALSE(model.describeAI());
    EXPECT_EQ(QSettings(fakes.settingsFile(), QSettings::NativeFormat).value(u"describeAI"_s).toBool(), false);
    // The other direction: a change made in the model has to move the switch, as a click on it
    // changed the model above.
    model.setDescribeAI(true);
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(AgentViewTest, thePlacesCardShowsTheTwoFoldersAndTheWrapper)
{
    const Card *card = find<Card>("placesCard");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title(), u"Where Pellimore keeps things"_s);
    EXPECT_EQ(card->symbol(), u"folder"_s);
    EXPECT_EQ(card->tint(), Tints::gray());
    const auto *plists = find<PathLine>("launchAgentsPath", card);
    const auto *support = find<PathLine>("supportPath", card);
    ASSERT_TRUE(plists && support);
    EXPECT_EQ(plists->path(), fakes.paths().launchAgents);
    EXPECT_EQ(support->path(), fakes.paths().support);
    EXPECT_EQ(text("wrapperNote", card),
              u"Tasks run through a small zsh script there (pellimore-run) that records each run; tasks keep "
              u"running, and recording, if you delete Pellimore."_s);

    // Neither folder exists in a fresh home; after a reload that made one, its line offers it.
    EXPECT_FALSE(support->showInFinder()->isEnabled());
    // Only the support folder is made, so that the other line can show below that each one tests
    // its own folder.
    ASSERT_TRUE(QDir().mkpath(fakes.paths().support));
    model.setSnapshot(Snapshot());
    // Looked up again, because a reload may replace the line found earlier.
    const auto *fresh = find<PathLine>("supportPath");
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->showInFinder()->isEnabled());
    EXPECT_FALSE(find<PathLine>("launchAgentsPath")->showInFinder()->isEnabled());
    fresh->showInFinder()->trigger();
    EXPECT_EQ(fakes.workspace->revealed, QStringList{fakes.paths().support});
}

TEST_F(AgentViewTest, theHeaderSaysWhatTheAgentIsFor)
{
    const PaneHeader *header = find<PaneHeader>("agentHeader");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->title(), u"Agent & Settings"_s);
    EXPECT_EQ(header->subtitle(), u"launchd starts tasks at times, at login and when a folder changes. For wake, "
                                  u"network and idle, Pellimore Agent watches and starts the task."_s);
    // A QWidget's default maximum width is far larger, so this fails if the pane sets no limit of
    // its own.
    EXPECT_LE(view.maximumWidth(), 900);
}
