#pragma once
// A small HTTPS server on 127.0.0.1 for the loader's tests: it answers each request with what
// the test's handler returns, at the pace the test asks for, and records every request. Its
// certificate (testdata/tls, for "localhost" and 127.0.0.1) is signed by a test authority that
// the tests' transport trusts.

#include "more_apps/MoreAppsNetwork.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <functional>
#include <optional>

class LocalFeedServer final : public QTcpServer
{
public:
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
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool sendLength = true;               ///< send Content-Length (the body's unless `announcedLength`)
        std::optional<qint64> announcedLength; ///< a Content-Length other than the body's
        Pace pace = Pace::AtOnce;
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit LocalFeedServer(Handler handler);
    ~LocalFeedServer() override;

    /// Starts listening on 127.0.0.1 on a free port.
    bool start();

    /// "https://<host>:<port><path>"; "localhost" matches the certificate as well as 127.0.0.1.
    QUrl url(const QString &path, const QString &host = QStringLiteral("localhost")) const;

    const QList<Request> &requests() const { return m_requests; }

    /// Body bytes written to all clients so far.
    qint64 bodyBytesSent() const { return m_bodyBytesSent; }

    /// The test authority's certificate, for MoreAppsNetwork::transport.
    static QList<QSslCertificate> authority();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    Handler m_handler;
    QList<Request> m_requests;
    qint64 m_bodyBytesSent = 0;
};
