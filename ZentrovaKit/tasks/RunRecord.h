#pragma once
/// One try of a task as read from its run record: the small text file that the run wrapper writes
/// into "History/<label>" (see WrapperScript), with the texts the views show for it.
///
/// The file: a first line of the wrapper's file name, a space and its version ("pellimore-run 2");
/// header lines "key=value" (label, name, start, pid, attempt, attempts, skipped, end, exit); then
/// the line "--- output ---" and the last 4,096 bytes of the command's output.
///
/// Example:
///     if (const auto run = RunRecord::parse(text, QStringLiteral("1700000000-42.run")))
///         show(run->summary()); // "Finished OK", "Skipped: on battery", "Didn't finish", ...

#include <QDateTime>
#include <QString>
#include <optional>

struct RunRecord {
    QString id; ///< the record's file name, ".run" included
    QString label;
    QString name;
    QDateTime start; ///< UTC
    std::optional<QDateTime> end; ///< UTC; absent while the try runs or when its wrapper was stopped
    std::optional<qint64> exitCode;
    std::optional<qint64> pid;
    QString output;
    std::optional<QString> skipped; ///< why the try did not run
    std::optional<qint64> attempt;
    std::optional<qint64> attempts;

    bool operator==(const RunRecord &) const = default;

    /// The record in `text`, identified by `id`. Nothing when the first line is not one of the
    /// wrapper's names followed by a space, or when "start" is missing or not a number. Other
    /// fields that are missing or not numbers where numbers belong are left absent.
    static std::optional<RunRecord> parse(const QString &text, const QString &id);

    /// "Skipped: <reason>" for a skipped try, "Didn't finish" without an end, otherwise the
    /// exit-status words ("Finished OK", "Failed (exit 3)", ...).
    QString summary() const;

    /// The outcome of a run without an end: "Running now" while its job runs, "Didn't finish"
    /// otherwise (it was stopped, or never told its end).
    static QString unfinishedOutcome(bool running);

    /// "Try 2 of 3" when both numbers are present and more than one try was allowed.
    std::optional<QString> tryText() const;

    /// Seconds from start to end (fractional); absent without an end.
    std::optional<double> duration() const;

    bool failed() const;       ///< an exit code is present and not 0
    bool wasSkipped() const;   ///< a skip reason is present
    bool isUnfinished() const; ///< no end: still running, or stopped before it could finish

    /// The last `lines` non-empty lines of the output joined with line feeds; all of them when
    /// there are fewer; empty for 0 or less.
    QString outputTail(qsizetype lines) const;
};
