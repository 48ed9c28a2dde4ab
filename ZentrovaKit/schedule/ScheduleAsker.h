#pragma once
/// Turns one typed schedule sentence into a proposal, or the problem that stops one. The rule
/// reader finds every phrase; the on-device model is asked only when some field has rival phrases,
/// and then only to pick one listed phrase per field; the proposal builder decides the rest. When
/// the model is missing, fails or runs out of time, the rules alone decide.
///
/// Example:
///     const ScheduleAsker asker(OnDeviceAI::model(), std::chrono::seconds(15));
///     const auto answer = asker.ask(u"every weekday at 7:30"_s, now, zone, cancel.get_token());
///     // a ScheduleAsker::Answer holding a weekly proposal at 7:30, or AIFailure::cancelled()

#include "ondevice_model/AISchema.h"
#include "ondevice_model/AISession.h"
#include "schedule/ScheduleProblem.h"
#include "schedule/ScheduleProposal.h"
#include "schedule/ScheduleReading.h"
#include "tasks/Trigger.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <variant>

class ScheduleAsker {
public:
    /// A proposal, or why the sentence gives none.
    using Answer = std::variant<ScheduleProposal, ScheduleProblem>;

    /// The asker's session holds `model` (none: the rules always decide), `instructions()` and the
    /// time limit of each question.
    ScheduleAsker(std::shared_ptr<AIModel> model, std::chrono::milliseconds timeLimit);

    const AISession &session() const { return m_session; }

    /// The model's standing instructions (one line).
    static QString instructions();

    /// Reads `sentence` (trimmed of whitespace and line breaks) with `now` and `zone` for the dates
    /// it names. Nothing usable gives NothingFound; a date that cannot exist ImpossibleDate, which
    /// wins over Unsupported for a schedule launchd cannot express. Rival phrases are put to the
    /// model (at most 80 tokens, greedy); any failure of the model but cancellation leaves the
    /// proposal to the rules, with `byRules` set. Fails only with AIFailure::cancelled(), when
    /// `cancel` ends the model's question.
    [[nodiscard]] AIResult<Answer> ask(const QString &sentence, const QDateTime &now, const QTimeZone &zone,
                                       std::stop_token cancel = {}) const;

    /// The candidate trigger kinds of a reading, in a fixed order (once, monthly, weekly, every few
    /// minutes, when idle, daily, then the event kinds); daily alone when nothing else applies but
    /// a time is named or open.
    static QList<Trigger::Kind> kinds(const ScheduleReading &reading);

    /// The answer schema for the model: an object with one choice field per field with rival
    /// phrases ("time", "days", "every", "idle", "between", "kind"); nothing when the rules see no
    /// rivals or no field applies, and the model need not be asked.
    static std::optional<AISchema> schema(const ScheduleReading &reading, const QList<Trigger::Kind> &kinds);

    /// The prompt: the cleaned sentence (at most 240 characters), then one line per kind of phrase
    /// found, with the same labels as the schema, and the candidate kinds when they are rivals.
    static QString prompt(const QString &sentence, const ScheduleReading &reading, const QList<Trigger::Kind> &kinds);

private:
    AISession m_session;
};
