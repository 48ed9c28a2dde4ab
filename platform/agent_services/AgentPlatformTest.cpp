/*
 * Checks how logind signals, desktop idle times and network changes come out of the agent's Linux
 * layers. The D-Bus tests start a daemon of their own and let separate connections play logind,
 * the desktop services and the agent; when the daemon gives no address they skip. Signals and
 * queued reports arrive only while an event loop runs, so those tests wait with qWaitFor instead
 * of looking at once. The network tests take whatever backend loads, and one then drives the
 * monitor by calling its signal handlers directly.
 */
#include "platform/agent_services/LogindPowerSource.h"
#include "platform/agent_services/NetworkInformationMonitor.h"
#include "platform/agent_services/SessionIdleClock.h"

#include <QDBusMessage>
#include <QNetworkInformation>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A message bus of the test's own, so that no test depends on the machine's buses.
class PrivateBus final {
public:
    // Each early return leaves address empty, which the tests take as a reason to skip, not to
    // fail. The same happens when the daemon prints nothing within ten seconds.
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_qs);
        if (daemon.isEmpty() || !m_folder.isValid())
            return;
        const QString config = m_folder.filePath(u"bus.conf"_qs);
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:path="
                   + QFile::encodeName(m_folder.filePath(u"bus"_qs))
                   + "</listen><policy context=\"default\"><allow send_destination=\"*\"/><allow own=\"*\"/>"
                     "<allow receive_sender=\"*\"/></policy></busconfig>\n");
        // Closing writes out the buffered text, so the daemon started next reads a whole
        // configuration.
        file.close();
        // With --nofork the daemon stays this QProcess's own child, so the destructor can stop it;
        // --print-address=1 sends the address to standard output, where readLine() picks it up.
        m_daemon.start(daemon, {u"--config-file="_qs + config, u"--nofork"_qs, u"--print-address=1"_qs});
        // Waiting for the daemon's first line, not sleeping: it prints its address once it listens.
        if (m_daemon.waitForReadyRead(10000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // Qt keeps named connections in a process-wide table until they are disconnected by name, so
    // that comes first, while the daemon still runs. terminate() only asks; the wait lets the
    // process end before m_daemon is destroyed.
    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    /// A connection of its own: connection names are shared by the whole process, so each is
    /// made unique to this bus.
    QDBusConnection connect(const QString &name)
    {
        // On a bus at address A, "agent" becomes "A#agent". Two tests that both ask for "agent"
        // thus get two connections, where a name already in use would hand back the earlier one.
        // The list is what the destructor disconnects.
        m_names.append(address + u'#' + name);
        return QDBusConnection::connectToBus(address, m_names.last());
    }

    QString address;

private:
    // Declared before m_daemon and so destroyed after it: the folder with the socket outlasts the
    // process object.
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QStringList m_names;
};

// The class info sets the D-Bus interface under which Qt exports the slots; it must match the one
// SessionIdleClock calls. The answer, 90500 ms, should come out as 90.5 seconds.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public Q_SLOTS:
    uint GetSessionIdleTime() { return 90500; }
};

// Answers with a 64-bit number where the screen saver gives a 32-bit one, so both widths are read.
// The differing values show which service was heard.
class FakeMutterIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public Q_SLOTS:
    qulonglong GetIdletime() { return 1234; }
};

// Nothing listens at this path, so the connection reports isConnected() as false.
QDBusConnection noBus()
{
    return QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_qs, u"none"_qs);
}

TEST(LogindPowerSource, mapsPrepareForSleepFromLogindOnly)
{
    PrivateBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QDBusConnection logind = bus.connect(u"logind"_qs);
    // Owning this name is what makes the connection logind to the source, which subscribes to
    // signals from that name only.
    ASSERT_TRUE(logind.registerService(u"org.freedesktop.login1"_qs));
    QDBusConnection stranger = bus.connect(u"stranger"_qs);

    LogindPowerSource power(bus.connect(u"agent"_qs));
    QList<std::pair<quint32, quintptr>> messages;
    ASSERT_TRUE(power.start([&](quint32 type, quintptr argument) { messages.append({type, argument}); }));

    const auto send = [](QDBusConnection &from, bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/login1"_qs, u"org.freedesktop.login1.Manager"_qs,
                                                         u"PrepareForSleep"_qs);
        signal << sleeping;
        // A failed assertion here leaves only the lambda; the test itself goes on and fails in its
        // later checks too.
        ASSERT_TRUE(from.send(signal));
    };
    // If the stranger's signal were accepted, it would add a systemHasPoweredOn of its own, and
    // the exact comparison at the end would fail.
    send(stranger, false);
    send(logind, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 5000));
    send(logind, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return messages.size() >= 2; }, 5000));
    const QList<std::pair<quint32, quintptr>> expected{{PowerMessage::systemWillSleep, 0},
                                                       {PowerMessage::systemHasPoweredOn, 0}};
    EXPECT_EQ(messages, expected);
}

TEST(LogindPowerSource, withoutABusThereAreNoPowerMessages)
{
    // start() sees the dead connection and answers false before it keeps the handler.
    LogindPowerSource power(noBus());
    EXPECT_FALSE(power.start([](quint32, quintptr) { ADD_FAILURE() << "a message without a bus"; }));
}

TEST(SessionIdleClock, asksTheDesktopInMillisecondsAndFallsBackToZero)
{
    EXPECT_EQ(SessionIdleClock(noBus()).idleSeconds(), 0);

    PrivateBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    SessionIdleClock clock(bus.connect(u"agent"_qs));
    EXPECT_EQ(clock.idleSeconds(), 0); // nobody offers an idle time

    // The services answer on a thread of their own while the clock's call waits for them.
    QThread serviceThread;
    auto *screenSaver = new FakeScreenSaver;
    auto *mutter = new FakeMutterIdleMonitor;
    for (QObject *service : {static_cast<QObject *>(screenSaver), static_cast<QObject *>(mutter)}) {
        // The clock's call blocks the test's thread, so slots living there could not run until the
        // call had timed out. The objects have no parent, since Qt refuses to move an object that
        // has one, and are deleted when their thread finishes.
        service->moveToThread(&serviceThread);
        QObject::connect(&serviceThread, &QThread::finished, service, &QObject::deleteLater);
    }
    serviceThread.start();

    QDBusConnection kde = bus.connect(u"screensaver"_qs);
    // The object is exported before the name is taken, so whoever can see the name also finds the
    // object.
    ASSERT_TRUE(kde.registerObject(u"/org/freedesktop/ScreenSaver"_qs, screenSaver, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(kde.registerService(u"org.freedesktop.ScreenSaver"_qs));
    EXPECT_DOUBLE_EQ(clock.idleSeconds(), 90.5);

    QDBusConnection gnome = bus.connect(u"mutter"_qs);
    ASSERT_TRUE(gnome.registerObject(u"/org/gnome/Mutter/IdleMonitor/Core"_qs, mutter, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(gnome.registerService(u"org.gnome.Mutter.IdleMonitor"_qs));
    // Both services now answer, and Mutter's 1234 ms wins because it is asked first; the screen
    // saver had to be tested before Mutter appeared.
    EXPECT_DOUBLE_EQ(clock.idleSeconds(), 1.234);

    // The objects are taken off the bus while they still exist; ending the thread deletes them.
    kde.unregisterObject(u"/org/freedesktop/ScreenSaver"_qs);
    gnome.unregisterObject(u"/org/gnome/Mutter/IdleMonitor/Core"_qs);
    serviceThread.quit();
    // Destroying a QThread that is still running aborts the program, so its end is awaited.
    serviceThread.wait();
}

TEST(NetworkInformationMonitor, theFirstReportComesAfterStartAndTellsTheCurrentState)
{
    NetworkInformationMonitor monitor;
    QList<bool> reports;
    monitor.start([&](bool satisfied) { reports.append(satisfied); });
    // The first report is queued by start(), so it cannot have come before the event loop runs.
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reports.isEmpty(); }, 5000));
    ASSERT_EQ(reports.size(), 1);
    const QNetworkInformation *information = QNetworkInformation::instance();
    // With no backend loaded, information is null and the expected report is false.
    EXPECT_EQ(reports.first(), information && information->reachability() == QNetworkInformation::Reachability::Online);
}

TEST(NetworkInformationMonitor, aNewMediumWhileOnlineIsAUsablePath)
{
    using Reachability = QNetworkInformation::Reachability;
    using Medium = QNetworkInformation::TransportMedium;
    NetworkInformationMonitor monitor;
    // Not QList: Qt 6.4 compares two empty ones with a null pointer, which the sanitizer reports.
    std::vector<bool> reports;
    monitor.start([&](bool satisfied) { reports.push_back(satisfied); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, 5000));
    // Drops the initial report, whose value depends on the machine, so that the steps below count
    // only their own.
    reports.clear();

    // The steps run in order and build on each other, since the monitor remembers whether it is
    // online. An empty list means that no report may come: a medium counts only while online. "The
    // local network only" expects a second false, because each reachability change is reported
    // even when the path was already unusable.
    const struct {
        const char *name;
        std::function<void()> say;
        std::vector<bool> reported;
    } steps[] = {
        {"online", [&] { monitor.reachabilityChanged(Reachability::Online); }, {true}},
        {"Wi-Fi to Ethernet", [&] { monitor.transportMediumChanged(Medium::Ethernet); }, {true}},
        {"Ethernet to Wi-Fi", [&] { monitor.transportMediumChanged(Medium::WiFi); }, {true}},
        {"medium lost", [&] { monitor.transportMediumChanged(Medium::Unknown); }, {}},
        {"offline", [&] { monitor.reachabilityChanged(Reachability::Disconnected); }, {false}},
        {"a medium while offline", [&] { monitor.transportMediumChanged(Medium::Ethernet); }, {}},
        {"the local network only", [&] { monitor.reachabilityChanged(Reachability::Site); }, {false}},
        {"a medium on the local network", [&] { monitor.transportMediumChanged(Medium::WiFi); }, {}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.say();
        EXPECT_EQ(reports, step.reported);
        reports.clear();
    }
}

} // namespace

#include "AgentPlatformTest.moc"
