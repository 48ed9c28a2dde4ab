#include "Zentrova/shell/SingleInstance.h"

#include "Zentrova/model/BundleInfo.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <unistd.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(instanceLog, "pellimore.instance", QtWarningMsg)

namespace {

constexpr int connectWait = 1000;  // ms; a live server accepts at once
constexpr int answerWait = 10000;  // ms; the running application answers from its event loop
constexpr char taken = 'k';

QByteArray message(const QStringList &paths)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << paths;
    return bytes;
}

} // namespace

SingleInstance::SingleInstance(const QString &address, QObject *parent)
    : QObject(parent), m_address(address)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::sessionAddress()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(BundleInfo::bundleIdentifier() + u"-"_s + QString::number(::getuid()));
}

SingleInstance::Role SingleInstance::start(const QStringList &paths)
{
    QStringList absolute;
    for (const QString &path : paths)
        absolute.append(QFileInfo(path).absoluteFilePath());

    // Another launch between our failed connect and our listen would remove our socket; the lock
    // keeps the two apart. A lock left by a crashed process is stale and taken over; one held by
    // a launch that hangs is given up on after a while.
    QLockFile lock(m_address + u".lock"_s);
    if (!lock.tryLock(3 * answerWait))
        qCWarning(instanceLog) << "could not lock" << lock.fileName() << "- going on without it";

    Role role = Role::Serving;
    if (handOver(absolute, role))
        return role;
    serve();
    return Role::Serving;
}

bool SingleInstance::handOver(const QStringList &paths, Role &role)
{
    QLocalSocket socket;
    socket.connectToServer(m_address);
    if (!socket.waitForConnected(connectWait))
        return false;
    socket.write(message(paths));
    char answer = 0;
    if (socket.waitForBytesWritten(answerWait) && socket.waitForReadyRead(answerWait) && socket.getChar(&answer)
        && answer == taken) {
        qCInfo(instanceLog).noquote() << "handed over to the running application:" << paths.join(u'|');
        role = Role::HandedOver;
    } else {
        qCWarning(instanceLog) << "the running application did not answer at" << m_address;
        role = Role::Unanswered;
    }
    return true;
}

void SingleInstance::serve()
{
    // Nothing answered: a socket file still there is a crashed process's.
    QLocalServer::removeServer(m_address);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_address)) {
        qCWarning(instanceLog) << "cannot serve other launches at" << m_address << ":" << m_server->errorString();
        return;
    }
    qCInfo(instanceLog).noquote() << "serving other launches at" << m_address;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                QDataStream in(socket);
                in.setVersion(QDataStream::Qt_6_4);
                in.startTransaction();
                QStringList paths;
                in >> paths;
                if (!in.commitTransaction())
                    return;  // the rest of the message is still on its way
                socket->putChar(taken);
                socket->flush();
                socket->disconnectFromServer();
                qCInfo(instanceLog).noquote() << "another launch asked, with files:" << paths.join(u'|');
                emit activated(paths);
            });
        }
    });
}
