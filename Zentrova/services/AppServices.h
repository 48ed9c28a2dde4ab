#pragma once
/// Everything the application asks of the machine, handed to AppModel (and to the windows through
/// it) when it is made: the home folder and user id, launchctl, the login-item service, the
/// workspace, the panels and alerts, the file queries of the job checks, the language model's
/// availability and the model itself, the clock, time zone and locale, and the settings file.
/// AppServices::system() builds the real ones for the logged-in user; tests use FakeServices
/// (Zentrova/testing), which builds the same struct on a temporary home with scripted fakes.
///
/// To add a service: add an interface header beside this one, a field here, its real form in
/// system(), and its fake in Zentrova/testing/FakeServices.
///
/// Example:
///     AppModel model(AppServices::system());   // the program
///     FakeServices fakes;                      // a test
///     AppModel model(fakes.services());

#include "checks/FileQueries.h"
#include "launchd/Launchctl.h"
#include "ondevice_model/AIAvailability.h"
#include "ondevice_model/AIModel.h"
#include "tasks/ZentrovaPaths.h"
#include "Zentrova/services/LoginItemService.h"
#include "Zentrova/services/Panels.h"
#include "Zentrova/services/Workspace.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>

struct AppServices {
    QString home;  ///< the user's home folder; every path of the program is built on it
    uint uid = 0;  ///< the user id for launchctl's "gui/<uid>" domain

    std::shared_ptr<Launchctl> launchctl;
    std::shared_ptr<LoginItemService> loginItems;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<Panels> panels;
    std::shared_ptr<const FileQueries> files;  ///< what the job checks ask about paths

    /// The on-device language model's availability, asked anew on every call.
    std::function<AIAvailability()> aiAvailability;
    /// The on-device language model when it can be used now, asked anew on every call; none
    /// otherwise (always none on this machine).
    std::function<std::shared_ptr<AIModel>()> aiModel;
    /// The present moment.
    std::function<QDateTime()> now;
    QTimeZone timeZone;  ///< the user's time zone, for next-run dates
    QLocale locale;      ///< the user's locale, for sorting and searching names

    /// The settings file (QSettings::NativeFormat): the one of organisation "orbex42" and
    /// application "Zentrova" for the real services.
    QString settingsFile;

    /// The program's paths for `home`.
    ZentrovaPaths paths() const { return ZentrovaPaths(home); }

    /// The real services of the logged-in user.
    static AppServices system();
};
