/*
 * Bundles the fakes and a temporary home into the struct the model takes, so a test scripts the
 * fakes through the same shared pointers the model uses.
 */
#include "FakeServices.h"

#include "Zentrova/testing/TestClock.h"

#include <QDir>
#include <QTimeZone>

using namespace Qt::StringLiterals;

FakeServices::FakeServices()
    : now(TestClock::kNow)
{
    Q_ASSERT(m_home.isValid());
    // Made here because m_home is declared last: a member initializer for files would run before
    // the folder exists.
    files = std::make_shared<FakeFileQueries>(home());
}

QString FakeServices::home() const
{
    return m_home.path();
}

QString FakeServices::settingsFile() const
{
    return QDir(home()).filePath(u".config/orbex42/Zentrova.conf"_s);
}

AppServices FakeServices::services() const
{
    AppServices services;
    services.home = home();
    services.uid = uid;
    services.launchctl = launchctl;
    services.loginItems = loginItems;
    services.workspace = workspace;
    services.panels = panels;
    services.files = files;
    // Read at each call, unlike uid, which is copied now.
    services.aiAvailability = [this] { return ai; };
    services.aiModel = [this] { return model; };
    services.now = [this] { return now; };
    services.timeZone = QTimeZone::utc();
    services.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    services.settingsFile = settingsFile();
    return services;
}
