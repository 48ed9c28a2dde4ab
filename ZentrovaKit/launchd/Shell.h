#pragma once
/// Runs a program and collects what it prints. The only place the library starts another program.
///
/// Example: Shell::run(u"/usr/bin/plutil"_s, {u"-lint"_s, path}).status == 0

#include "launchd/CommandResult.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Shell {

/// Runs `path` (not looked up in the search path; a relative path is taken from the current
/// folder) with `arguments`, passed unchanged with no shell involved, standard input from the null
/// device and the caller's environment and folder; waits until it has exited and both output
/// streams are at their end. Never throws: a program that cannot start gives status -1 and the
/// platform's description of the error.
///
/// Without `timeoutSeconds` (or with one that is not a finite number) the call returns only when
/// the child has ended and its output streams are at their end, however long that takes. With a
/// limit the child leads a process group of its own; once the limit has passed, the group is sent
/// SIGTERM, one second later SIGKILL, and the child is reaped. Reading stops one second after the
/// kill even when something that left the group still holds the streams. Such a run gives the
/// number of the last signal sent (15, or 9 when it had to be killed), whatever the child's own
/// status, and its output so far followed by the line "Timed out after <duration>." (for
/// example "Timed out after 20 s.").
CommandResult run(const QString &path, const QStringList &arguments, std::optional<double> timeoutSeconds = std::nullopt);

} // namespace Shell
