#include "launchd/Shell.h"
#include "text/Text.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// A descriptor closed once, whichever way the run ends.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { close(); }

    int fd() const { return m_fd; }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Both pipes to their end at once, so a child that fills one while the other is open never blocks.
void drain(int outFd, int errFd, QByteArray &out, QByteArray &err)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    QByteArray *sinks[2] = {&out, &err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                sinks[i]->append(buffer, count);
            } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
                fds[i].fd = -1; // poll skips it from now on
                --open;
            }
        }
    }
}

} // namespace

CommandResult Shell::run(const QString &path, const QStringList &arguments, std::optional<double> timeoutSeconds)
{
    Q_UNUSED(timeoutSeconds)
    // QProcess stops reading when the child exits, which loses what a process the child left
    // behind still writes to the inherited pipes; the pipes are read here until their end instead.
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return CommandResult{-1, qt_error_string(errno)};
    Descriptor outRead(outPipe[0]);
    Descriptor outWrite(outPipe[1]);
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        return CommandResult{-1, qt_error_string(errno)};
    Descriptor errRead(errPipe[0]);
    Descriptor errWrite(errPipe[1]);

    // The path is used as given: no search path, a relative one is taken from the current folder.
    std::vector<QByteArray> words{QFile::encodeName(path)};
    for (const QString &argument : arguments)
        words.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.fd(), STDERR_FILENO);
    pid_t pid = 0;
    const int spawnError = ::posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
        return CommandResult{-1, qt_error_string(spawnError)};
    // Only the child may hold the write ends, or the pipes would never reach their end.
    outWrite.close();
    errWrite.close();

    QByteArray out;
    QByteArray err;
    drain(outRead.fd(), errRead.fd(), out, err);

    int wait = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(pid, &wait, 0);
    } while (waited < 0 && errno == EINTR);
    qint32 status = -1;
    if (waited == pid && WIFEXITED(wait))
        status = WEXITSTATUS(wait);
    else if (waited == pid && WIFSIGNALED(wait))
        status = WTERMSIG(wait);

    const QString output = Text::decodeUtf8Strictly(out).value_or(QString());
    const QString errors = Text::decodeUtf8Strictly(err).value_or(QString());
    return CommandResult{status, output + errors};
}
