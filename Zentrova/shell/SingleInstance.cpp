#include "Zentrova/shell/SingleInstance.h"

#include "Zentrova/model/BundleInfo.h"
#include "Zentrova/shell/HandOverMessage.h"
#include "tasks/Files.h"
#include "text/Text.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>
#include <variant>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(instanceLog, "pellimore.instance", QtWarningMsg)

namespace {

constexpr std::chrono::milliseconds answerWait(10000); // the whole hand-over, from connecting to the answer
constexpr std::chrono::milliseconds lockWait = 3 * answerWait;
constexpr std::chrono::milliseconds acceptRetry(200);
// Connections taken at one wake: few enough that those just taken have their messages read before
// a flood of newer ones makes them the oldest.
constexpr int acceptBatch = 8;
constexpr qint64 readPiece = 64 * 1024;
constexpr char taken = 'k';

// Paths as a log line shows them: control characters as codes, so that a file name cannot forge
// or colour the lines around it.
QString shown(const QStringList &paths)
{
    QStringList visible;
    visible.reserve(paths.size());
    for (const QString &path : paths)
        visible.append(Text::visibleControls(path));
    return visible.join(u'|');
}

QString shown(const QString &path)
{
    return Text::visibleControls(path);
}

// Whether nobody but this user can put anything in `folder` or listen there: the user's own, mode
// 0700, and not a link to somewhere else.
bool isPrivateFolder(const QString &folder)
{
    struct stat info {};
    return QDir::isAbsolutePath(folder) && ::lstat(QFile::encodeName(folder).constData(), &info) == 0
        && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

std::optional<sockaddr_un> socketAddress(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || native.size() >= qsizetype(sizeof address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return address;
}

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}

// A blocking connect that gives up when `deadline` passes: on a local socket the send timeout
// bounds the wait for room in a listener's queue.
int connectBefore(int descriptor, const sockaddr_un &address, const QDeadlineTimer &deadline)
{
    for (;;) {
        const qint64 left = std::max<qint64>(deadline.remainingTime(), 1);
        const timeval timeout {time_t(left / 1000), suseconds_t(left % 1000 * 1000)};
        ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        if (::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return 0;
        const int error = errno;
        if (error != EINTR || deadline.hasExpired())
            return error;
    }
}

} // namespace

SingleInstance::SingleInstance(const QString &address, std::chrono::milliseconds finishWait, QObject *parent)
    : QObject(parent), m_address(address), m_finishWait(finishWait)
{
}

SingleInstance::~SingleInstance()
{
    // Connections go first, while what their handlers touch is still here.
    qDeleteAll(findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly));
    if (m_listener < 0)
        return;
    delete m_notifier;
    // Removed while still listening, and only when it is still this socket: a later launch
    // replaces a socket only once nobody listens there.
    const QByteArray native = QFile::encodeName(m_address);
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0 && info.st_dev == m_socketDevice && info.st_ino == m_socketInode)
        ::unlink(native.constData());
    ::close(m_listener);
}

QString SingleInstance::sessionAddress()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name = BundleInfo::bundleIdentifier() + u"-"_s + QString::number(::getuid());
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

SingleInstance::Role SingleInstance::start(const QStringList &paths)
{
    QStringList absolute;
    for (const QString &path : paths)
        absolute.append(QFileInfo(path).absoluteFilePath());

    // In a folder others can write to, another user could listen first and receive every later
    // launch's files, or put anything in the lock's way.
    if (!isPrivateFolder(QFileInfo(m_address).path())) {
        qCWarning(instanceLog).noquote() << "no private runtime folder (the user's own, mode 0700) for"
                                         << shown(m_address) << "- this launch runs on its own and takes no files from others";
        return Role::Serving;
    }
    if (!socketAddress(m_address)) {
        qCWarning(instanceLog).noquote() << "the socket's path is too long:" << shown(m_address)
                                         << "- this launch runs on its own and takes no files from others";
        return Role::Serving;
    }

    // Another launch between our failed connect and our listen would remove our socket; the lock
    // keeps the two apart. One held by a launch that hangs is given up on after a while.
    const QString lockPath = m_address + u".lock"_s;
    const std::variant<int, QString> lock = Files::openLockFile(lockPath);
    const int lockDescriptor = std::holds_alternative<int>(lock) ? std::get<int>(lock) : -1;
    const auto unlock = qScopeGuard([lockDescriptor] {
        if (lockDescriptor >= 0)
            ::close(lockDescriptor); // lets go of the lock
    });
    if (lockDescriptor < 0) {
        qCWarning(instanceLog).noquote() << "could not lock:" << shown(std::get<QString>(lock)) << "- going on without it";
    } else if (const int error = Files::lockBefore(lockDescriptor, LOCK_EX, QDeadlineTimer(lockWait)); error == EWOULDBLOCK) {
        qCWarning(instanceLog).noquote() << "another launch held" << shown(lockPath) << "for" << lockWait.count() / 1000
                                         << "s - going on without it";
    } else if (error != 0) {
        qCWarning(instanceLog).noquote() << "could not lock" << shown(lockPath) << ":" << qt_error_string(error)
                                         << "- going on without it";
    }

    if (const std::optional<Role> role = handOver(absolute))
        return *role;
    serve();
    return Role::Serving;
}

std::optional<SingleInstance::Role> SingleInstance::handOver(const QStringList &paths)
{
    const QDeadlineTimer deadline(answerWait);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return std::nullopt; // nor could this process serve: serve() says so
    if (const int error = connectBefore(descriptor, *socketAddress(m_address), deadline)) {
        ::close(descriptor);
        // Only these mean that nobody listens: a full queue (a busy application) is waited on
        // until the deadline, and then the socket stays.
        if (error == ENOENT || error == ECONNREFUSED)
            return std::nullopt;
        if (error == EAGAIN)
            qCWarning(instanceLog).noquote() << "the running application took no connection in"
                                             << answerWait.count() / 1000 << "s at" << shown(m_address);
        else
            qCWarning(instanceLog).noquote() << "cannot reach the running application at" << shown(m_address) << ":"
                                             << qt_error_string(error);
        return Role::Unanswered;
    }

    QLocalSocket socket;
    if (!socket.setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        qCWarning(instanceLog).noquote() << "cannot talk to the running application at" << shown(m_address);
        return Role::Unanswered;
    }
    const HandOverMessage::Encoded message = HandOverMessage::encode(paths);
    if (message.leftOut > 0)
        qCWarning(instanceLog).noquote() << message.leftOut << "of the files given are not handed over: a launch hands over"
                                         << HandOverMessage::maxPaths << "files and"
                                         << HandOverMessage::maxBytes / (1024 * 1024) << "MiB of paths at most";
    socket.write(message.bytes);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(remainingMs(deadline))) {
    }
    char answer = 0;
    if (socket.bytesToWrite() == 0 && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(remainingMs(deadline)))
        && socket.getChar(&answer) && answer == taken) {
        qCInfo(instanceLog).noquote() << "handed over to the running application:" << shown(paths);
        return Role::HandedOver;
    }
    qCWarning(instanceLog).noquote() << "the running application did not answer at" << shown(m_address);
    return Role::Unanswered;
}

void SingleInstance::serve()
{
    const std::optional<sockaddr_un> address = socketAddress(m_address);
    const QByteArray native = QFile::encodeName(m_address);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        qCWarning(instanceLog).noquote() << "cannot serve other launches:" << qt_error_string(errno);
        return;
    }
    // Nobody listens there: a socket left there is a crashed process's, anything else is in the way.
    if (const std::optional<QString> failure = Files::removeItem(m_address)) {
        ::close(descriptor);
        qCWarning(instanceLog).noquote() << "cannot serve other launches:" << shown(*failure);
        return;
    }
    // Until its mode is set the socket is open to all, but inside a folder only this user enters.
    struct stat info {};
    if (::bind(descriptor, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0
        || ::chmod(native.constData(), 0600) != 0 || ::listen(descriptor, SOMAXCONN) != 0
        || ::lstat(native.constData(), &info) != 0) {
        const int error = errno;
        ::close(descriptor);
        qCWarning(instanceLog).noquote() << "cannot serve other launches at" << shown(m_address) << ":" << qt_error_string(error);
        return;
    }
    m_listener = descriptor;
    m_socketDevice = info.st_dev;
    m_socketInode = info.st_ino;
    // Qt's QLocalServer stops serving for good, and removes its socket, on the first accept that
    // fails (for want of descriptors, say); this listener waits and tries again.
    m_notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptPending);
    qCInfo(instanceLog).noquote() << "serving other launches at" << shown(m_address);
}

void SingleInstance::acceptPending()
{
    // Launches hand over one at a time (the lock sees to it), so a few open connections are
    // plenty; more would only use up the descriptors the application needs for its own work.
    for (int taken = 0; taken < acceptBatch;) {
        const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0) {
            m_acceptFailing = false;
            ++taken;
            if (m_open.size() >= maxOpenConnections)
                drop(m_open.constFirst(), "to make room for a newer one");
            adopt(descriptor);
            continue;
        }
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return;
        // No descriptor or memory left (EMFILE, ENFILE, ENOBUFS): the oldest unfinished
        // connection makes room, else the new one waits in the queue until there is some.
        if (!std::exchange(m_acceptFailing, true))
            qCWarning(instanceLog).noquote() << "cannot take another launch's connection now:" << qt_error_string(error)
                                             << "- trying again";
        if (!m_open.isEmpty()) {
            drop(m_open.constFirst(), "to make room for a newer one");
            continue;
        }
        m_notifier->setEnabled(false);
        QTimer::singleShot(acceptRetry, m_notifier, [notifier = m_notifier] { notifier->setEnabled(true); });
        return;
    }
}

void SingleInstance::adopt(int descriptor)
{
    using State = HandOverMessage::Reader::State;
    auto *connection = new QLocalSocket(this);
    // Never more than a piece waits in memory: each is read into the message at once.
    connection->setReadBufferSize(readPiece);
    if (!connection->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete connection;
        return;
    }
    m_open.append(connection);
    auto reader = std::make_shared<HandOverMessage::Reader>();
    auto *limit = new QTimer(connection);
    limit->setSingleShot(true);

    const auto take = [this, connection, reader, limit] {
        while (reader->state() == State::Reading && connection->bytesAvailable() > 0)
            reader->feed(connection->read(std::min<qint64>(reader->wanted(), connection->bytesAvailable())));
        switch (reader->state()) {
        case State::Reading:
            return;
        case State::Broken:
            drop(connection, "its message breaks the form");
            return;
        case State::Complete: {
            m_open.removeOne(connection);
            limit->stop();
            connection->putChar(taken);
            connection->disconnectFromServer();
            const QStringList paths = reader->paths();
            qCInfo(instanceLog).noquote() << "another launch asked, with files:" << shown(paths);
            emit activated(paths);
            return;
        }
        }
    };
    connect(connection, &QLocalSocket::readyRead, connection, take);
    connect(connection, &QLocalSocket::disconnected, this, [this, connection] {
        m_open.removeOne(connection);
        connection->deleteLater();
    });
    connect(limit, &QTimer::timeout, connection, [this, connection, reader] {
        // Bytes that came while the application was busy still count: they are read first.
        connection->waitForReadyRead(0);
        if (reader->state() == HandOverMessage::Reader::State::Reading)
            drop(connection, "it did not finish its message in time");
    });
    limit->start(m_finishWait);
}

void SingleInstance::drop(QLocalSocket *connection, const char *why)
{
    m_open.removeOne(connection);
    qCDebug(instanceLog) << "closed a connection:" << why;
    connection->abort();
    connection->deleteLater();
}
