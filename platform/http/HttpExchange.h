#pragma once
/// One HTTP request and its answer, asynchronously, through the process's one network manager:
/// what the software-update stand-in, its feed probe and the More Mac Apps feed loader send.
/// Every exchange has cookies neither sent nor stored, no cache (nothing is read from or written
/// to one), redirects followed only where they are no less safe (never from https to http) and at
/// most ten in a row, and two time limits: the longest wait for the next bytes (setTransferTimeout)
/// and the longest the whole exchange may take (a timer). A body is read only up to the request's
/// limit: as soon as Content-Length announces more, or more bytes than that have arrived, the
/// exchange is cut off and fails, so a broken or hostile server cannot make the application hold
/// an unbounded body. Only http and https addresses are sent; any other address fails at once.
///
/// It can be called from any thread: the manager and its replies live on the application's
/// thread, which the request is handed to, and the future finishes there. An application object
/// must exist.
///
/// Example:
///     HttpExchange::send({.url = feed, .method = "HEAD", .timeout = 15s, .resourceTimeout = 15s})
///         .then(this, [](const HttpExchange::Result &result) {
///             if (const auto *response = std::get_if<HttpExchange::Response>(&result)) use(response->status);
///         });

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <utility>
#include <variant>

namespace HttpExchange {

/// Header fields in the order they are sent or arrived; names as written.
using Headers = QList<std::pair<QByteArray, QByteArray>>;

struct Request {
    QUrl url;
    QByteArray method = "GET";                         ///< "GET", "HEAD", or another method sent as it stands
    Headers headers{};                                 ///< added to the request as given
    std::chrono::milliseconds timeout{30000};          ///< the longest wait for the next bytes (Qt's; may end it up to 5% early)
    std::chrono::milliseconds resourceTimeout{30000};  ///< the longest the whole exchange may take (never ends it early)
    qint64 maxBodyBytes = 4 * 1024 * 1024;             ///< a longer body fails the exchange
    /// Authorities trusted besides the system's (a test server's own); empty in the application.
    /// The manager keeps a connection's trust for later exchanges with the same host and port, so
    /// every request to one server should carry the same list.
    QList<QSslCertificate> alsoTrusted{};
};

/// The server's answer, whatever its status.
struct Response {
    int status = 0;
    QUrl url;          ///< the final address, after any redirects
    QByteArray body;   ///< empty for HEAD
    Headers headers{};

    /// The value of the first header of that name (compared without case), or nothing.
    std::optional<QByteArray> header(const QByteArray &name) const;

    bool operator==(const Response &) const = default;
};

/// Why no answer came: a refused connection or certificate, a time-out, a body over the limit, an
/// address that is not http or https, a redirect that was not followed, an answer that is not HTTP.
struct Failure {
    QString description;
    bool operator==(const Failure &) const = default;
};

using Result = std::variant<Response, Failure>;

/// Sends `request`; the future finishes on the application's thread with the answer or the
/// failure. Never throws.
QFuture<Result> send(const Request &request);

} // namespace HttpExchange
