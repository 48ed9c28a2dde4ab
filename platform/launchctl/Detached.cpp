#include "platform/launchctl/Detached.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

bool Detached::leaveCaller(int null, const std::vector<int *> &keep)
{
    // Out of the caller's session and process group, so that neither the caller's waiting nor
    // a signal to its group reaches us.
    ::setsid();
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCHLD, &action, nullptr);
    // The processor time of a process that mostly waits ends it, if ever, only at the hard limit.
    action.sa_handler = SIG_IGN;
    for (int signal : {SIGPIPE, SIGXFSZ, SIGXCPU})
        ::sigaction(signal, &action, nullptr);

    // The standard streams go first, onto `null`, which needs no spare descriptor unless one to
    // keep sits where a stream goes.
    std::vector<int> kept{STDERR_FILENO};
    for (int *fd : keep) {
        if (*fd <= STDERR_FILENO) {
            const int moved = ::fcntl(*fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            if (moved < 0)
                return false;
            *fd = moved;
        }
        kept.push_back(*fd);
    }
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (stream != null && ::dup2(null, stream) < 0)
            return false;
    }
    std::sort(kept.begin(), kept.end());
    for (size_t index = 0; index + 1 < kept.size(); ++index) {
        for (int fd = kept[index] + 1; fd < kept[index + 1]; ++fd)
            ::close(fd);
    }
    ::closefrom(kept.back() + 1);
    return true;
}

void Detached::report(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        done += count;
    }
}

QByteArray Detached::readReport(int fd)
{
    QByteArray read;
    char buffer[4096];
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return read;
        read.append(buffer, count);
    }
}

Detached::Forked Detached::fork()
{
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return Forked{-1, errno};
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(null);
        return Forked{-1, error};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        for (int fd : {pipe[0], pipe[1], null})
            ::close(fd);
        return Forked{-1, error};
    }
    if (child == 0) {
        ::close(pipe[0]);
        return Forked{0, 0, pipe[1], null};
    }
    ::close(null);
    ::close(pipe[1]);
    return Forked{child, 0, pipe[0]};
}

Detached::Outcome Detached::run(const std::function<QByteArray()> &work, std::initializer_list<int> hold)
{
    const Forked forked = fork();
    if (forked.pid < 0)
        return Outcome{std::nullopt, qt_error_string(forked.error)};
    if (forked.pid == 0) {
        int answer = forked.report;
        std::vector<int> held(hold);
        std::vector<int *> keep{&answer};
        for (int &fd : held)
            keep.push_back(&fd);
        // The first byte tells a work not run from one that answered.
        if (!leaveCaller(forked.null, keep))
            report(answer, "N" + qt_error_string(errno).toUtf8());
        else
            report(answer, "A" + work());
        ::_exit(0);
    }
    const QByteArray told = readReport(forked.report);
    ::close(forked.report);
    // It ends once it has told, or has been ended.
    while (::waitpid(forked.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (told.startsWith('A'))
        return Outcome{told.mid(1), {}};
    if (told.startsWith('N'))
        return Outcome{std::nullopt, QString::fromUtf8(told.mid(1))};
    return Outcome{};
}
