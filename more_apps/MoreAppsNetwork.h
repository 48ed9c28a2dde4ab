#pragma once
/// The network side of the cross-promotion feed: the loader's transport, one request in, the
/// answer or a failure out, asynchronously. The standard transport sends through the process's one
/// HTTP layer (platform/http), which gives every request its limits: no cookies, no cache, the
/// loader's wait for the next bytes and limit on the whole exchange, and a body read only up to
/// the request's size limit. It can be called from any thread.
///
/// Example:
///     const MoreAppsTransport send = MoreAppsNetwork::transport();
///     send({.url = url, .headers = {{"Accept", "application/json"}}}).then(context, [](HttpExchange::Result r) {...});

#include "platform/http/HttpExchange.h"

#include <QFuture>
#include <QList>
#include <QSslCertificate>
#include <functional>

using MoreAppsTransport = std::function<QFuture<HttpExchange::Result>(const HttpExchange::Request &)>;

namespace MoreAppsNetwork {

/// The standard transport. `alsoTrusted` adds certificates to the system's trusted ones (a test
/// server's own authority); empty in the application.
MoreAppsTransport transport(const QList<QSslCertificate> &alsoTrusted = {});

} // namespace MoreAppsNetwork
