#pragma once
/// One HTTP request and its answer, asynchronously, through the process's one network manager:
/// what the software-update stand-in and the update feed probe send. Every exchange has cookies
/// neither sent nor stored, no cache (nothing is read from or written to one), redirects followed
/// only where they are no less safe (never from https to http) and at most ten in a row, and one
/// time limit that is both the longest wait for the next bytes (setTransferTimeout) and the longest
/// the whole exchange may take (a timer). A body is read only up to the request's limit; a longer
/// one fails the exchange, so a broken server cannot make the application hold an unbounded body.
/// Only http and https addresses are sent; any other address fails at once. GUI thread only.
///
/// Example:
///     HttpExchange::send({feed, "HEAD", 15s}).then(this, [](const HttpExchange::Result &result) {
///         if (const auto *response = std::get_if<HttpExchange::Response>(&result)) use(response->status);
///     });

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QUrl>
#include <chrono>
#include <variant>

namespace HttpExchange {

struct Request {
    QUrl url;
    QByteArray method = "GET";                  ///< "GET" or "HEAD"
    std::chrono::milliseconds timeout{30000};   ///< the longest wait for bytes, and for the whole exchange
    qint64 maxBodyBytes = 4 * 1024 * 1024;      ///< a longer body fails the exchange
};

/// The server's answer, whatever its status.
struct Response {
    int status = 0;
    QUrl url;          ///< the final address, after any redirects
    QByteArray body;   ///< empty for HEAD
    bool operator==(const Response &) const = default;
};

/// Why no answer came: a refused connection, a time-out, a body over the limit, an address that is
/// not http or https, a redirect that was not followed.
struct Failure {
    QString description;
    bool operator==(const Failure &) const = default;
};

using Result = std::variant<Response, Failure>;

/// Sends `request`; the future finishes on the GUI thread with the answer or the failure. Never
/// throws.
QFuture<Result> send(const Request &request);

} // namespace HttpExchange
