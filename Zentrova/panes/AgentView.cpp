/*
 * Builds the agent and settings pane as one column and keeps it in step with AppModel. The
 * constructor makes the lasting parts once, the prefix field and the AI card, and puts empty slots
 * between them. The update methods clear a slot and build its contents anew from the model, or
 * copy settings into the lasting widgets. Model signals and showEvent trigger them. User input
 * goes straight to the model, and the pane changes when the model signals back. The static
 * functions choose wording and looks without touching any widget.
 */
#include "Zentrova/panes/AgentView.h"

#include "launchd/Brand.h"
#include "menu_baseline/ProminentButton.h"
#include "menu_baseline/Titles.h"
#include "ondevice_model/AIUnavailableReason.h"
#include "Zentrova/browser/PaneHeader.h"
#include "Zentrova/detail/DetailParts.h"
#include "Zentrova/detail/PathLine.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/widgets/Card.h"
#include "Zentrova/widgets/Chip.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Stat.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static const int agentPaneWidth = 900;
static const int agentPartSpacing = 16;
static const int agentRowSpacing = 10;
// Between the parts of a card's body.
static const int agentCardSpacing = 8;
static const int agentStatusLines = 4;
static const int agentNoteLines = 3;
static const int agentPrefixTextLines = 4;
static const int agentAITextLines = 5;
// Used only for the chip's wording; the rule itself keeps its missing value.
static const qint64 agentDefaultIdleMinutes = 10;

namespace {

// The label has no parent yet and gets one when a layout takes it in. Its expanding width lets it
// fill the row, which leaves the text as much room as possible before its line limit matters.
ElidedLabel *agentTextLabel(const QString &name, const QString &text, int lines, TextStyle style = TextStyle::Body,
                           std::optional<QColor> color = std::nullopt)
{
    ElidedLabel *label = DetailParts::label(text, style, nullptr, color, lines);
    label->setObjectName(name);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

// Caption font, secondary colour: the notes under and between a card's parts.
ElidedLabel *agentCaptionLabel(const QString &name, const QString &text, int lines)
{
    // The label doesn't exist yet when its colour is chosen, so the colour comes from a default
    // palette and not from the label's own.
    return agentTextLabel(name, text, lines, TextStyle::Caption, Tints::secondary(QPalette()));
}

// A slot holds a fixed place in the column, so its contents can be replaced without working out
// where to insert them. It has no margins and uses the column's own spacing, so parts inside a
// slot stand 16 pixels apart, just like the parts outside.
QWidget *agentSlotWidget(const QString &name, QWidget *parent)
{
    auto *slot = new QWidget(parent);
    slot->setObjectName(name);
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(agentPartSpacing);
    return slot;
}

} // namespace

// Only the On state looks at `running`; for the others it makes no difference. The values are
// listed in the order of StateLook's fields, so the two booleans at the end are `prominent` and
// then `offersLoginItems`.
AgentView::StateLook AgentView::look(AgentState state, bool running)
{
    switch (state) {
    case AgentState::On:
        return {u"On"_s, Tints::green(),
                running ? u"On and running. It starts the tasks below when the Mac wakes, joins a network or sits "
                          u"idle."_s
                        : u"On; macOS will start it shortly."_s,
                MainButton::TurnOff, false, true};
    // The main button turns nothing on or off here: it leads to the settings where the user gives
    // the approval.
    case AgentState::NeedsApproval:
        return {u"Needs OK"_s, Tints::orange(),
                u"macOS needs your OK: switch "_s + Brand::name()
                    + u" on in System Settings › General › Login Items & Extensions."_s,
                MainButton::OpenLoginItems, true, true};
    case AgentState::Off:
    case AgentState::NotFound:
        break;
    }
    // Off and NotFound leave the switch to arrive here. Having no default case lets the compiler
    // warn when a new state is added without a look of its own.
    return {u"Off"_s, Tints::gray(),
            u"Off. Tasks set to run on wake, on network change or when idle won't start on their own until it's on. "
            u"Turning it on adds "_s
                + Brand::name() + u" to System Settings › Login Items."_s,
            MainButton::TurnOn, true, false};
}

QString AgentView::text(MainButton button)
{
    switch (button) {
    case MainButton::TurnOn: return u"Turn Agent On"_s;
    case MainButton::TurnOff: return u"Turn Agent Off"_s;
    case MainButton::OpenLoginItems: return u"Open Login Items"_s;
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return {};
}

QString AgentView::subtitle()
{
    return u"launchd starts tasks at times, at login and when a folder changes. For wake, network and idle, "_s
        + Brand::agentName() + u" watches and starts the task."_s;
}

// Idle leaves the switch for the shared return because its text needs the rule's minutes: 25 gives
// "Idle 25 min".
QString AgentView::chipText(const EventRule &rule)
{
    switch (rule.event) {
    case AgentEvent::Wake: return u"When the Mac wakes"_s;
    case AgentEvent::Network: return u"When the network changes"_s;
    case AgentEvent::Idle: break;
    }
    return u"Idle "_s + QString::number(rule.idleMinutes.value_or(agentDefaultIdleMinutes)) + u" min"_s;
}

// Falling back to the label keeps a rule readable when its job is no longer in the list. The
// search is linear and runs once per rule, which suits short lists.
QString AgentView::ruleName(const EventRule &rule, const QList<JobRow> &rows)
{
    for (const JobRow &row : rows) {
        if (row.entry.label == rule.label)
            return row.name;
    }
    return rule.label;
}

bool AgentView::showsAICard(const AIAvailability &status)
{
    // The reason is tested before it is read. A status that is neither available nor has a reason
    // hides the card.
    return status.isAvailable() || (status.reason && AIUnavailableReasons::isFixable(*status.reason));
}

// Chooses by the reason alone. updateSettings calls it for a hidden card too, so it has to give a
// text for every status.
QString AgentView::aiText(const AIAvailability &status)
{
    if (status.reason)
        return AIUnavailableReasons::message(*status.reason);
    return u"Type “every weekday at 7:30” and "_s + Brand::name()
        + u" proposes the schedule for you to check and use. It runs on this Mac with Apple’s on-device model: only "
          u"the sentence you type is used, never your tasks, scripts or history, and nothing is sent anywhere. "
          u"Using a proposal only fills in the When fields; nothing is saved until you press Create Task."_s;
}

// The order matters: the lasting widgets are built first, then the signals are connected, then
// each update method runs once to fill the slots. m_aiCard is set only in this body, so
// updateSettings must not run before that. The field, the switch and the AI text start without a
// parent and get their owner through the layouts of their cards.
AgentView::AgentView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_column(new QVBoxLayout(this))
    , m_agentSlot(agentSlotWidget(u"agentSlot"_s, this))
    , m_rulesSlot(agentSlotWidget(u"rulesSlot"_s, this))
    , m_prefixes(new QLineEdit)
    , m_describeAI(new QCheckBox(Titles::literal(u"Describe a schedule in words in New Task"_s)))
    , m_aiText(agentCaptionLabel(u"aiText"_s, {}, agentAITextLines))
    , m_placesSlot(agentSlotWidget(u"placesSlot"_s, this))
{
    setObjectName(u"agentView"_s);
    setMaximumWidth(agentPaneWidth);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(agentPartSpacing);

    auto *header = new PaneHeader(u"Agent & Settings"_s, subtitle(), this);
    header->setObjectName(u"agentHeader"_s);
    m_column->addWidget(header);
    m_column->addWidget(m_agentSlot);
    m_column->addWidget(m_rulesSlot);

    QVBoxLayout *prefixesLayout = nullptr;
    // stack returns the body widget and hands its layout back through the last argument, which is
    // why the pointer is declared first.
    QWidget *prefixesBody = DetailParts::stack(agentCardSpacing, nullptr, &prefixesLayout);
    prefixesLayout->addWidget(agentTextLabel(
        u"prefixesText"_s,
        u"Hand-made jobs in ~/Library/LaunchAgents whose label starts with one of these are yours: "_s + Brand::name()
            + u" can run them, turn them off and on, and delete them (with a backup). Anything else there belongs "
              u"to an app and is look-only."_s,
        agentPrefixTextLines));
    m_prefixes->setObjectName(u"prefixesField"_s);
    m_prefixes->setPlaceholderText(u"Label prefixes, separated by commas"_s);
    // The placeholder vanishes once the field has text; the accessible name still tells a screen
    // reader what the field is for.
    m_prefixes->setAccessibleName(u"Label prefixes, separated by commas"_s);
    m_prefixes->setFont(DetailParts::monospaced(TextStyle::Body, m_prefixes->font()));
    m_prefixes->setText(m_model.minePrefixesText());
    prefixesLayout->addWidget(m_prefixes);
    auto *prefixesCard
        = new Card(u"Which jobs are yours"_s, u"person.crop.circle"_s, Tints::indigo(), prefixesBody, this);
    prefixesCard->setObjectName(u"prefixesCard"_s);
    m_column->addWidget(prefixesCard);

    QVBoxLayout *aiLayout = nullptr;
    QWidget *aiBody = DetailParts::stack(agentCardSpacing, nullptr, &aiLayout);
    m_describeAI->setObjectName(u"describeAISwitch"_s);
    aiLayout->addWidget(m_describeAI);
    aiLayout->addWidget(m_aiText);
    m_aiCard = new Card(u"Apple Intelligence"_s, u"apple.intelligence"_s, Tints::blue(), aiBody, this);
    m_aiCard->setObjectName(u"aiCard"_s);
    m_column->addWidget(m_aiCard);

    m_column->addWidget(m_placesSlot);
    // The stretch takes up spare height, so the parts stay together at the top in a tall window.
    m_column->addStretch(1);

    // textEdited fires for the user's typing but not for setText, so text copied in by
    // updateSettings is not sent back to the model.
    connect(m_prefixes, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.setMinePrefixesText(text); });
    // The job panes follow new prefixes only when the job list is read again.
    connect(m_prefixes, &QLineEdit::returnPressed, this, [this] { m_model.refresh(); });
    // toggled fires for setChecked as well, which is why updateSettings blocks the switch's
    // signals.
    connect(m_describeAI, &QCheckBox::toggled, this, [this](bool on) { m_model.setDescribeAI(on); });

    connect(&m_model, &AppModel::agentStateChanged, this, &AgentView::updateAgent);
    connect(&m_model, &AppModel::searchChanged, this, &AgentView::updateYourTasks);
    // A new snapshot can change the number of rules, the names shown for them and the rows counted
    // as the user's tasks, so all three slots are rebuilt. The settings don't come from the
    // snapshot and are left alone.
    connect(&m_model, &AppModel::snapshotChanged, this, [this] {
        updateAgent();
        updateRules();
        updatePlaces();
    });
    // The log's path and both folder paths come from the service, so what was built from the
    // previous one is out of date.
    connect(&m_model, &AppModel::serviceChanged, this, [this] {
        updateAgent();
        updatePlaces();
    });
    connect(&m_model, &AppModel::minePrefixesTextChanged, this, &AgentView::updateSettings);
    connect(&m_model, &AppModel::describeAIChanged, this, &AgentView::updateSettings);
    connect(&m_model, &AppModel::aiStatusChanged, this, &AgentView::updateSettings);

    updateAgent();
    updateRules();
    updateSettings();
    updatePlaces();
}

// Worked out anew at each call, so it follows a change of service. A support folder "/a/b" gives
// "/a/b/agent.log".
QString AgentView::agentLogPath() const
{
    return QDir(m_model.service()->paths().support).filePath(u"agent.log"_s);
}

// Rebuilds the whole slot instead of adjusting it, because the state decides the tint, the text
// and which buttons exist. The Stats are replaced too, so m_yourTasks is pointed at the new one
// each time.
void AgentView::updateAgent()
{
    DetailParts::retireAll(m_agentSlot->layout());
    const StateLook state = look(m_model.agentState(), m_model.agentRunning());

    auto *stats = new QWidget;
    stats->setObjectName(u"agentStats"_s);
    auto *statsRow = new QHBoxLayout(stats);
    statsRow->setContentsMargins(0, 0, 0, 0);
    statsRow->setSpacing(agentRowSpacing);
    auto *agentStat = new Stat(state.word, Brand::agentName(), state.tint);
    agentStat->setObjectName(u"agentStat"_s);
    const qsizetype rules = m_model.snapshot().rules.rules.size();
    auto *rulesStat = new Stat(QString::number(rules), rules == 1 ? u"task it starts"_s : u"tasks it starts"_s,
                               Tints::purple());
    rulesStat->setObjectName(u"rulesStat"_s);
    // Starts blank: updateYourTasks supplies the number and caption, and it can do so only after
    // m_yourTasks has been assigned.
    m_yourTasks = new Stat(QString(), QString(), Tints::teal());
    m_yourTasks->setObjectName(u"yourTasksStat"_s);
    updateYourTasks();
    // data() turns the QPointer into a plain pointer, as the braced list needs elements of one
    // type. The equal stretch of 1 shares the width among the three.
    for (Stat *stat : {agentStat, rulesStat, m_yourTasks.data()})
        statsRow->addWidget(stat, 1, Qt::AlignVCenter);

    QVBoxLayout *body = nullptr;
    QWidget *content = DetailParts::stack(agentCardSpacing, nullptr, &body);
    // Replaces the spacing of 8 passed to stack with 10, so the status, the buttons and the note
    // stand a little further apart than the parts of the other cards.
    body->setSpacing(agentRowSpacing);
    body->addWidget(agentTextLabel(u"agentStatus"_s, state.status, agentStatusLines));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(agentRowSpacing);
    auto *mainButton = new QPushButton(Titles::literal(text(state.button)));
    mainButton->setObjectName(u"agentMainButton"_s);
    if (state.prominent)
        ProminentButton::apply(mainButton);
    // The button kind is captured by value because `state` is gone by the time of a click. The
    // click therefore does what the button's title says, even if the model has moved on since.
    connect(mainButton, &QPushButton::clicked, this, [this, button = state.button] {
        switch (button) {
        case MainButton::TurnOn: m_model.turnAgentOn(); break;
        case MainButton::TurnOff: m_model.turnAgentOff(); break;
        case MainButton::OpenLoginItems: m_model.openLoginItemsSettings(); break;
        }
    });
    buttons->addWidget(mainButton);
    if (state.offersLoginItems) {
        auto *loginItems = new QPushButton(Titles::literal(u"Login Items…"_s));
        loginItems->setObjectName(u"loginItemsButton"_s);
        connect(loginItems, &QPushButton::clicked, this, [this] { m_model.openLoginItemsSettings(); });
        buttons->addWidget(loginItems);
    }
    // Tested only while the card is being built, so a log that appears later gets its button at
    // the next rebuild. The click handler asks for the path again.
    if (QFileInfo::exists(agentLogPath())) {
        auto *showLog = new QPushButton(Titles::literal(u"Show Agent Log"_s));
        showLog->setObjectName(u"showAgentLog"_s);
        connect(showLog, &QPushButton::clicked, this,
                [this] { m_model.openAddress(QUrl::fromLocalFile(agentLogPath())); });
        buttons->addWidget(showLog);
    }
    buttons->addStretch(1);
    body->addLayout(buttons);
    body->addWidget(agentCaptionLabel(u"agentNote"_s,
                                 u"It uses almost no power: it waits for macOS's wake and network notices and checks "
                                 u"idle time every 30 seconds. It never changes a task, only starts it."_s,
                                 agentNoteLines));

    auto *card = new Card(Brand::agentName(), u"bolt.horizontal.circle"_s, state.tint, content);
    card->setObjectName(u"agentCard"_s);
    // The order of adding is the order on screen: Stats above, card below. Adding also gives both
    // widgets their parent, the slot.
    m_agentSlot->layout()->addWidget(stats);
    m_agentSlot->layout()->addWidget(card);
}

// Kept apart from updateAgent so that a change of the search text alters one number and doesn't
// rebuild the card. The QPointer turns null if its Stat is destroyed, hence the test.
void AgentView::updateYourTasks()
{
    // What My Tasks lists, so it follows the search text as the sidebar's badge does.
    if (m_yourTasks)
        m_yourTasks->setValue(QString::number(m_model.visibleRows(Pane::Mine).size()), u"your tasks"_s);
}

void AgentView::updateRules()
{
    DetailParts::retireAll(m_rulesSlot->layout());
    const QList<EventRule> &rules = m_model.snapshot().rules.rules;
    // A hidden widget takes no part in the column's layout, so without rules there is no double
    // gap where the card would be. The slot is shown again as soon as a rule exists.
    m_rulesSlot->setVisible(!rules.isEmpty());
    if (rules.isEmpty())
        return;
    // Fetched once and passed to ruleName for each rule.
    const QList<JobRow> rows = m_model.rows();
    QVBoxLayout *body = nullptr;
    QWidget *content = DetailParts::stack(agentCardSpacing, nullptr, &body);
    for (const EventRule &rule : rules) {
        auto *line = new QWidget;
        line->setObjectName(u"ruleRow"_s);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        // The stretch of 1 gives the name all the spare width, while the chip, with 0, keeps its
        // own size at the right end.
        row->addWidget(agentTextLabel(u"ruleName"_s, ruleName(rule, rows), 1), 1, Qt::AlignVCenter);
        auto *chip = new Chip(chipText(rule), std::nullopt, Tints::purple());
        chip->setObjectName(u"ruleChip"_s);
        row->addWidget(chip, 0, Qt::AlignVCenter);
        body->addWidget(line);
    }
    auto *card = new Card(u"Tasks the agent starts"_s, u"list.bullet"_s, Tints::purple(), content);
    card->setObjectName(u"rulesCard"_s);
    m_rulesSlot->layout()->addWidget(card);
}

// Serves three model signals at once. Running it for any of them is harmless, because each part
// either compares first, blocks signals or sets only what is displayed.
void AgentView::updateSettings()
{
    // Only a change made elsewhere is copied in: the field keeps its cursor while the user types.
    if (m_prefixes->text() != m_model.minePrefixesText())
        m_prefixes->setText(m_model.minePrefixesText());
    {
        // Without the blocker, setChecked would emit toggled and write the value back to the model
        // it has just come from. The inner braces end the blocking right after the call.
        const QSignalBlocker blocker(m_describeAI);
        m_describeAI->setChecked(m_model.describeAI());
    }
    const AIAvailability &status = m_model.aiStatus();
    m_aiCard->setVisible(showsAICard(status));
    // Set even while the card is hidden, so the text is already right when the card appears.
    m_aiText->setText(aiText(status));
}

// Builds fresh PathLines each time, as both the paths and the existence of the folders can change
// between calls.
void AgentView::updatePlaces()
{
    DetailParts::retireAll(m_placesSlot->layout());
    const ZentrovaPaths &paths = m_model.service()->paths();
    QVBoxLayout *body = nullptr;
    QWidget *content = DetailParts::stack(agentCardSpacing, nullptr, &body);
    body->addWidget(agentCaptionLabel(u"plistsCaption"_s, u"Task plists"_s, 1));
    auto *plists = new PathLine(m_model, paths.launchAgents);
    plists->setObjectName(u"launchAgentsPath"_s);
    body->addWidget(plists);
    body->addWidget(agentCaptionLabel(u"supportCaption"_s, u"Run wrapper, history and backups"_s, 1));
    auto *support = new PathLine(m_model, paths.support);
    support->setObjectName(u"supportPath"_s);
    body->addWidget(support);
    body->addWidget(agentCaptionLabel(u"wrapperNote"_s,
                                 u"Tasks run through a small zsh script there ("_s + paths.wrapperName
                                     + u") that records each run; tasks keep running, and recording, if you delete "_s
                                     + Brand::name() + u"."_s,
                                 agentNoteLines));
    auto *card = new Card(u"Where "_s + Brand::name() + u" keeps things"_s, u"folder"_s, Tints::gray(), content);
    card->setObjectName(u"placesCard"_s);
    m_placesSlot->layout()->addWidget(card);
}

// Runs at each showing, also when a minimised window is restored. The log and the folders can
// appear without any model signal, so their slots are rebuilt here. The rules are not, since they
// change only with a snapshot, and a changed AI status reaches updateSettings through
// aiStatusChanged.
void AgentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The model may have become ready (or been switched off) since the application started.
    m_model.refreshAiStatus();
    updateAgent();
    updatePlaces();
}
