// The launchctl stand-in's program: see LaunchctlTool.h for what it answers and where it keeps
// the user's domain.

#include "platform/launchctl/LaunchctlTool.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    // A save past the caller's file-size limit then fails, and says so, rather than ending the
    // call midway with the state unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    // Jobs that run launchctl themselves are handed this very program.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const LaunchctlTool::Reply reply
        = LaunchctlTool::run(arguments, {LaunchctlTool::defaultStateFolder(), ::getuid(), self});
    std::fwrite(reply.out.constData(), 1, size_t(reply.out.size()), stdout);
    std::fwrite(reply.err.constData(), 1, size_t(reply.err.size()), stderr);
    return reply.status;
}
