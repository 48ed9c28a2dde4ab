#pragma once
// What the update bar's tests share: a fake announcer, a banner on test services, offers, and
// showing and activating windows the way a user would.

#include "updates/Announcer.h"
#include "updates/DockBadge.h"
#include "updates/UpdateBanner.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gmock/gmock.h>
#include <ostream>

inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
}

inline void PrintTo(const QPoint &point, std::ostream *out)
{
    *out << "QPoint(" << point.x() << ", " << point.y() << ")";
}

inline void PrintTo(const UpdateWindowCandidate &c, std::ostream *out)
{
    *out << "{id " << c.id << ", visible " << c.isVisible << ", miniaturised " << c.isMiniaturized << ", key " << c.isKey
         << ", main " << c.isMain << ", canBecomeMain " << c.canBecomeMain << ", normalLevel " << c.isNormalLevel
         << ", sheet " << c.isSheet << ", panel " << c.isPanel << ", updater " << c.isUpdaterWindow << ", titleBar "
         << c.hasTitleBar << ", " << c.width << " x " << c.height << "}";
}

class FakeAnnouncer final : public Announcer {
public:
    void announce(const QString &text) override { texts.append(text); }
    QStringList texts;
};

// A banner with its own badge and announcer, in the language given.
struct TestBanner {
    explicit TestBanner(const QString &language = QStringLiteral("en"))
        : banner({&badge, &announcer, language})
    {
    }
    DockBadge badge;
    FakeAnnouncer announcer;
    UpdateBanner banner;
};

inline UpdateBanner::Offer testOffer(const QString &version = QStringLiteral("1.4"))
{
    UpdateBanner::Offer offer;
    offer.appName = QStringLiteral("Pellimore");
    offer.version = version;
    offer.currentVersion = QStringLiteral("1.3");
    offer.notes = QStringLiteral("Faster job list\n\u2022 Fixes a crash when importing");
    offer.notesURL = QUrl(QStringLiteral("https://updates.example/pellimore/1.4.html"));
    return offer;
}

// Gives the application a display name and a version while it lives, then puts back what was
// there, also when a test stops early.
class ScopedAppIdentity {
public:
    explicit ScopedAppIdentity(const QString &displayName = QStringLiteral("Pellimore"),
                               const QString &version = QStringLiteral("1.3"))
    {
        QGuiApplication::setApplicationDisplayName(displayName);
        QCoreApplication::setApplicationVersion(version);
    }
    ~ScopedAppIdentity()
    {
        QGuiApplication::setApplicationDisplayName(m_savedName);
        QCoreApplication::setApplicationVersion(m_savedVersion);
    }
    ScopedAppIdentity(const ScopedAppIdentity &) = delete;
    ScopedAppIdentity &operator=(const ScopedAppIdentity &) = delete;

private:
    QString m_savedName = QGuiApplication::applicationDisplayName();
    QString m_savedVersion = QCoreApplication::applicationVersion();
};

// Shows `window` and makes it the key window; fails the test when it does not become key.
inline void showAndActivate(QWidget *window)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Turns the event loop until deferred work (re-attaching, laying out, deleting detached bars) has
// run.
inline void settle()
{
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
