#pragma once
/// The agent's network path on Linux: QNetworkInformation's reachability, where Online counts as
/// a usable ("satisfied") path. The first report after start is made from the current state; when
/// no backend can be loaded (no NetworkManager, no system bus) that report says unusable and no
/// other follows, so the agent never starts network rules.
///
/// Example: NetworkInformationMonitor monitor; monitor.start(handler);

#include "PellimoreAgent/PathMonitor.h"

#include <QObject>

class NetworkInformationMonitor final : public QObject, public PathMonitor {
    Q_OBJECT
public:
    NetworkInformationMonitor() = default;

    void start(Handler handler) override;

private:
    Handler m_handler;
};
