#pragma once
// A small HTTP or HTTPS server on 127.0.0.1 for tests that talk to the network: each request is
// answered with what the test's handler returns, at the pace the test asks for (or not at all),
// and every request is recorded. One request per connection; the connection closes after the
// answer. The HTTPS server's certificate (testdata/tls, for "localhost" and 127.0.0.1) is signed
// by a test authority that only a client told to trust `authority()` accepts.
//
// Example:
//     LocalHttpServer server([](const LocalHttpServer::Request &) { return LocalHttpServer::answer(404); });
//     ASSERT_TRUE(server.start());
//     probe(server.url(u"/feed.xml"_s));   // answered 404
//     EXPECT_EQ(server.requests().first().method, "HEAD");
//
//     LocalHttpServer secure(LocalHttpServer::Scheme::Https, handler);   // https://localhost:<port>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

class LocalHttpServer final : public QTcpServer
{
public:
    enum class Scheme { Http, Https };

    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; ///< names lower-cased
    };

    struct Reply {
        enum class Pace {
            AtOnce,  ///< everything, then the connection closes
            Silent,  ///< nothing at all; the connection stays open
            Trickle, ///< the head, then one byte of the body every 50 ms
            Endless, ///< the head, then body bytes for as long as the client reads
        };
        int status = 200;
        QByteArray body;                                  ///< never sent to HEAD
        QList<std::pair<QByteArray, QByteArray>> headers;
        bool sendLength = true;                           ///< send Content-Length (the body's unless `announcedLength`)
        std::optional<qint64> announcedLength;            ///< a Content-Length other than the body's
        Pace pace = Pace::AtOnce;
    };

    using Handler = std::function<Reply(const Request &)>;

    /// A plain HTTP server.
    explicit LocalHttpServer(Handler handler);
    LocalHttpServer(Scheme scheme, Handler handler);
    ~LocalHttpServer() override;

    /// Starts listening on 127.0.0.1 on a free port.
    bool start();

    /// "http://127.0.0.1:<port><path>", or "https://localhost:<port><path>" for HTTPS.
    QUrl url(const QString &path) const;
    /// The same with another host that reaches this machine ("localhost", "127.0.0.1").
    QUrl url(const QString &path, const QString &host) const;

    const QList<Request> &requests() const { return m_requests; }
    /// Requests of one method ("GET", "HEAD").
    qsizetype count(const QByteArray &method) const;

    /// Body bytes written to all clients so far.
    qint64 bodyBytesSent() const { return m_bodyBytesSent; }

    /// An address on 127.0.0.1 where nothing listens, so a connection to it is refused.
    static QUrl refusingUrl(const QString &path);

    /// The test authority's certificate, which signed the HTTPS server's.
    static QList<QSslCertificate> authority();

    /// An answer with `status` and `body`.
    static Reply answer(int status, const QByteArray &body = {});
    /// No answer at all: the connection stays open.
    static Reply silence();
    /// A redirect to `location` with status `status`.
    static Reply redirect(const QUrl &location, int status = 302);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    Scheme m_scheme;
    Handler m_handler;
    QList<Request> m_requests;
    qint64 m_bodyBytesSent = 0;
};
