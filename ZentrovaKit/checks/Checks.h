#pragma once
/// The lint of one launchd job: the ordered list of findings that explain why it may not run,
/// each with a severity and, where one exists, a one-click fix. The checks only read; they never
/// fail and never change anything.
///
/// Example: SystemFileQueries files;
///          for (const Finding &finding : Checks::run(input, files)) show(finding);

#include "checks/CheckInput.h"
#include "checks/FileQueries.h"
#include "checks/Finding.h"

#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>

namespace Checks {

/// The ten programs whose second argument names a script file (exact text).
const QSet<QString> &interpreters();

/// Where launchd looks for a program given without a full path, in order.
const QStringList &searchFolders();

/// All findings of one job, problems first, then warnings, notes and the "ok" finding; equal
/// severities keep the order in which they were found. An unreadable plist gives exactly one
/// "plist" finding. Start times of runs are written in `locale`'s abbreviated date with its short
/// time ("Jan 2, 2024, 3:04 PM" in US English), as the wall clock of `zone`.
QList<Finding> run(const CheckInput &input, const FileQueries &files, const QLocale &locale = QLocale(),
                   const QTimeZone &zone = QTimeZone::systemTimeZone());

/// The checks of a path that launchd executes: "~", missing, a folder, not executable; a name
/// without "/" at its start is looked up in `searchFolders`. `kind` names it in titles ("program").
/// The make-executable fix is offered only when `ours`.
QList<Finding> pathFindings(const QString &path, bool ours, const FileQueries &files, const QString &kind);

/// The checks of a path that must exist ("~", missing, and when `wantFolder`, not a folder).
QList<Finding> existenceFindings(const QString &path, const QString &kind, const FileQueries &files,
                                 bool wantFolder);

/// The finding for a path that begins with "~", which launchd does not expand.
Finding tildeFinding(const QString &path);

} // namespace Checks
