/*
 * Passes URLs to the desktop's default handler, and for reveal() prefers a blocking call on the
 * session bus, with open() on the parent folder as the fallback.
 */
#include "Zentrova/services/SystemWorkspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

using namespace Qt::StringLiterals;

bool SystemWorkspace::open(const QUrl &address)
{
    return QDesktopServices::openUrl(address);
}

bool SystemWorkspace::reveal(const QString &path)
{
    const QString service = u"org.freedesktop.FileManager1"_s;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service)) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, u"/org/freedesktop/FileManager1"_s, service,
                                                           u"ShowItems"_s);
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        // Holds the caller for up to 5 seconds; an error or a timeout yields another message type
        // and falls through.
        if (bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // For /home/a/b.txt this opens /home/a.
    return open(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
