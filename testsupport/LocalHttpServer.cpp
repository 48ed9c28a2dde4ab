/*
 * Serves HTTP or HTTPS on the loopback address, with replies chosen by a handler. An accepted
 * connection gathers one request head, records the parsed request, calls the handler and writes
 * the reply at the pace it names. The work is driven by socket and timer signals, so the event
 * loop of the server's thread must run for anything to be answered. Call start() before url(),
 * which needs the port. The recorded requests and the count of body bytes add up over all
 * connections.
 */
#include "LocalHttpServer.h"

#include <QFile>
#include <QHostAddress>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

// A file that cannot be opened gives empty bytes and no error, so a wrong directory shows up only
// later, in the TLS setup.
static QByteArray readTlsFixture(const QString &name)
{
    QFile file(QStringLiteral(LOCAL_HTTP_SERVER_TLS "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

static QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 410: return "Gone";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    default: return "Status";
    }
}

// Splitting at line feeds leaves a carriage return on the lines, which trimmed() removes. Names
// are stored in lower case, so look them up that way. Only the first colon separates: "Host:
// localhost:80" gives "host" with "localhost:80". Missing parts of the request line come out
// empty.
static LocalHttpServer::Request parsedRequest(const QByteArray &head)
{
    LocalHttpServer::Request request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    return request;
}

LocalHttpServer::LocalHttpServer(Handler handler)
    : LocalHttpServer(Scheme::Http, std::move(handler))
{
}

LocalHttpServer::LocalHttpServer(Scheme scheme, Handler handler)
    : m_scheme(scheme)
    , m_handler(std::move(handler))
{
}

LocalHttpServer::~LocalHttpServer()
{
    close();
}

bool LocalHttpServer::start()
{
    // Port 0 lets the system pick a free port, so servers running side by side do not collide.
    return listen(QHostAddress::LocalHost, 0);
}

QUrl LocalHttpServer::url(const QString &path) const
{
    return m_scheme == Scheme::Https ? url(path, u"localhost"_s) : url(path, u"127.0.0.1"_s);
}

// The path must begin with a slash, because it is joined directly to the port number. A TLS client
// checks this host against the server's certificate, so the choice of host can decide whether a
// connection succeeds.
QUrl LocalHttpServer::url(const QString &path, const QString &host) const
{
    const QString scheme = m_scheme == Scheme::Https ? u"https"_s : u"http"_s;
    return QUrl(scheme + u"://"_s + host + u':' + QString::number(serverPort()) + path);
}

qsizetype LocalHttpServer::count(const QByteArray &method) const
{
    return std::count_if(m_requests.begin(), m_requests.end(),
                         [&](const Request &request) { return request.method == method; });
}

QUrl LocalHttpServer::refusingUrl(const QString &path)
{
    // A port that was free a moment ago and is closed again: nothing accepts connections there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

QList<QSslCertificate> LocalHttpServer::authority()
{
    return QSslCertificate::fromData(readTlsFixture(u"ca.pem"_s));
}

LocalHttpServer::Reply LocalHttpServer::answer(int status, const QByteArray &body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

// The request is still recorded, but nothing is written and the connection stays open, which lets
// a client's timeout run out.
LocalHttpServer::Reply LocalHttpServer::silence()
{
    Reply reply;
    reply.pace = Reply::Pace::Silent;
    return reply;
}

LocalHttpServer::Reply LocalHttpServer::redirect(const QUrl &location, int status)
{
    Reply reply = answer(status);
    // The address is sent percent-encoded, a space as %20 for example, since a header value cannot
    // carry it raw.
    reply.headers.append({"Location", location.toEncoded()});
    return reply;
}

// Takes over the descriptor itself and does not queue the socket as a pending connection, so
// nextPendingConnection() has nothing to return.
void LocalHttpServer::incomingConnection(qintptr socketDescriptor)
{
    QSslSocket *secure = m_scheme == Scheme::Https ? new QSslSocket(this) : nullptr;
    QTcpSocket *socket = secure ? secure : new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);

    // Shared by the calls of the lambda below, because a request head may arrive in several
    // pieces.
    auto head = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, secure, head] {
        if (head->endsWith("\r\n\r\n"))
            return; // one request per connection; anything after it is ignored
        head->append(socket->readAll());
        const qsizetype end = head->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Cutting right after the blank line makes the endsWith test above true from now on, which
        // marks the request as taken. Bytes of a request body are dropped here.
        head->truncate(end + 4);
        const Request request = parsedRequest(head->left(end));
        // Recorded before the handler runs, so a handler that calls count() already finds the
        // current request included.
        m_requests.append(request);
        const Reply reply = m_handler(request);
        if (reply.pace == Reply::Pace::Silent)
            return;

        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status)
            + "\r\nConnection: close\r\n";
        for (const auto &[name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        // An announced length larger than the body, say 10 for 4 bytes, makes the transfer look
        // cut short. Without the header, the closing connection marks the end.
        if (reply.sendLength)
            out += "Content-Length: " + QByteArray::number(reply.announcedLength.value_or(reply.body.size())) + "\r\n";
        out += "\r\n";
        // A HEAD reply keeps the length of the full body but sends none of it; the pace is forced
        // so that Trickle and Endless cannot write any.
        const QByteArray body = request.method == "HEAD" ? QByteArray() : reply.body;
        const Reply::Pace pace = request.method == "HEAD" ? Reply::Pace::AtOnce : reply.pace;

        switch (pace) {
        case Reply::Pace::Silent:
            break;
        case Reply::Pace::AtOnce:
            socket->write(out + body);
            m_bodyBytesSent += body.size();
            // Closes only after the queued bytes are written, so the reply is not cut off.
            socket->disconnectFromHost();
            break;
        case Reply::Pace::Trickle: {
            socket->write(out);
            // The timer belongs to the socket and ends with it when the client leaves. With one
            // byte per 50 ms, a 3-byte body is written by 150 ms and the connection closes on the
            // tick at 200 ms.
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent, body] {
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
            // The reply's own body is not used here; blanks are sent until the client disconnects.
            // From an empty queue four blocks of 16 KiB reach the 64 KiB mark, and later writes
            // wait for the signal that bytes have left. Over TLS, bytes already encrypted are
            // counted separately, so both queues are added.
            const auto more = [this, socket, secure] {
                // Keep a little queued so that the client, not this server, sets the pace.
                while ((secure ? secure->encryptedBytesToWrite() : 0) + socket->bytesToWrite() < 64 * 1024) {
                    socket->write(QByteArray(16 * 1024, ' '));
                    m_bodyBytesSent += 16 * 1024;
                }
            };
            if (secure)
                connect(secure, &QSslSocket::encryptedBytesWritten, socket, more);
            else
                connect(socket, &QTcpSocket::bytesWritten, socket, more);
            // The first fill is made by hand, so that the flow of blanks does not depend on a
            // signal to begin.
            more();
            break;
        }
        }
    });

    // Certificate and key must be set before the handshake starts. The key is read as RSA, so a
    // replacement fixture must be RSA too. VerifyNone means that the client is not asked for a
    // certificate.
    if (secure) {
        secure->setLocalCertificate(QSslCertificate(readTlsFixture(u"server.pem"_s)));
        secure->setPrivateKey(QSslKey(readTlsFixture(u"server.key"_s), QSsl::Rsa));
        secure->setPeerVerifyMode(QSslSocket::VerifyNone);
        secure->startServerEncryption();
    }
}
