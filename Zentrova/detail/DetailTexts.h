#pragma once
/// The texts of the job detail view and its tabs that are computed from values: the tab titles
/// (the checks tab's with its count), the command line of a plist, the ownership notes, the
/// History summary and log paths, the lines of the Last run, Conditions and launchd cards, the
/// labels of the fixes and the words of the severities. Pure functions; the product name comes
/// from Brand.
///
/// Example:
///     DetailTexts::checksTitle(model.detail(), model.selection());  // "Why Didn't It Run? (2)"
///     DetailTexts::historySummary(runs);  // "12 runs, newest first; 2 failed, 3 skipped by conditions"

#include "checks/Finding.h"
#include "launchd/JobEntry.h"
#include "launchd/LaunchJob.h"
#include "launchd/Ownership.h"
#include "tasks/RunRecord.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/model/Detail.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <QTimeZone>

#include <optional>

namespace DetailTexts {

/// "General", "History", "Why Didn't It Run?", "Plist".
QString tabTitle(AppModel::DetailTab tab);
/// "Why Didn't It Run?" with " (N)" appended when a detail is loaded, `selection` is set and
/// equals the detail's id, and N, the findings that are problems or warnings, is above 0.
QString checksTitle(const std::optional<Detail> &detail, const std::optional<QString> &selection);

/// What the job runs: `Program` alone when it is set, else `ProgramArguments` joined by single
/// spaces (empty when there are none).
QString commandLine(const LaunchJob &job);

/// The sentence under the plist path in the General tab that says what the program does with a
/// job of this ownership.
QString ownershipNote(Ownership ownership);
/// "Pellimore never changes another app's or Apple's job.": the help text of "Look only".
QString lookOnlyHelp();
/// "Pellimore shows this plist but doesn't edit it.": under the plist of a job not made in it.
QString readOnlyNote();

/// "<N> run(s), newest first; <F> failed", then ", <S> skipped by conditions" when S is above 0.
QString historySummary(const QList<RunRecord> &runs);
/// The job's StandardOutPath and StandardErrorPath, those that are set, in that order, a path
/// given twice listed once; none for a plist that cannot be read.
QStringList logPaths(const JobEntry &entry);

/// "<K> of the last <M> runs were skipped.", M being the newest runs up to 20 and K those of them
/// skipped by conditions; nothing when K is 0.
std::optional<QString> skippedLine(const QList<RunRecord> &runs);
/// "Started <runs> time(s) since it was loaded".
QString startedLine(qint64 runs);
/// "Not loaded", "Loaded, waiting" (loaded without a process) or "Loaded and running".
QString loadedLine(const std::optional<LoadedJob> &loaded);
/// The outcome of the newest run for the Last run card: "Running now" (for an unfinished run
/// while the row runs) or "Didn't finish" for a run with no end, else RunRecord::summary.
QString lastRunOutcome(const RunRecord &run, bool running);
/// The text of a run row's result chip: "Running" or "Didn't finish" for a run with no end that
/// was not skipped, else RunRecord::summary.
QString runChipText(const RunRecord &run, bool running);

/// The date with its weekday and month written out and the short time, read in `zone`:
/// "Monday, May 6, 2024 at 9:00 AM" in US English.
QString completeDateTime(const QDateTime &date, const QLocale &locale, const QTimeZone &zone);
/// The date with the month abbreviated and the short time, read in `zone`: "May 6, 2024 at
/// 9:00 AM" in US English; with `seconds`, the time with its seconds ("9:00:05 AM").
QString abbreviatedDateTime(const QDateTime &date, const QLocale &locale, const QTimeZone &zone, bool seconds = false);

/// "Load It", "Turn On", "Agent Settings…", "Make Executable".
QString fixLabel(const Finding::Fix &fix);
/// "Problem", "Warning", "Note", "OK".
QString severityWord(Finding::Severity severity);
/// The word of the severity, ": ", the title, ". " and the detail: a finding card read aloud.
QString findingAccessibleText(const Finding &finding);

} // namespace DetailTexts
