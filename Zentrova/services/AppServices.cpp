/*
 * Assembles the services the app runs on from the real system: user, home folder, launchctl,
 * panels, files, AI, clock and locale. Plain values and shared objects are filled in first,
 * because later services are constructed from them.
 */
#include "Zentrova/services/AppServices.h"

#include "launchd/SystemLaunchctl.h"
#include "ondevice_model/OnDeviceAI.h"
#include "Zentrova/model/BundleInfo.h"
#include "Zentrova/services/SystemLoginItemService.h"
#include "Zentrova/services/SystemPanels.h"
#include "Zentrova/services/SystemWorkspace.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <unistd.h>

using namespace Qt::StringLiterals;

AppServices AppServices::system()
{
    AppServices services;
    services.home = QDir::homePath();
    services.uid = ::getuid();
    services.launchctl = std::make_shared<SystemLaunchctl>();
    services.workspace = std::make_shared<SystemWorkspace>();
    // Reads services.uid, so the uid must be set before this.
    const AutostartLoginItem::Setup loginItem{
        BundleInfo::agentIdentifier(),
        BundleInfo::agentProgram(),
        BundleInfo::agentPlistName(),
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(u"autostart"_s),
        SystemLaunchctl::toolPath(),
        services.uid,
    };
    // Shares the launchctl and workspace objects made above instead of creating its own; both must
    // exist by now.
    services.loginItems = std::make_shared<SystemLoginItemService>(loginItem, services.launchctl, services.workspace);
    services.panels = std::make_shared<SystemPanels>(services.home);
    services.files = std::make_shared<SystemFileQueries>();
    // These are functions, so each call asks afresh, whereas the time zone and locale below are
    // read once.
    services.aiAvailability = [] { return OnDeviceAI::availability(); };
    services.aiModel = [] { return OnDeviceAI::model(); };
    services.now = [] { return QDateTime::currentDateTime(); };
    services.timeZone = QTimeZone::systemTimeZone();
    services.locale = QLocale::system();
    // The temporary QSettings serves only to work out the file's path.
    services.settingsFile = QSettings(u"orbex42"_s, u"Zentrova"_s).fileName();
    return services;
}
