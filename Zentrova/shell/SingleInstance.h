#pragma once
/// One running application per user session. The first launch serves a local socket in the
/// user's runtime folder; a later launch (what a launcher or a file manager does to open bundles)
/// hands its files to it, waits for it to take them, and ends. The first launch receives them as
/// activated(), in the order given, and raises its main window. A socket left behind by a
/// process that crashed answers no one: it is removed and served afresh. A lock file makes the
/// check and the start of serving one step, so two launches at the same moment agree on one.
///
/// Example (the program's entry):
///     SingleInstance instance(SingleInstance::sessionAddress());
///     if (instance.start(paths) != SingleInstance::Role::Serving) return ...;
///     connect(&instance, &SingleInstance::activated, &shell, &AppShell::activate);

#include <QObject>
#include <QStringList>

class QLocalServer;

class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        Serving,     ///< this process is the running application
        HandedOver,  ///< the running application took the files: this process ends
        Unanswered,  ///< an application holds the socket but did not take the files
    };

    /// `address`: the socket's path; its folder must exist.
    explicit SingleInstance(const QString &address, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// The socket for this user's session: the application's identifier and the user id, in the
    /// runtime folder (XDG_RUNTIME_DIR).
    static QString sessionAddress();

    /// Hands `paths` (made absolute against this process's working folder) to the running
    /// application, or, when none answers, starts serving as it.
    Role start(const QStringList &paths);

signals:
    /// Another launch asked for the application, with the files it was given (maybe none).
    void activated(const QStringList &paths);

private:
    bool handOver(const QStringList &paths, Role &role);
    void serve();

    QString m_address;
    QLocalServer *m_server = nullptr;
};
