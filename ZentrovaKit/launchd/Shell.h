#pragma once
/// Runs a program and collects what it prints. The only place the library starts another program.
///
/// Example: Shell::run(u"/usr/bin/plutil"_s, {u"-lint"_s, path}).status == 0
///
/// Of each output stream the first `streamLimit` bytes (128 MiB) are kept: twice the largest
/// `list` the launchctl stand-in can give. It reads at most 64 MiB of state; its largest `list`
/// (one loaded job whose label fills the state) is 11 bytes short of 64 MiB, its `print` of the
/// whole domain at most about a tenth longer than the state. Only a `print` of one job from a
/// state written by hand, whose program name fills it, could come near the bound, as that block
/// names the program twice. A program gone wrong writes more: the rest is read and dropped, so
/// the caller's memory stays bounded and the child is never held up.

#include "launchd/CommandResult.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Shell {

/// The most bytes kept of each of a child's two output streams.
inline constexpr qsizetype streamLimit = qsizetype(128) * 1024 * 1024;

/// Runs `path` (not looked up in the search path; a relative path is taken from the current
/// folder) with `arguments`, passed unchanged with no shell involved, standard input from the null
/// device and the caller's environment and folder; waits until it has exited and both output
/// streams are at their end. Never throws: a program that cannot start gives status -1 and the
/// platform's description of the error.
///
/// Each stream is decoded as UTF-8 on its own, every invalid byte sequence becoming U+FFFD, so a
/// stray byte never costs the rest of the text. A stream longer than `streamLimit` keeps its
/// first `streamLimit` bytes (less the start of a character they would split), followed by the
/// line "Output cut after 128 MiB." (standard output) or "Error output cut after 128 MiB."
/// (standard error).
///
/// Without `timeoutSeconds` (or with one that is not a finite number) the call returns only when
/// the child has ended and its output streams are at their end, however long that takes. With a
/// limit the child leads a process group of its own; once the limit has passed, the group is sent
/// SIGTERM, one second later SIGKILL, and the child is reaped. Reading stops one second after the
/// kill even when something that left the group still holds the streams. Such a run gives the
/// number of the last signal sent (15, or 9 when it had to be killed), whatever the child's own
/// status, `timedOut` set, and its output so far followed by the line "Timed out after
/// <duration>." (for example "Timed out after 20 s.").
CommandResult run(const QString &path, const QStringList &arguments, std::optional<double> timeoutSeconds = std::nullopt);

} // namespace Shell
