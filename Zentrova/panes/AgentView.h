#pragma once
/// The tool pane "Agent & Settings": the background agent's login item with its switch, the tasks
/// the agent starts, the label prefixes that mark the user's own jobs, the schedule-sentence
/// switch, and where the program keeps its files. A column at the left, at most 900 pixels wide,
/// 16 pixels between its parts:
/// - a PaneHeader;
/// - three Stats: the agent's state word, the number of the agent's rules ("task it starts" /
///   "tasks it starts"), the number of rows My Tasks lists ("your tasks", following the search);
/// - the agent card (tinted by state): the state's status text, the state's main button ("Turn
///   Agent On", "Turn Agent Off" or "Open Login Items"), "Login Items…" while the agent is on or
///   needs approval, "Show Agent Log" while "agent.log" exists in the support folder, and a note;
/// - "Tasks the agent starts", only with at least one rule: one row per rule in file order, the
///   task's name (the label when no job has it) and a chip naming the event;
/// - "Which jobs are yours": the prefix field, bound to AppModel::minePrefixesText; Return
///   refreshes, so the job panes follow the new prefixes;
/// - "Apple Intelligence", only when the language model is available or unavailable for a reason
///   the user can fix: the switch bound to AppModel::describeAI and the availability's text;
/// - "Where Pellimore keeps things": the task plists' and the support folder's PathLines.
///
/// It changes nothing itself: turning the agent on and off and reloading are model operations,
/// the settings are model properties, Login Items is the login-item service's settings and Show
/// Agent Log opens the log through the workspace. Each time it is shown it asks the language
/// model's availability anew and stores it in AppModel::aiStatus, and tests again for the log and
/// the two folders (as it does at every reload).
///
/// Widgets, by object name: "agentHeader" (PaneHeader); "agentStat", "rulesStat",
/// "yourTasksStat" (Stat); "agentCard" (Card) holding "agentStatus" (ElidedLabel),
/// "agentMainButton", "loginItemsButton", "showAgentLog" (QPushButton) and "agentNote"; "rulesCard"
/// (Card) holding one "ruleRow" per rule with "ruleName" (ElidedLabel) and "ruleChip" (Chip);
/// "prefixesCard" holding "prefixesText" and "prefixesField" (QLineEdit); "aiCard" holding
/// "describeAISwitch" (QCheckBox) and "aiText"; "placesCard" holding "launchAgentsPath" and
/// "supportPath" (PathLine) and "wrapperNote".
///
/// Example: mainView->setToolPane(Pane::Agent, new AgentView(model));

#include "ondevice_model/AIAvailability.h"
#include "tasks/EventRule.h"
#include "Zentrova/model/AgentState.h"
#include "Zentrova/model/JobRow.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class AppModel;
class Card;
class ElidedLabel;
class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;
class Stat;

class AgentView final : public QWidget
{
    Q_OBJECT
public:
    explicit AgentView(AppModel &model, QWidget *parent = nullptr);

    /// The agent card's main button.
    enum class MainButton { TurnOn, TurnOff, OpenLoginItems };

    /// How the pane shows one state of the agent.
    struct StateLook {
        QString word;           ///< the first Stat's value: "On", "Needs OK" or "Off"
        QColor tint;            ///< of that Stat and of the agent card
        QString status;         ///< the agent card's text
        MainButton button;
        bool prominent = false; ///< the main button in the prominent style
        bool offersLoginItems = false; ///< whether "Login Items…" is shown
        bool operator==(const StateLook &) const = default;
    };

    /// On (running or not), needs approval, and off; not found looks exactly like off.
    static StateLook look(AgentState state, bool running);
    /// "Turn Agent On", "Turn Agent Off", "Open Login Items".
    static QString text(MainButton button);
    /// The header's subtitle, naming the agent.
    static QString subtitle();
    /// "When the Mac wakes", "When the network changes", or "Idle <minutes> min" (10 without minutes).
    static QString chipText(const EventRule &rule);
    /// The name of the first of `rows` (in their order) whose label is the rule's; the label
    /// itself when none has it.
    static QString ruleName(const EventRule &rule, const QList<JobRow> &rows);
    /// The text under the schedule-sentence switch for an availability the card is shown for.
    static QString aiText(const AIAvailability &status);
    /// Whether the Apple Intelligence card is shown: available, or unavailable for a reason the
    /// user can fix.
    static bool showsAICard(const AIAvailability &status);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateAgent();
    void updateYourTasks();
    void updateRules();
    void updateSettings();
    void updatePlaces();
    QString agentLogPath() const;

    AppModel &m_model;
    QVBoxLayout *m_column;
    QWidget *m_agentSlot;   // the Stats row over the agent card, rebuilt as the state changes
    QPointer<Stat> m_yourTasks;
    QWidget *m_rulesSlot;   // the rules card, rebuilt with every snapshot
    QLineEdit *m_prefixes;
    Card *m_aiCard;
    QCheckBox *m_describeAI;
    ElidedLabel *m_aiText;
    QWidget *m_placesSlot;  // the places card, rebuilt with every snapshot: its paths may appear
};
