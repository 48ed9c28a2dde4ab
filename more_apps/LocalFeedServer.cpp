/*
 * Serves one HTTPS request per connection from a test's handler. Each accepted connection gets its
 * own encrypted socket, whose incoming bytes are gathered until the blank line that ends the
 * request head. The head is then parsed, recorded and given to the handler, and the reply's pace
 * decides how the answer is written and whether the connection closes. Everything runs on the
 * event loop, so a test must keep it spinning while it waits.
 */
#include "LocalFeedServer.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

static QByteArray readFixture(const QString &name)
{
    // A fixture that cannot be opened gives empty bytes, so the failure shows up later as a
    // missing certificate or key.
    QFile file(QStringLiteral(TESTDATA "/tls/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

LocalFeedServer::LocalFeedServer(Handler handler) : m_handler(std::move(handler)) {}

LocalFeedServer::~LocalFeedServer()
{
    close();
}

bool LocalFeedServer::start()
{
    // Port 0 lets the system pick a free port; url() reads it back, so call start() first.
    return listen(QHostAddress::LocalHost, 0);
}

QUrl LocalFeedServer::url(const QString &path, const QString &host) const
{
    return QUrl(u"https://"_s + host + u':' + QString::number(serverPort()) + path);
}

QList<QSslCertificate> LocalFeedServer::authority()
{
    return QSslCertificate::fromData(readFixture(u"ca.pem"_s));
}

void LocalFeedServer::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // Certificate and key must be in place before startServerEncryption() below begins the
    // handshake.
    socket->setLocalCertificate(QSslCertificate(readFixture(u"server.pem"_s)));
    socket->setPrivateKey(QSslKey(readFixture(u"server.key"_s), QSsl::Rsa));
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);

    // Shared by the successive readyRead calls, as a head may arrive in several pieces.
    auto head = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, this, [this, socket, head] {
        if (head->endsWith("\r\n\r\n"))
            return; // one request per connection; anything after it is ignored
        head->append(socket->readAll());
        const qsizetype end = head->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Cutting off whatever follows the blank line makes the endsWith test above recognise the
        // request as taken.
        head->truncate(end + 4);

        Request request;
        const QList<QByteArray> lines = head->left(end).split('\n');
        // "GET /feed.json HTTP/1.1" gives method "GET" and path "/feed.json"; value() yields empty
        // bytes for a missing part.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Recorded before the handler runs, so silent requests are listed too.
        m_requests.append(request);
        const Reply reply = m_handler(request);

        if (reply.pace == Reply::Pace::Silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\nConnection: close\r\n";
        for (const auto &[name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        if (reply.sendLength)
            out += "Content-Length: " + QByteArray::number(reply.announcedLength.value_or(reply.body.size())) + "\r\n";
        out += "\r\n";

        switch (reply.pace) {
        case Reply::Pace::Silent:
            break;
        case Reply::Pace::AtOnce:
            socket->write(out + reply.body);
            m_bodyBytesSent += reply.body.size();
            // Closes only after the queued bytes have been written.
            socket->disconnectFromHost();
            break;
        case Reply::Pace::Trickle: {
            socket->write(out);
            // The timer belongs to the socket, so a client that hangs up ends the trickle.
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent, body = reply.body] {
                // A three-byte body is written on ticks one to three; the fourth tick closes.
                if (*sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid((*sent)++, 1));
                ++m_bodyBytesSent;
            });
            timer->start(50);
            break;
        }
        case Reply::Pace::Endless: {
            socket->write(out);
            const auto more = [this, socket] {
                // Keep a little queued so that the client, not this server, sets the pace.
                while (socket->encryptedBytesToWrite() + socket->bytesToWrite() < 64 * 1024) {
                    socket->write(QByteArray(16 * 1024, ' '));
                    m_bodyBytesSent += 16 * 1024;
                }
            };
            connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
            // The first fill has to be made by hand: later ones follow from bytes leaving the
            // socket.
            more();
            break;
        }
        }
    });
    socket->startServerEncryption();
}
