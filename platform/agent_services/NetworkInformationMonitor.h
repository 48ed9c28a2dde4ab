#pragma once
/// The agent's network path on Linux: QNetworkInformation's reachability, where Online counts as
/// a usable ("satisfied") path. The first report after start is made from the current state; when
/// no backend can be loaded (no NetworkManager, no system bus) that report says unusable and no
/// other follows, so the agent never starts network rules.
///
/// A move to another medium while online (Wi-Fi to Ethernet, with no offline moment between) is a
/// new usable path as well, reported as satisfied, where the backend tells the medium (the
/// NetworkManager backend does; one that does not is preferred only when none that does loads).
/// Losing every medium is left to reachability. A change of the default route on the same medium
/// is not reported: QNetworkInformation does not tell it.
///
/// Example: NetworkInformationMonitor monitor; monitor.start(handler);

#include "platform/agent_services/PathMonitor.h"

#include <QNetworkInformation>
#include <QObject>

class NetworkInformationMonitor final : public QObject, public PathMonitor {
    Q_OBJECT
public:
    NetworkInformationMonitor() = default;

    void start(Handler handler) override;

    /// What the backend says, as its signals deliver it; public so that a test can say it
    /// without a network. Each reports to the handler given to start().
    void reachabilityChanged(QNetworkInformation::Reachability reachability);
    void transportMediumChanged(QNetworkInformation::TransportMedium medium);

private:
    Handler m_handler;
    bool m_online = false;
};
