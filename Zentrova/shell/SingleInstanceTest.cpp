#include "Zentrova/shell/SingleInstance.h"

#include "Eventually.h"
#include "Zentrova/shell/HandOverMessage.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <list>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The program in a session of its own: a temporary home and runtime folder, offscreen, telling
// on standard error what it serves and receives.
struct InstanceSession : testing::Test {
    QTemporaryDir home;
    QTemporaryDir runtime;
    std::list<QProcess> processes;
    QProcessEnvironment session;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(runtime.isValid());
        session = QProcessEnvironment::systemEnvironment();
        session.insert(u"HOME"_s, home.path());
        session.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        for (const QString &name : {u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_STATE_HOME"_s, u"XDG_CACHE_HOME"_s})
            session.remove(name);
        session.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        session.insert(u"QT_LOGGING_RULES"_s, u"pellimore.instance.info=true"_s);
    }

    void TearDown() override
    {
        for (QProcess &process : processes) {
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(30000);
            }
        }
    }

    QString address() const
    {
        return runtime.filePath(u"com.orbex42.Zentrova-"_s + QString::number(::getuid()));
    }

    // `inChild` runs in the new process before the program starts.
    QProcess &launch(const QStringList &arguments, const QString &workingFolder = {},
                     const std::function<void()> &inChild = {}, const QString &program = QStringLiteral(ZENTROVA_PROGRAM))
    {
        QProcess &process = processes.emplace_back();
        process.setProcessEnvironment(session);
        if (inChild)
            process.setChildProcessModifier(inChild);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(workingFolder.isEmpty() ? home.path() : workingFolder);
        process.start(program, arguments);
        return process;
    }

    // Waits for `line` in what the process has written so far and still writes; all of it is
    // kept in `output`.
    static bool waitForLine(QProcess &process, QByteArray &output, const QString &line)
    {
        const QByteArray wanted = line.toUtf8() + '\n';
        QDeadlineTimer deadline(30000);
        while (!output.contains(wanted)) {
            if (!process.waitForReadyRead(int(deadline.remainingTime())) && process.bytesAvailable() == 0)
                return false;
            output += process.readAll();
        }
        return true;
    }
};

const QString serving = u"pellimore.instance: serving other launches at "_s;
const QString asked = u"pellimore.instance: another launch asked, with files: "_s;

sockaddr_un socketAddress(const QString &path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    return address;
}

// A connection to `address`, queued for the listener to take, or -1 when nothing listens. Made at
// once or not at all, or, given a `wait`, waiting at most that long for room in a full queue.
int connectTo(const QString &address, std::chrono::seconds wait = {})
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (wait.count() ? 0 : SOCK_NONBLOCK), 0);
    const timeval timeout {time_t(wait.count()), 0};
    const sockaddr_un to = socketAddress(address);
    if (fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) == 0
        && ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// The identity of what is at `path`, links not followed; {0, 0} for nothing.
std::pair<dev_t, ino_t> identity(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {0, 0};
    return {info.st_dev, info.st_ino};
}

bool isRegularFile(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether some process holds the lock on the file at `path`.
bool lockIsHeld(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// Waits at most 30 s for `fd` to have something to read (bytes, or the other end closing).
bool readable(int fd)
{
    pollfd wanted {fd, POLLIN, 0};
    return ::poll(&wanted, 1, 30000) == 1;
}

// Reads one whole hand-over message from the connected `fd`.
HandOverMessage::Reader readMessage(int fd)
{
    HandOverMessage::Reader reader;
    while (reader.state() == HandOverMessage::Reader::State::Reading && readable(fd)) {
        QByteArray bytes(reader.wanted(), Qt::Uninitialized);
        const ssize_t count = ::recv(fd, bytes.data(), size_t(bytes.size()), MSG_DONTWAIT);
        if (count <= 0)
            break;
        reader.feed(QByteArrayView(bytes).first(count));
    }
    return reader;
}

} // namespace

// A second launch with files hands them, made absolute where it was started, to the running
// application and ends at once; a launch without files only asks the running one to show itself.
TEST_F(InstanceSession, aSecondLaunchHandsItsFilesToTheFirstAndEnds)
{
    QProcess &first = launch({});
    QByteArray firstOutput;
    ASSERT_TRUE(waitForLine(first, firstOutput, serving + address())) << firstOutput.toStdString();

    const QString downloads = home.filePath(u"Downloads"_s);
    ASSERT_TRUE(QDir().mkpath(downloads));
    QProcess &second = launch({u"B.pellimore"_s, u"/elsewhere/A.pellimore"_s}, downloads);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(waitForLine(first, firstOutput, asked + downloads + u"/B.pellimore|/elsewhere/A.pellimore"_s))
        << firstOutput.toStdString();

    QProcess &third = launch({});
    ASSERT_TRUE(third.waitForFinished(30000));
    EXPECT_EQ(third.exitCode(), 0) << third.readAll().toStdString();
    EXPECT_TRUE(waitForLine(first, firstOutput, asked)) << firstOutput.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

// The socket of an application that crashed is still there but answers no one: the next launch
// serves in its place, and later launches reach that one.
TEST_F(InstanceSession, aCrashedApplicationsSocketIsServedAfresh)
{
    QProcess &crashed = launch({});
    QByteArray crashedOutput;
    ASSERT_TRUE(waitForLine(crashed, crashedOutput, serving + address())) << crashedOutput.toStdString();
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(address()));

    QProcess &first = launch({});
    QByteArray firstOutput;
    ASSERT_TRUE(waitForLine(first, firstOutput, serving + address())) << firstOutput.toStdString();
    QProcess &second = launch({home.filePath(u"C.pellimore"_s)});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(waitForLine(first, firstOutput, asked + home.filePath(u"C.pellimore"_s))) << firstOutput.toStdString();
}

// Without a runtime folder of the user's own, the socket would go where others can listen first
// and receive every later launch's files. Each launch then runs on its own, says so once, and
// connects nowhere; nothing is left in its working folder.
TEST_F(InstanceSession, withoutAPrivateRuntimeFolderEachLaunchRunsOnItsOwn)
{
    const passwd *user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const QString name = u"com.orbex42.Zentrova-"_s + QString::number(::getuid());
    const QString alone = u"pellimore.instance: no private runtime folder (the user's own, mode 0700) for "_s + name
        + u" - this launch runs on its own and takes no files from others"_s;
    const struct {
        const char *name;
        bool needsRoot; // to give a folder away
        std::function<bool(const QString &)> takeFallback; // what stands at Qt's fallback folder
    } cases[] = {
        {"another user's folder", true,
         [](const QString &path) {
             return QDir().mkdir(path) && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
         }},
        {"a file", false, [](const QString &path) { return QFile(path).open(QIODevice::WriteOnly); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            std::printf("not run without root: %s\n", c.name);
            continue;
        }
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        ASSERT_TRUE(c.takeFallback(temporary.filePath(u"runtime-"_s + QString::fromLocal8Bit(user->pw_name))));
        // Where the socket would go with no folder of its own: the temporary folder.
        QLocalServer listener;
        ASSERT_TRUE(listener.listen(temporary.filePath(name)));
        session.remove(u"XDG_RUNTIME_DIR"_s);
        session.insert(u"TMPDIR"_s, temporary.path());

        QProcess &first = launch({});
        QByteArray firstOutput;
        ASSERT_TRUE(waitForLine(first, firstOutput, alone)) << firstOutput.toStdString();
        QProcess &second = launch({u"A.pellimore"_s});
        QByteArray secondOutput;
        ASSERT_TRUE(waitForLine(second, secondOutput, alone)) << secondOutput.toStdString();

        EXPECT_FALSE(listener.waitForNewConnection(0));
        EXPECT_EQ(firstOutput.count(alone.toUtf8()), 1);
        EXPECT_FALSE(first.waitForFinished(0));
        EXPECT_FALSE(second.waitForFinished(0));
        EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
        TearDown();
        processes.clear();
    }
}

// Nothing at the lock's path holds a launch up: a pipe is not waited on, a link not followed,
// and whatever is not a regular file is replaced by one.
TEST_F(InstanceSession, aLockThatIsNotARegularFileIsReplaced)
{
    const QString lock = address() + u".lock"_s;
    const QString elsewhere = home.filePath(u"elsewhere"_s);
    const struct {
        const char *name;
        std::function<bool()> make;
    } cases[] = {
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0; }},
        {"a link", [&] {
             QFile target(elsewhere);
             return target.open(QIODevice::WriteOnly) && target.write("kept") == 4 && QFile::link(elsewhere, lock);
         }},
        {"a folder", [&] { return QDir().mkpath(lock + u"/inside"_s); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());

        QProcess &first = launch({});
        QByteArray output;
        ASSERT_TRUE(waitForLine(first, output, serving + address())) << output.toStdString();
        EXPECT_TRUE(isRegularFile(lock));
        TearDown();
        processes.clear();
        ASSERT_TRUE(QFile::remove(lock));
    }
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("kept"));
}

// A running application whose queue of connections is full is busy, not gone: a later launch
// waits for room rather than remove its socket and open a second application.
TEST_F(InstanceSession, aBusyApplicationsSocketIsNeverRemoved)
{
    const int busy = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un at = socketAddress(address());
    ASSERT_EQ(::bind(busy, reinterpret_cast<const sockaddr *>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(busy, 0), 0);
    const int waiting = connectTo(address()); // with a queue of 0, one waiting connection fills it
    const auto closeAll = qScopeGuard([&] {
        ::close(waiting);
        ::close(busy);
    });
    ASSERT_GE(waiting, 0);
    ASSERT_EQ(connectTo(address()), -1);
    const auto socketFile = identity(address());

    QProcess &later = launch({home.filePath(u"A.pellimore"_s)});
    ASSERT_EVENTUALLY_WITHIN(lockIsHeld(address() + u".lock"_s), 30000);
    // A launch that took a full queue for nobody listening would have replaced the socket within
    // its first second; this one waits on.
    QTest::qWait(1500);
    EXPECT_FALSE(later.waitForFinished(0));
    EXPECT_EQ(identity(address()), socketFile);

    // The application catches up: it takes the waiting connection, then the launch's.
    ASSERT_TRUE(readable(busy));
    ::close(::accept4(busy, nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_TRUE(readable(busy));
    const int connection = ::accept4(busy, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(connection, 0);
    const HandOverMessage::Reader message = readMessage(connection);
    EXPECT_EQ(message.paths(), QStringList{home.filePath(u"A.pellimore"_s)});
    EXPECT_EQ(::send(connection, "k", 1, MSG_NOSIGNAL), 1);
    ::close(connection);

    ASSERT_TRUE(later.waitForFinished(30000));
    EXPECT_EQ(later.exitCode(), 0) << later.readAll().toStdString();
    EXPECT_EQ(identity(address()), socketFile);
}

// 1,100 connections that never send anything, more than the application has descriptors for
// (the common limit, 1,024): it keeps only the newest few open, so it still has descriptors for
// its own work and a later launch reaches it at once.
TEST_F(InstanceSession, aFloodOfIdleConnectionsNeitherStarvesNorBlocksTheApplication)
{
    constexpr rlim_t applicationLimit = 1024;
    constexpr int idle = 1100;
    rlimit own {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    const rlimit before = own;
    const auto restore = qScopeGuard([before] { ::setrlimit(RLIMIT_NOFILE, &before); });
    if (own.rlim_cur < idle + 200) {
        if (own.rlim_max < idle + 200)
            GTEST_SKIP() << "this test needs " << idle + 200 << " descriptors";
        own.rlim_cur = idle + 200;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
    }

    QProcess &first = launch({}, {}, [] {
        const rlimit limit {applicationLimit, applicationLimit};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    QByteArray firstOutput;
    ASSERT_TRUE(waitForLine(first, firstOutput, serving + address())) << firstOutput.toStdString();

    std::vector<pollfd> connections;
    const auto closeAll = qScopeGuard([&connections] {
        for (const pollfd &connection : connections)
            ::close(connection.fd);
    });
    for (int i = 0; i < idle; ++i) {
        if (const int fd = connectTo(address(), std::chrono::seconds(30)); fd >= 0)
            connections.push_back({fd, POLLIN, 0});
    }
    ASSERT_EQ(connections.size(), size_t(idle));

    QProcess &later = launch({home.filePath(u"B.pellimore"_s)});
    ASSERT_TRUE(later.waitForFinished(30000));
    EXPECT_EQ(later.exitCode(), 0) << later.readAll().toStdString();
    EXPECT_TRUE(waitForLine(first, firstOutput, asked + home.filePath(u"B.pellimore"_s))) << firstOutput.toStdString();
    EXPECT_FALSE(first.waitForFinished(0)) << firstOutput.toStdString() << first.readAll().toStdString();
    // The later launch came after all of them: each taken beyond the few kept closed an older one.
    ASSERT_GE(::poll(connections.data(), connections.size(), 0), 0);
    const auto open = std::count_if(connections.begin(), connections.end(), [](const pollfd &c) { return c.revents == 0; });
    EXPECT_LE(open, SingleInstance::maxOpenConnections);
}

// Out of descriptors, the application cannot take a new connection: it closes its oldest
// unfinished one to make room and goes on serving. The probe serves as the application does,
// with nothing else in it that a lack of descriptors could break.
TEST_F(InstanceSession, anApplicationOutOfDescriptorsGoesOnServing)
{
#if defined(__SANITIZE_ADDRESS__)
    // The undefined-behaviour checker tells a bad pointer through a pipe it makes, which a process
    // out of descriptors cannot: it reports every pointer it has not checked before as bad.
    GTEST_SKIP() << "the sanitizers' own checks need the descriptors this test takes away";
#endif
    QProcess &probe = launch({}, {}, {}, QStringLiteral(INSTANCE_PROBE));
    QByteArray probeOutput;
    ASSERT_TRUE(waitForLine(probe, probeOutput, serving + address())) << probeOutput.toStdString();
    const qsizetype inUse
        = QDir(u"/proc/"_s + QString::number(probe.processId()) + u"/fd"_s).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    ASSERT_GT(inUse, 0);
    rlimit limit {};
    ASSERT_EQ(::prlimit(pid_t(probe.processId()), RLIMIT_NOFILE, nullptr, &limit), 0);
    limit.rlim_cur = rlim_t(inUse + 2);
    ASSERT_EQ(::prlimit(pid_t(probe.processId()), RLIMIT_NOFILE, &limit, nullptr), 0);

    std::vector<int> connections;
    const auto closeAll = qScopeGuard([&connections] {
        for (const int fd : connections)
            ::close(fd);
    });
    for (int i = 0; i < 10; ++i)
        connections.push_back(connectTo(address()));
    ASSERT_THAT(connections, testing::Each(testing::Ge(0)));
    ASSERT_TRUE(waitForLine(probe, probeOutput,
                            u"pellimore.instance: cannot take another launch's connection now: Too many open files - trying again"_s))
        << probeOutput.toStdString();

    QProcess &later = launch({home.filePath(u"B.pellimore"_s)});
    ASSERT_TRUE(later.waitForFinished(30000)) << later.readAll().toStdString() << "\n-- probe:\n"
                                              << (probeOutput + probe.readAll()).toStdString();
    EXPECT_EQ(later.exitCode(), 0) << later.readAll().toStdString();
    EXPECT_TRUE(waitForLine(probe, probeOutput, asked + home.filePath(u"B.pellimore"_s))) << probeOutput.toStdString();
}

// A file name with an escape sequence or a line feed cannot colour or forge the log's lines: both
// ends show control characters as codes.
TEST_F(InstanceSession, handedOverPathsAreLoggedWithControlsAsCodes)
{
    QProcess &first = launch({});
    QByteArray firstOutput;
    ASSERT_TRUE(waitForLine(first, firstOutput, serving + address())) << firstOutput.toStdString();

    QProcess &second = launch({u"/a/\x1b[31mred.pellimore"_s, u"/b\npellimore.instance: forged"_s});
    ASSERT_TRUE(second.waitForFinished(30000));
    const QByteArray secondOutput = second.readAll();
    EXPECT_EQ(second.exitCode(), 0) << secondOutput.toStdString();
    const QString shown = u"/a/U+001B[31mred.pellimore|/bU+000Apellimore.instance: forged"_s;
    EXPECT_TRUE(waitForLine(first, firstOutput, asked + shown)) << firstOutput.toStdString();
    EXPECT_THAT(secondOutput.toStdString(), testing::HasSubstr("handed over to the running application: " + shown.toStdString()));
    for (const QByteArray &output : {firstOutput, secondOutput}) {
        EXPECT_FALSE(output.contains('\x1b'));
        EXPECT_FALSE(output.contains("\npellimore.instance: forged"));
    }
}

namespace {

// The running application in this process, serving in a temporary runtime folder; `finishWait`
// is as long as a test needs it to be.
struct InstanceServer : testing::Test {
    QTemporaryDir runtime;
    std::unique_ptr<SingleInstance> instance;

    void serve(std::chrono::milliseconds finishWait)
    {
        ASSERT_TRUE(runtime.isValid());
        instance = std::make_unique<SingleInstance>(runtime.filePath(u"instance"_s), finishWait);
        ASSERT_EQ(instance->start({}), SingleInstance::Role::Serving);
        ASSERT_TRUE(instance->isServing());
    }

    // Sends `bytes` and waits for the answer or the end of the connection: the answer, or empty.
    QByteArray send(const QByteArray &bytes)
    {
        QLocalSocket client;
        client.connectToServer(runtime.filePath(u"instance"_s));
        if (!client.waitForConnected(0))
            return "(not connected)";
        QSignalSpy ended(&client, &QLocalSocket::disconnected);
        client.write(bytes);
        if (!ended.wait(20000))
            return "(still open)";
        return client.readAll();
    }
};

} // namespace

// A message at both bounds, 4096 paths of exactly 4 MiB, is taken; one path or one byte more,
// or a count that does not match its paths, ends the connection at once and opens nothing.
TEST_F(InstanceServer, aMessageIsTakenUpToItsBoundsAndABrokenOneIsClosed)
{
    serve(std::chrono::minutes(1)); // far longer than the test waits: no connection ends by its limit
    QSignalSpy activated(instance.get(), &SingleInstance::activated);
    const QByteArray longPath = QByteArray("/") + QByteArray(1022, 'y') + '\0';
    const quint32 maxPaths = HandOverMessage::maxPaths;
    const quint32 maxBytes = HandOverMessage::maxBytes;
    const struct {
        const char *name;
        QByteArray message;
        QByteArray answer;
        qsizetype opened;
    } cases[] = {
        {"at both bounds", HandOverMessage::header(maxPaths, maxBytes) + longPath.repeated(maxPaths), "k", maxPaths},
        {"one path past", HandOverMessage::header(maxPaths + 1, maxPaths + 1) + QByteArray(maxPaths + 1, '\0'), "", 0},
        {"one byte past", HandOverMessage::header(1, maxBytes + 1) + QByteArray(maxBytes, 'y') + '\0', "", 0},
        {"a count without its paths", HandOverMessage::header(2, 3) + QByteArray("/a\0", 3), "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        activated.clear();
        EXPECT_EQ(send(c.message), c.answer);
        ASSERT_EQ(activated.size(), c.opened ? 1 : 0);
        if (c.opened) {
            EXPECT_EQ(activated.front().front().toStringList().size(), c.opened);
        }
    }
}

// Connections that send nothing, or stop halfway, are closed once their time is up, and the
// application goes on taking messages.
TEST_F(InstanceServer, connectionsThatDoNotFinishTheirMessageAreClosed)
{
    serve(std::chrono::milliseconds(300));
    QSignalSpy activated(instance.get(), &SingleInstance::activated);
    const QByteArray starts[] = {"", HandOverMessage::header(1, 3).left(5), HandOverMessage::header(1, 3) + "/a"};
    std::list<QLocalSocket> clients;
    for (int i = 0; i < 10; ++i) { // fewer than the connections kept open, so that none makes room
        for (const QByteArray &start : starts) {
            QLocalSocket &client = clients.emplace_back();
            client.connectToServer(runtime.filePath(u"instance"_s));
            ASSERT_TRUE(client.waitForConnected(0));
            client.write(start);
        }
    }
    for (QLocalSocket &client : clients)
        ASSERT_EVENTUALLY_EQ_WITHIN(client.state(), QLocalSocket::UnconnectedState, 20000);
    EXPECT_EQ(activated.size(), 0);

    EXPECT_EQ(send(HandOverMessage::encode({u"/c"_s}).bytes), "k");
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.front().front().toStringList(), QStringList{u"/c"_s});
}
