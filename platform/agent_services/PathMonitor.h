#pragma once
/// Reports whether the network path is usable ("satisfied"): once just after it starts, describing
/// the current state, then at every change. The program uses the QNetworkInformation layer in
/// platform/agent_services; tests use a fake that reports by hand.
///
/// Example: monitor.start([&](bool satisfied) { agent.pathChanged(satisfied); });

#include <functional>

class PathMonitor {
public:
    using Handler = std::function<void(bool satisfied)>;

    virtual ~PathMonitor() = default;

    /// Starts reporting to `handler` on the calling thread, for as long as the monitor lives.
    virtual void start(Handler handler) = 0;

protected:
    PathMonitor() = default;
    PathMonitor(const PathMonitor &) = default;
    PathMonitor &operator=(const PathMonitor &) = default;
};
