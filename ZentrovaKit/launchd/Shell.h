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
/// platform's description of the error. `timeoutSeconds` is accepted for callers that state a
/// limit but is not applied: the call returns when the child ends.
CommandResult run(const QString &path, const QStringList &arguments, std::optional<double> timeoutSeconds = std::nullopt);

} // namespace Shell
