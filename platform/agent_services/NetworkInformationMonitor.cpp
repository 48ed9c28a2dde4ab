#include "platform/agent_services/NetworkInformationMonitor.h"

#include <QNetworkInformation>

void NetworkInformationMonitor::start(Handler handler)
{
    m_handler = std::move(handler);
    QNetworkInformation *information = nullptr;
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        information = QNetworkInformation::instance();
    if (information) {
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    m_handler(reachability == QNetworkInformation::Reachability::Online);
                });
    }
    // Like the first report of a path monitor, this one comes after start() has returned.
    QMetaObject::invokeMethod(
        this,
        [this, information] {
            m_handler(information && information->reachability() == QNetworkInformation::Reachability::Online);
        },
        Qt::QueuedConnection);
}
