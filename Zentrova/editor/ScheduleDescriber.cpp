#include "Zentrova/editor/ScheduleDescriber.h"

#include "schedule/ScheduleAsker.h"
#include "schedule/ScheduleProblem.h"
#include "text/Text.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

// Spaces and tabs as everywhere else (every Unicode space separator and the tab), and line breaks.
bool isSpaceTabOrLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return Text::isSpaceOrTab(c);
    }
}

QString trimmedSentence(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceTabOrLineBreak(text.at(start)))
        ++start;
    while (end > start && isSpaceTabOrLineBreak(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start);
}

} // namespace

ScheduleDescriber::ScheduleDescriber(const AppServices &services, QObject *parent)
    : QObject(parent)
    , m_model(services.aiModel)
    , m_now(services.now)
    , m_zone(services.timeZone)
{
}

ScheduleDescriber::~ScheduleDescriber()
{
    stopTask();
    // A stopped reading returns at once (the asker ends the model's question on its stop token),
    // so this wait is short; it keeps the reading's answer from arriving at a half-destroyed object.
    m_pool.waitForDone();
}

template <typename T>
void ScheduleDescriber::store(T &member, T value, void (ScheduleDescriber::*changed)())
{
    // An equal value is still stored: When values equal by their rule may differ in what the rule
    // ignores (seconds, a window that is off), and the newest of those is the one to keep.
    const bool differs = !(member == value);
    member = std::move(value);
    if (differs)
        emit(this->*changed)();
}

void ScheduleDescriber::setText(QString text) { store(m_text, std::move(text), &ScheduleDescriber::textChanged); }

void ScheduleDescriber::setProposal(std::optional<ScheduleProposal> proposal)
{
    store(m_proposal, std::move(proposal), &ScheduleDescriber::proposalChanged);
}

void ScheduleDescriber::setProblem(std::optional<QString> problem)
{
    store(m_problem, std::move(problem), &ScheduleDescriber::problemChanged);
}

void ScheduleDescriber::setBusy(bool busy) { store(m_busy, busy, &ScheduleDescriber::busyChanged); }

void ScheduleDescriber::setBefore(std::optional<WhenFields> before)
{
    store(m_before, std::move(before), &ScheduleDescriber::beforeChanged);
}

void ScheduleDescriber::setApplied(std::optional<WhenFields> applied)
{
    store(m_applied, std::move(applied), &ScheduleDescriber::appliedChanged);
}

QFuture<void> ScheduleDescriber::propose(Enabled enabled)
{
    const QString sentence = trimmedSentence(m_text);
    if (sentence.isEmpty() || !enabled || !enabled())
        return QtFuture::makeReadyFuture();
    std::shared_ptr<AIModel> model = m_model ? m_model() : nullptr;
    if (!model)
        return QtFuture::makeReadyFuture();

    // The new reading turns `busy` on straight away, so the old one is stopped without turning it
    // off in between: the indicator stays on and observers see no false start.
    stopTask();
    setProposal(std::nullopt);
    setProblem(std::nullopt);
    const QUuid token = m_gate.begin();
    setBusy(true);

    std::stop_source stop;
    m_task = stop;
    using Answer = ScheduleAsker::Answer;
    QFuture<AIResult<Answer>> reading = QtConcurrent::run(
        &m_pool,
        [model = std::move(model), sentence, now = m_now(), zone = m_zone, limit = m_timeLimit,
         cancel = stop.get_token()]() -> AIResult<Answer> {
            if (cancel.stop_requested())
                return AIFailure::cancelled();
            return ScheduleAsker(model, limit).ask(sentence, now, zone, cancel);
        });
    // The continuation runs on the GUI thread, right here when the reading has already ended.
    return reading.then(this, [this, enabled = std::move(enabled), token, cancelled = stop.get_token()](
                                  const AIResult<Answer> &result) {
        // The gate is asked last: finishing the token also ends the newest request.
        if (cancelled.stop_requested() || !enabled() || !m_gate.finish(token))
            return;
        m_task.reset();
        setBusy(false);
        // A cancellation reported although this reading was not stopped shows nothing.
        const auto *answer = std::get_if<Answer>(&result);
        if (!answer)
            return;
        if (const auto *problem = std::get_if<ScheduleProblem>(answer))
            setProblem(problem->message());
        else
            setProposal(std::get<ScheduleProposal>(*answer));
    });
}

void ScheduleDescriber::stopTask()
{
    if (m_task) {
        m_task->request_stop();
        m_task.reset();
    }
    m_gate.current.reset();
}

void ScheduleDescriber::cancel()
{
    stopTask();
    setBusy(false);
}

void ScheduleDescriber::apply(WhenFields &when)
{
    if (!m_proposal)
        return;
    const WhenFields current = when;
    // Repeated applies without edits in between keep the values from before the first of them.
    if (!(m_applied && current == *m_applied) || !m_before)
        setBefore(current);
    const WhenFields next = current.applying(*m_proposal, m_now(), m_zone);
    when = next;
    setApplied(next);
    setProposal(std::nullopt);
}

void ScheduleDescriber::putBack(WhenFields &when)
{
    if (m_before)
        when = *m_before;
    setBefore(std::nullopt);
    setApplied(std::nullopt);
}

void ScheduleDescriber::reset(WhenFields &when)
{
    cancel();
    setProposal(std::nullopt);
    setProblem(std::nullopt);
    if (m_applied && when == *m_applied) {
        putBack(when);
        return;
    }
    setBefore(std::nullopt);
    setApplied(std::nullopt);
}

void ScheduleDescriber::dismiss()
{
    setProposal(std::nullopt);
}
