#pragma once
/// The network side of the cross-promotion feed: one GET request in, the response or a transport
/// failure out, asynchronously. The standard transport sends every request through one
/// QNetworkAccessManager of the process, made on first use on the application's thread, with
/// cookies neither sent nor stored, no cache, a time-out on the wait for the next bytes
/// (setTransferTimeout) and a timer on the whole exchange. It can be called from any thread.
///
/// A body is read only up to the request's limit: as soon as Content-Length announces more, or
/// more bytes than that have arrived, the exchange is cut off and reported as a failure, so a
/// broken or hostile server cannot make the application hold an unbounded body.
///
/// Example:
///     const MoreAppsTransport send = MoreAppsNetwork::transport();
///     send(MoreAppsRequest{url, {{"Accept", "application/json"}}}).then(context, [](MoreAppsTransportResult r) {...});

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

/// One GET request of the feed loader.
struct MoreAppsRequest {
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds timeout{5000};          ///< the longest wait for the next bytes
    std::chrono::milliseconds resourceTimeout{10000}; ///< the longest the whole exchange may take
    qint64 maxBodyBytes = 262144;                     ///< a longer body fails the exchange
};

/// What came back from a server.
struct MoreAppsResponse {
    std::optional<int> status; ///< the HTTP status; absent when the answer was not HTTP
    QUrl url;                  ///< the final address, after any redirects
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    /// The value of the first header of that name (compared without case), or nothing.
    std::optional<QByteArray> header(const QByteArray &name) const;

    bool operator==(const MoreAppsResponse &) const = default;
};

/// Why no response came: a time-out, a refused connection or certificate, a body over the limit.
struct MoreAppsTransportError {
    QString description;
    bool operator==(const MoreAppsTransportError &) const = default;
};

using MoreAppsTransportResult = std::variant<MoreAppsResponse, MoreAppsTransportError>;
using MoreAppsTransport = std::function<QFuture<MoreAppsTransportResult>(const MoreAppsRequest &)>;

namespace MoreAppsNetwork {

/// The standard transport over the process's one network manager. `alsoTrusted` adds
/// certificates to the system's trusted ones (a test server's own authority); empty in the
/// application.
MoreAppsTransport transport(const QList<QSslCertificate> &alsoTrusted = {});

} // namespace MoreAppsNetwork
