#include "platform/release_feed/HttpExchange.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The process's one manager. It belongs to the application object, so it goes with it.
QNetworkAccessManager *manager()
{
    static QPointer<QNetworkAccessManager> shared;
    if (!shared)
        shared = new QNetworkAccessManager(QCoreApplication::instance());
    return shared;
}

// A feed moves once or twice; a longer chain is a loop.
constexpr int maximumRedirects = 10;

QNetworkRequest networkRequest(const HttpExchange::Request &request)
{
    QNetworkRequest network(request.url);
    network.setTransferTimeout(int(request.timeout.count()));
    network.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    network.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    network.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    network.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    network.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    network.setMaximumRedirectsAllowed(maximumRedirects);
    return network;
}

using Promise = QPromise<HttpExchange::Result>;

// Errors that only say which HTTP status came back: the answer itself is the result. Every other
// error (no connection, a time-out, a refused or endless redirect, a broken answer) is a failure,
// even when a status had already arrived.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

void finish(Promise &promise, HttpExchange::Result result)
{
    promise.addResult(std::move(result));
    promise.finish();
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

    const QNetworkRequest network = networkRequest(request);
    const bool isHead = request.method == "HEAD";
    QNetworkReply *reply = isHead                    ? manager()->head(network)
        : request.method == "GET"                    ? manager()->get(network)
                                                     : manager()->sendCustomRequest(network, request.method);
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
    const auto take = [reply, state, limit, stop, tooLarge] {
        if (!state->cutOff.isEmpty() || !reply->isOpen())
            return;
        state->body += reply->readAll();
        if (state->body.size() > limit)
            stop(tooLarge);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, isHead, limit, stop, tooLarge] {
        // The length a HEAD answer announces is that of a body it does not send.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!isHead && length.isValid() && length.toLongLong() > limit)
            stop(tooLarge);
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, take);

    auto *whole = new QTimer(reply);
    whole->setSingleShot(true);
    QObject::connect(whole, &QTimer::timeout, reply, [stop, timedOut] { stop(timedOut); });
    whole->start(request.timeout);

    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, state, promise, take, timedOut] {
        take();
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!state->cutOff.isEmpty())
            finish(*promise, Failure{state->cutOff});
        else if (reply->error() == QNetworkReply::OperationCanceledError)
            finish(*promise, Failure{timedOut}); // the transfer time-out: nothing else cancels
        else if (!isStatusError(reply->error()) || !status.isValid())
            finish(*promise, Failure{reply->errorString()});
        else
            finish(*promise, Response{status.toInt(), reply->url(), state->body});
    });
    return future;
}
