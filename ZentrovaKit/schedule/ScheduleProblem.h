#pragma once
/// Why a typed schedule sentence gives no proposal, with the sentence the user reads.
///
/// Example: ScheduleProblem::unsupported(QStringLiteral("every few days")).message() gives
/// "Pellimore can’t schedule “every few days” (launchd has no such schedule). Describe one it can,
/// or set it below."

#include <QString>

struct ScheduleProblem {
    enum class Kind {
        Unsupported,    ///< `text` is what launchd cannot express ("every few days")
        ImpossibleDate, ///< `text` is the date as the user wrote it ("February 30")
        NothingFound,   ///< `text` is empty
    };

    Kind kind = Kind::NothingFound;
    QString text;

    static ScheduleProblem unsupported(const QString &phrase);
    static ScheduleProblem impossibleDate(const QString &date);
    static ScheduleProblem nothingFound();

    /// The user's sentence for this problem; the quoted text is put in as it is.
    QString message() const;

    bool operator==(const ScheduleProblem &) const = default;
};
