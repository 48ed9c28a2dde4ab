#pragma once
/// One running application per user session. The first launch serves a local socket in the
/// user's runtime folder; a later launch (what a launcher or a file manager does to open bundles)
/// hands its files to it (see HandOverMessage), waits for it to take them, and ends. The first
/// launch receives them as activated(), in the order given, and raises its main window.
///
/// Only a private folder serves: one that is this user's own, with mode 0700, and no link. Without
/// one (no XDG_RUNTIME_DIR and Qt's fallback folder not the user's), the launch says so once on
/// standard error and runs on its own: it neither serves nor hands over, so no other user can
/// listen for the files it is given. The same holds for a socket path too long for a local socket.
///
/// A socket that refuses connections, or none at all, means no application runs: a socket left by
/// a process that crashed is then removed and served afresh. A socket that takes no connection in
/// time is never removed: the running application is busy, and the launch gives up after 10 s
/// (Role::Unanswered). A lock file beside the socket makes the check and the start of serving one
/// step, so two launches at the same moment agree on one; whatever else is found at its path (a
/// pipe, a link) is replaced, by one file that every launch of that moment locks.
///
/// The running application gives each connection `finishWait` to send its whole message and
/// closes it then, or as soon as its bytes break the form. It keeps at most `maxOpenConnections`
/// unfinished connections: a newer one closes the oldest, so that a flood of connections that send
/// nothing neither takes the descriptors the application needs for its own work nor keeps a later
/// launch waiting behind it. When no descriptor is left for a new connection, the oldest
/// unfinished one makes room, or, without one, the new one is tried again shortly.
///
/// Example (the program's entry):
///     SingleInstance instance(SingleInstance::sessionAddress());
///     if (instance.start(paths) != SingleInstance::Role::Serving) return ...;
///     connect(&instance, &SingleInstance::activated, &shell, &AppShell::activate);

#include <QObject>
#include <QStringList>

#include <chrono>
#include <optional>

#include <sys/types.h>

class QLocalSocket;
class QSocketNotifier;

class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        Serving,     ///< this process is the running application (maybe without serving others)
        HandedOver,  ///< the running application took the files: this process ends
        Unanswered,  ///< an application holds the socket but did not take the files in time
    };

    /// The time a connection has to finish its message.
    static constexpr std::chrono::milliseconds defaultFinishWait{5000};
    /// The most connections with unfinished messages kept open at once.
    static constexpr qsizetype maxOpenConnections = 32;

    /// `address`: the socket's path, in a private folder (see above).
    explicit SingleInstance(const QString &address, std::chrono::milliseconds finishWait = defaultFinishWait,
                            QObject *parent = nullptr);
    /// Stops serving; the socket file goes when it is still the one this process made.
    ~SingleInstance() override;

    /// The socket for this user's session: the application's identifier and the user id, in the
    /// runtime folder (XDG_RUNTIME_DIR, else Qt's fallback); just the name when Qt has no such
    /// folder, which start() then refuses as not private.
    static QString sessionAddress();

    /// Hands `paths` (made absolute against this process's working folder) to the running
    /// application, or, when none listens, starts serving as it.
    Role start(const QStringList &paths);

    /// Whether this process serves later launches.
    bool isServing() const { return m_listener >= 0; }

signals:
    /// Another launch asked for the application, with the files it was given (maybe none).
    void activated(const QStringList &paths);

private:
    std::optional<Role> handOver(const QStringList &paths);
    void serve();
    void acceptPending();
    void adopt(int descriptor);
    void drop(QLocalSocket *connection, const char *why);

    QString m_address;
    std::chrono::milliseconds m_finishWait;
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
    QList<QLocalSocket *> m_open; ///< connections whose message is unfinished, oldest first
    bool m_acceptFailing = false;
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
};
