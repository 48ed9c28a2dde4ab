#pragma once
/// What running a program gave: its termination status and its text output.
///
/// Example: Shell::run(u"/bin/echo"_s, {u"hi"_s}) gives {0, "hi\n"}.

#include <QString>

struct CommandResult
{
    /// The exit code; for a child ended by a signal, the signal's number; -1 when it did not start.
    qint32 status = 0;
    /// Standard output followed directly by standard error, each decoded as UTF-8 with every
    /// invalid byte sequence shown as U+FFFD (so one bad byte never loses the text), each cut to
    /// Shell::streamLimit bytes with a line saying so; when the child did not start, the
    /// description of why.
    QString output;
    /// Whether the run was stopped at its time limit (Shell::run).
    bool timedOut = false;

    bool operator==(const CommandResult &) const = default;
};
