#pragma once
/// Parsers of launchctl's text output. They never fail: a line they do not recognise is skipped,
/// and text with nothing they recognise gives an empty table or a PrintInfo with every field
/// absent. When a label occurs twice, the later line wins.
///
/// Example: LaunchctlParse::disabled(u"\t\"local.a\" => disabled\n"_s) gives {"local.a": true}.

#include "launchd/LoadedJob.h"
#include "launchd/PrintInfo.h"

#include <QHash>
#include <QString>

namespace LaunchctlParse {

/// The table of ("list"): tab-separated process id, last status and label per line (the header
/// whose first field is "PID" and lines of fewer than three fields are skipped); "-" is absent.
QHash<QString, LoadedJob> list(const QString &text);

/// The "services = {" block of ("print", "system"): process id (kept only when above 0), last
/// status and label as blank-separated words; lines outside the block are ignored.
QHash<QString, LoadedJob> services(const QString &text);

/// ("print-disabled", domain): lines "\"label\" => value"; true for "disabled" or "true".
QHash<QString, bool> disabled(const QString &text);

/// ("print", service): the service's own "state", "runs", "pid", "path", "last exit code" and
/// "last terminating signal" lines; lines inside nested blocks are not read.
PrintInfo printInfo(const QString &text);

} // namespace LaunchctlParse
