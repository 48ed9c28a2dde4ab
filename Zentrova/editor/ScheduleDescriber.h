#pragma once
/// The describe-schedule box's model: the sentence, the proposal or problem it gave, whether a
/// reading runs, and the When values that Put Back restores. The task editor owns one for the life
/// of its sheet.
///
/// One reading runs at a time. It reads the sentence with ScheduleAsker, which blocks its caller,
/// so the asker runs on a thread of the describer's own pool and its answer comes back on the GUI
/// thread; the window never waits for it. A newer `propose`, `cancel` (the editor closing) and
/// `reset` (the model becoming unusable) each stop the running reading through its stop token, and
/// an answer may change the box only when the reading was not cancelled, `enabled` still holds and
/// the reading is still the gate's newest request. The model gets `timeLimit` (15 seconds) to
/// answer; after that, or when it fails, the rules alone decide.
///
/// Each observed property has a change signal; a setter stores silently when the new value equals
/// the old one (proposals field by field, When values by WhenFields' rule). The box writes only
/// `text`; the rest change through the operations. The constructor starts nothing.
///
/// Example:
///     ScheduleDescriber describer(model.services());
///     describer.setText(u"every weekday at 7:30"_s);
///     describer.propose([&model] { return DescribeScheduleBox::isUsable(model); });
///     // later, on the GUI thread: describer.proposal() holds a weekly proposal at 7:30
///     WhenFields when = editorValues();
///     describer.apply(when);   // `when` now holds the proposal; describer.before() the old values

#include "ondevice_model/AIModel.h"
#include "ondevice_model/AIRequestGate.h"
#include "schedule/ScheduleProposal.h"
#include "Zentrova/editor/WhenFields.h"
#include "Zentrova/services/AppServices.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class ScheduleDescriber final : public QObject
{
    Q_OBJECT
public:
    /// Whether the language model may be used now. Asked once before a reading starts and again
    /// when its answer arrives, on the GUI thread; an empty function counts as "no".
    using Enabled = std::function<bool()>;

    /// How long the model may take to pick between rival phrases before the rules decide alone.
    static constexpr std::chrono::milliseconds defaultTimeLimit{15'000};

    /// A describer taking the model (`aiModel`), the present moment (`now`) and the user's time
    /// zone from `services`.
    explicit ScheduleDescriber(const AppServices &services, QObject *parent = nullptr);
    /// Stops a running reading and waits for its thread, which returns at once once stopped.
    ~ScheduleDescriber() override;
    ScheduleDescriber(const ScheduleDescriber &) = delete;
    ScheduleDescriber &operator=(const ScheduleDescriber &) = delete;

    /// The time limit handed to the asker of each new reading; `defaultTimeLimit` at first.
    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

    /// The sentence in the box.
    const QString &text() const { return m_text; }
    void setText(QString text);

    /// The proposal on show.
    const std::optional<ScheduleProposal> &proposal() const { return m_proposal; }
    void setProposal(std::optional<ScheduleProposal> proposal);

    /// Why the last sentence gave no schedule, as the user reads it.
    const std::optional<QString> &problem() const { return m_problem; }
    void setProblem(std::optional<QString> problem);

    /// A reading runs.
    bool busy() const { return m_busy; }
    void setBusy(bool busy);

    /// The When values that Put Back restores.
    const std::optional<WhenFields> &before() const { return m_before; }
    void setBefore(std::optional<WhenFields> before);

    /// The When values that the last Use This Schedule wrote.
    const std::optional<WhenFields> &applied() const { return m_applied; }
    void setApplied(std::optional<WhenFields> applied);

    /// The newest reading's identifier (not observed).
    const AIRequestGate &gate() const { return m_gate; }
    /// Whether a reading's task is held: from its start until it ends, is cancelled or is replaced.
    bool hasTask() const { return m_task.has_value(); }
    /// Whether any reading is still at work on its thread, stopped ones included until their thread
    /// returns. Once false, every answer has been handed to the GUI thread's queue.
    bool isReading() const { return m_pool.activeThreadCount() > 0; }

    /// Starts reading `text`, trimmed of spaces, tabs and line breaks at both ends. Nothing
    /// changes when the trimmed text is empty, when `enabled` gives false or when no model is
    /// handed out. Otherwise the running reading is stopped, the proposal and problem are cleared,
    /// the reading becomes the gate's newest request and `busy` turns true. The future finishes
    /// once the reading's answer has been handled (shown or dropped) on the GUI thread; it is
    /// finished at once when nothing starts.
    QFuture<void> propose(Enabled enabled);

    /// Stops the running reading, if any: drops its task, clears the gate and sets `busy` false.
    /// The proposal, the problem and the Put Back values stay.
    void cancel();

    /// Writes the shown proposal into `when` (relative to the present moment), keeping for Put Back
    /// the values from before the first of several applies made without edits in between; sets
    /// `applied` to the new values and clears the proposal. Does nothing without a proposal.
    void apply(WhenFields &when);

    /// Restores the values saved by `apply` into `when` (when there are any) and forgets them.
    void putBack(WhenFields &when);

    /// Stops the running reading and clears the proposal, the problem and the Put Back values;
    /// when `when` still holds the applied values, puts back the old ones, otherwise leaves the
    /// user's edits alone.
    void reset(WhenFields &when);

    /// Hides the proposal; nothing else changes.
    void dismiss();

signals:
    void textChanged();
    void proposalChanged();
    void problemChanged();
    void busyChanged();
    void beforeChanged();
    void appliedChanged();

private:
    // Stops the running reading's work and forgets it, leaving `busy` to the caller.
    void stopTask();
    template <typename T>
    void store(T &member, T value, void (ScheduleDescriber::*changed)());

    std::function<std::shared_ptr<AIModel>()> m_model;
    std::function<QDateTime()> m_now;
    QTimeZone m_zone;
    std::chrono::milliseconds m_timeLimit = defaultTimeLimit;

    QString m_text;
    std::optional<ScheduleProposal> m_proposal;
    std::optional<QString> m_problem;
    bool m_busy = false;
    std::optional<WhenFields> m_before;
    std::optional<WhenFields> m_applied;
    AIRequestGate m_gate;
    std::optional<std::stop_source> m_task;  ///< stops the running reading

    // Last member: destroyed first, so its threads are done before anything they report to goes.
    QThreadPool m_pool;
};
