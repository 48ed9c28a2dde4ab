/*
 * Wraps HttpExchange::send() so that each request also carries the certificates captured when the
 * transport was made.
 */
#include "MoreAppsNetwork.h"

MoreAppsTransport MoreAppsNetwork::transport(const QList<QSslCertificate> &alsoTrusted)
{
    return [alsoTrusted](const HttpExchange::Request &request) {
        HttpExchange::Request trusting = request;
        trusting.alsoTrusted += alsoTrusted;
        return HttpExchange::send(trusting);
    };
}
