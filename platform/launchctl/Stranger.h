#pragma once
/// For tests: a process that is none of the stand-in's, started by the test itself: `sleep`, or
/// /bin/sh running a script, by default in a session of its own, so that it leads its own process
/// group as a job would. Killed (with its group, when it leads one) and reaped when the object goes.
///
/// Example:
///     Stranger stranger(Stranger::Group::OwnSession, "trap '' TERM; exec sleep 600");
///     ASSERT_GT(stranger.pid, 0);

#include <QByteArray>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

class Stranger {
public:
    enum class Group { OwnSession, Inherited };

    explicit Stranger(Group group = Group::OwnSession, const QByteArray &script = {})
        : m_ownGroup(group == Group::OwnSession)
    {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (m_ownGroup)
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        QByteArray words[] = {"sleep", "600"};
        if (!script.isEmpty()) {
            words[0] = "/bin/sh";
            words[1] = "-c";
        }
        QByteArray program = words[0];
        QByteArray text = script;
        char *argv[] = {words[0].data(), words[1].data(), script.isEmpty() ? nullptr : text.data(), nullptr};
        if (::posix_spawnp(&pid, program.constData(), nullptr, &attributes, argv, environ) != 0)
            pid = 0;
        posix_spawnattr_destroy(&attributes);
    }
    ~Stranger()
    {
        if (pid > 0 && !ended) {
            ::kill(m_ownGroup ? -pid : pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    Stranger(const Stranger &) = delete;
    Stranger &operator=(const Stranger &) = delete;

    bool stillRunning() const { return ::waitpid(pid, nullptr, WNOHANG) == 0; }
    // Reaps it; the signal that ended it.
    int endingSignal()
    {
        int status = 0;
        ended = ::waitpid(pid, &status, 0) == pid;
        return ended && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    pid_t pid = 0;
    bool ended = false;

private:
    bool m_ownGroup;
};
