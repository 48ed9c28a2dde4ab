#include "platform/http/HttpExchange.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

std::optional<QByteArray> HttpExchange::Response::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

namespace {

// The process's one manager, made on first use on the application's thread. A post routine
// deletes it while the application object still exists: its connection thread, as it ends,
// deletes what requests cut off at the last moment left behind (deferred deletions), and Qt
// delivers no event, deletions included, once the application object is gone: deleted with the
// application's children, it would leave those objects behind at exit.
QPointer<QNetworkAccessManager> sharedManager;

QNetworkAccessManager *manager()
{
    if (!sharedManager) {
        sharedManager = new QNetworkAccessManager;
        qAddPostRoutine([] { delete sharedManager; });
    }
    return sharedManager;
}

// A feed moves once or twice; a longer chain is a loop.
constexpr int maximumRedirects = 10;
// The reply stops reading from the socket until what it holds has been taken, so a body over the
// limit is never read far past it.
constexpr qint64 readBufferBytes = 64 * 1024;

QNetworkRequest networkRequest(const HttpExchange::Request &request)
{
    QNetworkRequest network(request.url);
    for (const auto &[name, value] : request.headers)
        network.setRawHeader(name, value);
    network.setTransferTimeout(int(request.timeout.count()));
    // A compressed body that unpacks to more than the body limit at a ratio no text reaches fails
    // as soon as that shows, before Qt unpacks it all.
    network.setDecompressedSafetyCheckThreshold(request.maxBodyBytes);
    network.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    network.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    network.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    network.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    network.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    network.setMaximumRedirectsAllowed(maximumRedirects);
    if (!request.alsoTrusted.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(request.alsoTrusted);
        network.setSslConfiguration(tls);
    }
    return network;
}

using Promise = QPromise<HttpExchange::Result>;

// Errors that only say which HTTP status came back: the answer itself is the result. Every other
// error (no connection, a time-out, a refused certificate or redirect, a broken answer) is a
// failure, even when a status had already arrived.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// Qt reports a compressed body it could not unpack (damaged, or stopped by its safety check) as
// an unknown content error after a successful status. A 4xx status that Qt has no name for gives
// the same error, and that is an answer.
bool isUnpackingError(QNetworkReply::NetworkError error, const QVariant &status)
{
    return error == QNetworkReply::UnknownContentError && status.isValid() && status.toInt() < 400;
}

void finish(Promise &promise, HttpExchange::Result result)
{
    promise.addResult(std::move(result));
    promise.finish();
}

// Runs on the application's thread.
void exchange(const std::shared_ptr<Promise> &promise, const HttpExchange::Request &request)
{
    const QNetworkRequest network = networkRequest(request);
    const bool isHead = request.method == "HEAD";
    QNetworkReply *reply = isHead                    ? manager()->head(network)
        : request.method == "GET"                    ? manager()->get(network)
                                                     : manager()->sendCustomRequest(network, request.method);
    reply->setReadBufferSize(readBufferBytes);
    struct State {
        QByteArray body;
        QString cutOff; // why the exchange was stopped, when it was
    };
    const auto state = std::make_shared<State>();
    const qint64 limit = request.maxBodyBytes;
    const auto stop = [reply, state](const QString &why) {
        if (state->cutOff.isEmpty()) {
            state->cutOff = why;
            reply->abort();
        }
    };
    const QString timedOut = u"The request timed out."_s;
    const QString tooLarge = u"The answer is larger than "_s + QString::number(limit) + u" bytes."_s;
    // Whether Qt's safety check or the limit here stops a compressed body first depends on how its
    // bytes arrive, so both say the same.
    const QString notUnpacked = u"The answer's compressed body is damaged or unpacks to more than "_s
        + QString::number(limit) + u" bytes."_s;
    const auto take = [reply, state, limit, stop, tooLarge, notUnpacked] {
        if (!state->cutOff.isEmpty() || !reply->isOpen())
            return;
        state->body += reply->readAll();
        if (state->body.size() > limit)
            stop(reply->hasRawHeader("Content-Encoding") ? notUnpacked : tooLarge);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, isHead, limit, stop, tooLarge] {
        // Qt never reports a compressed body that its safety check stopped while the read buffer
        // is bounded: the exchange stalls until a time limit. Such a body is bounded by that
        // check (past the body limit) and by `take` instead.
        if (reply->hasRawHeader("Content-Encoding"))
            reply->setReadBufferSize(0);
        // The length a HEAD answer announces is that of a body it does not send.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!isHead && length.isValid() && length.toLongLong() > limit)
            stop(tooLarge);
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, take);

    auto *whole = new QTimer(reply);
    whole->setSingleShot(true);
    // A coarse timer may fire up to 5% early (and a millisecond more), ending an exchange that was
    // still within its limit.
    whole->setTimerType(Qt::PreciseTimer);
    QObject::connect(whole, &QTimer::timeout, reply, [stop, timedOut] { stop(timedOut); });
    whole->start(request.resourceTimeout);

    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, state, promise, take, timedOut, notUnpacked] {
        take();
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!state->cutOff.isEmpty()) {
            finish(*promise, HttpExchange::Failure{state->cutOff});
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            finish(*promise, HttpExchange::Failure{timedOut}); // the transfer time-out: nothing else cancels
        } else if (isUnpackingError(reply->error(), status)) {
            finish(*promise, HttpExchange::Failure{notUnpacked});
        } else if (!isStatusError(reply->error()) || !status.isValid()) {
            finish(*promise, HttpExchange::Failure{reply->errorString()});
        } else {
            HttpExchange::Response response{status.toInt(), reply->url(), state->body, {}};
            for (const QNetworkReply::RawHeaderPair &header : reply->rawHeaderPairs())
                response.headers.append({header.first, header.second});
            finish(*promise, std::move(response));
        }
    });
}

} // namespace

QFuture<HttpExchange::Result> HttpExchange::send(const Request &request)
{
    const auto promise = std::make_shared<Promise>();
    QFuture<Result> future = promise->future();
    promise->start();

    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || (scheme != u"http" && scheme != u"https")) {
        finish(*promise, Failure{u"Only http and https addresses can be fetched: "_s + request.url.toDisplayString()});
        return future;
    }
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        finish(*promise, Failure{u"No application object exists to send the request."_s});
        return future;
    }
    // On the application's thread this runs at once; from another thread it is handed over.
    QMetaObject::invokeMethod(application, [promise, request] { exchange(promise, request); }, Qt::AutoConnection);
    return future;
}
