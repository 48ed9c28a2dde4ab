#include "launchd/Shell.h"
#include "launchd/Words.h"
#include "text/Text.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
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

// What has been kept of one output stream: its first Shell::streamLimit bytes and one more, which
// tells that the stream was cut and where the kept part may end without splitting a character.
struct Stream {
    QByteArray bytes;

    bool isCut() const { return bytes.size() > Shell::streamLimit; }

    void append(const char *data, qsizetype count)
    {
        count = std::min(count, Shell::streamLimit + 1 - bytes.size());
        if (count <= 0)
            return;
        // One allocation of the whole bound once the stream is large, rather than growing past it.
        if (bytes.size() + count > bytes.capacity() && bytes.size() + count > Shell::streamLimit / 2)
            bytes.reserve(Shell::streamLimit + 1);
        bytes.append(data, count);
    }

    // Room for what appendTo adds: at most one UTF-16 unit a byte, and the note.
    qsizetype room() const { return bytes.size() + 64; }

    // Appends the kept part decoded, invalid bytes shown as U+FFFD, so that a stray byte costs one
    // character and not the whole text; a cut stream ends with a line that says so. Decoded into
    // `text` in place, so that a large stream is not copied once more.
    void appendTo(QString &text, QStringView name) const
    {
        const bool cut = isCut();
        const qsizetype kept = cut ? Text::utf8Boundary(bytes, Shell::streamLimit) : bytes.size();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const qsizetype start = text.size();
        text.resize(start + decoder.requiredSpace(kept));
        const QChar *end = decoder.appendToBuffer(text.data() + start, QByteArrayView(bytes).first(kept));
        text.resize(end - text.constData());
        if (cut) {
            if (text.size() > start && !text.endsWith(u'\n'))
                text += u'\n';
            text += name;
            text += QStringLiteral(" cut after ") + QString::number(Shell::streamLimit / (1024 * 1024))
                + QStringLiteral(" MiB.\n");
        }
    }
};

// Reads once from each of the two pipes that poll found ready into its stream; a pipe at its end
// (or failing) is taken out of `fds`, so poll skips it from now on. Gives how many were taken out.
int readReady(pollfd fds[2], Stream *const streams[2])
{
    char buffer[65536];
    int ended = 0;
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0)
            continue;
        const ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
        if (count > 0) {
            streams[i]->append(buffer, count);
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
            fds[i].fd = -1;
            ++ended;
        }
    }
    return ended;
}

// Both pipes to their end at once, so a child that fills one while the other is open never blocks.
// What goes beyond a stream's bound is read and dropped, so the child is never held up by it.
void drain(int outFd, int errFd, Stream &out, Stream &err)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    Stream *streams[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        open -= readReady(fds, streams);
    }
}

using Clock = std::chrono::steady_clock;

// How long a child gets between the polite request to stop and the kill.
constexpr auto stopGrace = std::chrono::seconds(1);

qint32 statusOf(int wait)
{
    if (WIFEXITED(wait))
        return WEXITSTATUS(wait);
    if (WIFSIGNALED(wait))
        return WTERMSIG(wait);
    return -1;
}

// Whether the child has ended, without reaping it: while it is unreaped its process group keeps
// its number, so a signal sent to the group cannot reach a stranger that took the number over.
bool hasEnded(pid_t pid)
{
    siginfo_t info{};
    while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
        if (errno != EINTR)
            return true; // nothing left to wait for
    }
    return info.si_pid == pid;
}

qint32 reap(pid_t pid)
{
    int wait = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(pid, &wait, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == pid ? statusOf(wait) : -1;
}

int millisecondsUntil(Clock::time_point moment)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - Clock::now()).count();
    return int(std::clamp<qint64>(left, 0, 60 * 60 * 1000));
}

// Reads both pipes like drain() while the child's process group runs within `limit`; past it the
// group is asked to stop, then killed, and reading ends once the child is gone and the pipes are
// at their end, or one grace after the kill (whatever still holds the pipes then has left the
// group and is not waited for). Gives the number of the last signal sent, or nothing when the
// child ended within the limit.
std::optional<int> drainWithin(pid_t pid, std::chrono::nanoseconds limit, int outFd, int errFd, Stream &out,
                               Stream &err)
{
    // A descriptor that becomes readable when the child ends lets one poll wait for both the
    // pipes and the end; where the system has none, the end is looked for every few milliseconds.
    // (Called directly: the C library's declaration of pidfd_open is unusable from C++.)
    Descriptor processFd(int(::syscall(SYS_pidfd_open, pid, 0)));
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {processFd.fd(), POLLIN, 0}};
    Stream *streams[2] = {&out, &err};
    int open = 2;
    bool ended = false;
    std::optional<int> signalSent;
    Clock::time_point next = Clock::now() + limit;
    while (true) {
        ended = ended || hasEnded(pid);
        if (open == 0 && ended)
            break;
        if (Clock::now() >= next) {
            if (!signalSent) {
                signalSent = SIGTERM;
            } else if (*signalSent == SIGTERM) {
                signalSent = SIGKILL;
            } else {
                break;
            }
            ::kill(-pid, *signalSent);
            next = Clock::now() + stopGrace;
            continue;
        }
        int timeout = millisecondsUntil(next);
        if (!ended && processFd.fd() < 0)
            timeout = std::min(timeout, 10);
        fds[2].fd = ended ? -1 : processFd.fd();
        if (::poll(fds, 3, timeout) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        open -= readReady(fds, streams);
    }
    return signalSent;
}

std::chrono::nanoseconds limitOf(double seconds)
{
    // Held within a year, so the conversion is always defined; a negative limit has passed at once.
    const double bounded = std::clamp(seconds, 0.0, 86400.0 * 365);
    return std::chrono::nanoseconds(qint64(bounded * 1e9));
}

} // namespace

CommandResult Shell::run(const QString &path, const QStringList &arguments, std::optional<double> timeoutSeconds)
{
    const bool limited = timeoutSeconds && !std::isnan(*timeoutSeconds) && !std::isinf(*timeoutSeconds);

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
    // A limited child leads a process group of its own, so stopping it stops what it started too.
    // Unlimited runs stay in the caller's group, as they always have.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (limited) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = 0;
    const int spawnError = ::posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
        return CommandResult{-1, qt_error_string(spawnError)};
    // Only the child may hold the write ends, or the pipes would never reach their end.
    outWrite.close();
    errWrite.close();

    Stream out;
    Stream err;
    std::optional<int> stoppedBy;
    if (limited)
        stoppedBy = drainWithin(pid, limitOf(*timeoutSeconds), outRead.fd(), errRead.fd(), out, err);
    else
        drain(outRead.fd(), errRead.fd(), out, err);
    outRead.close();
    errRead.close();
    qint32 status = reap(pid);

    QString text;
    text.reserve(out.room() + err.room() + 64);
    out.appendTo(text, u"Output");
    out = Stream();
    err.appendTo(text, u"Error output");
    err = Stream();
    if (stoppedBy) {
        // The run failed whatever the child's own status was: the caller waited its whole limit.
        status = *stoppedBy;
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
        text += QStringLiteral("Timed out after ") + Words::duration(*timeoutSeconds) + QStringLiteral(".");
    }
    return CommandResult{status, text, stoppedBy.has_value()};
}
