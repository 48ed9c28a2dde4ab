#pragma once
/// What running a program gave: its termination status and its text output.
///
/// Example: Shell::run(u"/bin/echo"_s, {u"hi"_s}) gives {0, "hi\n"}.

#include <QString>

struct CommandResult
{
    /// The exit code; for a child ended by a signal, the signal's number; -1 when it did not start.
    qint32 status = 0;
    /// Standard output followed directly by standard error (a stream that is not valid UTF-8 is
    /// left out); when the child did not start, the description of why.
    QString output;

    bool operator==(const CommandResult &) const = default;
};
