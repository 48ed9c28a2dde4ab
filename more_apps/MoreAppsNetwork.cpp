#include "MoreAppsNetwork.h"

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

std::optional<QByteArray> MoreAppsResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

namespace {

// The one manager of the process, on the application's thread. It is deleted while the
// application object still exists: its connection thread closes TLS sockets as it ends, which
// needs the application, and would otherwise leave them half torn down at exit.
QPointer<QNetworkAccessManager> sharedManager;

QNetworkAccessManager *manager()
{
    if (!sharedManager) {
        sharedManager = new QNetworkAccessManager(QCoreApplication::instance());
        qAddPostRoutine([] { delete sharedManager; });
    }
    return sharedManager;
}

QNetworkRequest networkRequest(const MoreAppsRequest &request, const QList<QSslCertificate> &alsoTrusted)
{
    QNetworkRequest network(request.url);
    for (const auto &[name, value] : request.headers)
        network.setRawHeader(name, value);
    network.setTransferTimeout(int(request.timeout.count()));
    network.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    network.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    network.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    network.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    network.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!alsoTrusted.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(alsoTrusted);
        network.setSslConfiguration(tls);
    }
    return network;
}

// Errors that only say which HTTP status came back: the response itself is the answer.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::NoError || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

using Promise = QPromise<MoreAppsTransportResult>;

void exchange(const std::shared_ptr<Promise> &promise, const MoreAppsRequest &request,
              const QList<QSslCertificate> &alsoTrusted)
{
    struct State {
        QByteArray body;
        QString cutOff; // why the exchange was stopped, when it was
    };
    const auto state = std::make_shared<State>();
    QNetworkReply *reply = manager()->get(networkRequest(request, alsoTrusted));
    // A small buffer: the reply stops reading from the socket until the loader has taken what is there.
    reply->setReadBufferSize(64 * 1024);
    const qint64 limit = request.maxBodyBytes;
    const auto stop = [reply, state](const QString &why) {
        if (state->cutOff.isEmpty()) {
            state->cutOff = why;
            reply->abort();
        }
    };
    const QString tooLarge = u"The response is larger than "_s + QString::number(limit) + u" bytes."_s;
    const auto take = [reply, state, limit, stop, tooLarge] {
        if (!state->cutOff.isEmpty() || !reply->isOpen())
            return;
        state->body += reply->readAll();
        if (state->body.size() > limit)
            stop(tooLarge);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, stop, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            stop(tooLarge);
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, take);
    auto *whole = new QTimer(reply);
    whole->setSingleShot(true);
    QObject::connect(whole, &QTimer::timeout, reply, [stop] { stop(u"The request timed out."_s); });
    whole->start(request.resourceTimeout);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, state, promise, take] {
        take();
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!state->cutOff.isEmpty()) {
            promise->addResult(MoreAppsTransportError{state->cutOff});
        } else if (!isStatusError(reply->error()) || (reply->error() != QNetworkReply::NoError && !status.isValid())) {
            promise->addResult(MoreAppsTransportError{reply->errorString()});
        } else {
            MoreAppsResponse response;
            if (status.isValid())
                response.status = status.toInt();
            response.url = reply->url();
            response.body = state->body;
            for (const QNetworkReply::RawHeaderPair &header : reply->rawHeaderPairs())
                response.headers.append({header.first, header.second});
            promise->addResult(std::move(response));
        }
        promise->finish();
    });
}

} // namespace

MoreAppsTransport MoreAppsNetwork::transport(const QList<QSslCertificate> &alsoTrusted)
{
    return [alsoTrusted](const MoreAppsRequest &request) {
        const auto promise = std::make_shared<Promise>();
        QFuture<MoreAppsTransportResult> future = promise->future();
        promise->start();
        // The manager and its replies belong to the application's thread; a caller on another
        // thread hands the request over and gets the future at once.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [promise, request, alsoTrusted] { exchange(promise, request, alsoTrusted); },
            Qt::AutoConnection);
        return future;
    };
}
