// The instance lock over each kind of item that can stand at its path, and between two processes.
#include "tasks/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

// A child process that tries to take the same lock on `path` and keeps what it got until released,
// so that the lock is seen from another process, as the system sees it.
class OtherProcess {
public:
    explicit OtherProcess(const QString &path)
    {
        const QByteArray native = QFile::encodeName(path);
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only calls that are safe in the child of a process with threads.
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(native.constData(), O_RDWR | O_CREAT, 0600);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char held = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
            (void)!::write(ready[1], &held, 1);
            char byte = 0;
            (void)!::read(release[0], &byte, 1); // returns when the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char held = '0';
        m_held = m_pid > 0 && ::read(ready[0], &held, 1) == 1 && held == '1';
        ::close(ready[0]);
    }
    ~OtherProcess() { end(); }

    pid_t pid() const { return m_pid; }
    bool held() const { return m_held; }

    // Lets the child end and waits for it.
    void end()
    {
        if (m_release < 0)
            return;
        ::close(m_release);
        m_release = -1;
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_held = false;
};

} // namespace

// Only a regular file is locked: a link is not followed (what it names stays as it was, and a
// dangling one creates nothing), a pipe is not waited on, and anything but a file is replaced.
TEST(InstanceLock, onlyARegularFileAtThePathIsLocked)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString target = root.filePath(u"someone else's"_qs);
    const auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    };
    struct Case {
        const char *name;
        std::function<bool(const QString &path)> make;
        QByteArray inside; // what the locked file holds: a file made by the lock is empty
    };
    const Case cases[] = {
        {"nothing", [](const QString &) { return true; }, ""},
        {"a file", [](const QString &path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write("kept") == 4;
         },
         "kept"},
        // Anything else is replaced by a new file: the link, never what it points to.
        {"a link to a file", [&target](const QString &path) { return QFile::link(target, path); }, ""},
        {"a dangling link", [&root](const QString &path) { return QFile::link(root.filePath(u"nowhere"_qs), path); }, ""},
        {"a pipe", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }, ""},
        {"a folder", [](const QString &path) { return QDir().mkpath(path + u"/inside"_qs); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile other(target);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
            other.write("someone else's");
        }
        const QString path = root.filePath(QString::fromUtf8(c.name) + u".lock"_qs);
        ASSERT_TRUE(c.make(path));
        {
            const InstanceLock lock(path);
            EXPECT_EQ(lock.state(), InstanceLock::State::Held);
            EXPECT_EQ(lock.error(), QString());
            EXPECT_EQ(lock.holder(), std::nullopt);
            const OtherProcess other(path);
            EXPECT_FALSE(other.held()) << "another process is kept out";
        }
        EXPECT_EQ(contents(target), "someone else's");
        EXPECT_FALSE(QFileInfo::exists(root.filePath(u"nowhere"_qs)));
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        EXPECT_EQ(contents(path), c.inside) << "never written";
        if (c.inside.isEmpty()) {
            EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther
                                                       | QFile::WriteOther), 0) << "made private to the user";
        }
    }
}

// A lock held by another process is refused, naming that process; once it has ended, or while
// this process holds the lock, it is had by one process only.
TEST(InstanceLock, aLockHeldByAnotherProcessNamesIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath(u"agent.lock"_qs);
    {
        OtherProcess other(path);
        ASSERT_TRUE(other.held());
        const InstanceLock refused(path);
        EXPECT_EQ(refused.state(), InstanceLock::State::HeldElsewhere);
        EXPECT_EQ(refused.holder(), qint64(other.pid()));
        EXPECT_EQ(refused.error(), QString());
        other.end();
        const InstanceLock had(path);
        EXPECT_EQ(had.state(), InstanceLock::State::Held);
        EXPECT_EQ(had.holder(), std::nullopt);
    }
    // The lock ended with the object that held it.
    const OtherProcess after(path);
    EXPECT_TRUE(after.held());
}
