#include "platform/agent_services/NetworkInformationMonitor.h"

namespace {

// A backend that tells the medium as well as reachability when one loads, else any that tells
// reachability; none when neither loads.
QNetworkInformation *loadBackend()
{
    using Feature = QNetworkInformation::Feature;
    if (QNetworkInformation::loadBackendByFeatures(Feature::Reachability | Feature::TransportMedium)
        || QNetworkInformation::loadBackendByFeatures(Feature::Reachability))
        return QNetworkInformation::instance();
    return nullptr;
}

} // namespace

void NetworkInformationMonitor::start(Handler handler)
{
    m_handler = std::move(handler);
    QNetworkInformation *information = loadBackend();
    if (information) {
        m_online = information->reachability() == QNetworkInformation::Reachability::Online;
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                &NetworkInformationMonitor::reachabilityChanged);
        if (information->supports(QNetworkInformation::Feature::TransportMedium))
            connect(information, &QNetworkInformation::transportMediumChanged, this,
                    &NetworkInformationMonitor::transportMediumChanged);
    }
    // Like the first report of a path monitor, this one comes after start() has returned.
    QMetaObject::invokeMethod(
        this, [this] { m_handler(m_online); }, Qt::QueuedConnection);
}

void NetworkInformationMonitor::reachabilityChanged(QNetworkInformation::Reachability reachability)
{
    m_online = reachability == QNetworkInformation::Reachability::Online;
    m_handler(m_online);
}

void NetworkInformationMonitor::transportMediumChanged(QNetworkInformation::TransportMedium medium)
{
    // A medium lost on the way offline is not a new path; reachability reports the loss.
    if (m_online && medium != QNetworkInformation::TransportMedium::Unknown)
        m_handler(true);
}
