#pragma once
/// One result of the job checks: what is wrong (or that nothing is), how serious it is, and the
/// one-click remedy the application can offer for it.
///
/// Example: Finding{u"loaded"_s, Finding::Severity::Problem, u"It isn't loaded"_s, detail, Finding::Fix::load()}

#include <QString>

#include <optional>

struct Finding {
    /// How serious a finding is; the order of the values is the order findings are listed in.
    enum class Severity { Problem = 0, Warning = 1, Note = 2, Ok = 3 };

    /// The severity of a raw value 0 to 3; nothing for any other number.
    static std::optional<Severity> severityFromRaw(int raw);

    /// The remedy offered with a finding. Only `MakeExecutable` carries a payload, the path.
    struct Fix {
        enum class Kind { MakeExecutable, Load, TurnOn, StartAgent };
        Kind kind = Kind::Load;
        QString path; ///< the file to make executable; empty for the other kinds

        static Fix makeExecutable(const QString &path) { return {Kind::MakeExecutable, path}; }
        static Fix load() { return {Kind::Load, {}}; }
        static Fix turnOn() { return {Kind::TurnOn, {}}; }
        static Fix startAgent() { return {Kind::StartAgent, {}}; }

        bool operator==(const Fix &) const = default;
    };

    QString id; ///< one word per kind of finding, with ":" and the path for findings about a path
    Severity severity = Severity::Ok;
    QString title;  ///< one short sentence without a final period
    QString detail; ///< one or more full sentences
    std::optional<Fix> fix;

    bool operator==(const Finding &) const = default;
};
