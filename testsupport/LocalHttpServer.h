#pragma once
// A plain HTTP server on 127.0.0.1 for tests that talk to the network: each request is answered
// with what the test's handler returns (or not at all), and every request is recorded. One request
// per connection; the connection closes after the answer.
//
// Example:
//     LocalHttpServer server([](const LocalHttpServer::Request &) { return LocalHttpServer::answer(404); });
//     ASSERT_TRUE(server.start());
//     probe(server.url(u"/feed.xml"_s));   // answered 404
//     EXPECT_EQ(server.requests().first().method, "HEAD");

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <utility>

class LocalHttpServer final : public QTcpServer
{
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; ///< names lower-cased
    };

    struct Reply {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        bool silent = false; ///< answer nothing and keep the connection open
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer() override;

    /// Starts listening on 127.0.0.1 on a free port.
    bool start();

    /// "http://127.0.0.1:<port><path>".
    QUrl url(const QString &path) const;

    const QList<Request> &requests() const { return m_requests; }
    /// Requests of one method ("GET", "HEAD").
    qsizetype count(const QByteArray &method) const;

    /// An address on 127.0.0.1 where nothing listens, so a connection to it is refused.
    static QUrl refusingUrl(const QString &path);

    /// An answer with `status` and `body`.
    static Reply answer(int status, const QByteArray &body = {});
    /// No answer at all: the connection stays open.
    static Reply silence();
    /// A redirect to `location` with status `status`.
    static Reply redirect(const QUrl &location, int status = 302);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    Handler m_handler;
    QList<Request> m_requests;
};
