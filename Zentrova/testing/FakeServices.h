#pragma once
/// The application's services for a test: a temporary home folder (removed with the object), a
/// FakeLaunchctl, a scripted login-item service, a recording workspace, non-blocking panels, file
/// queries on the real file system with the temporary home, a settable language-model
/// availability, model and clock, time zone UTC, locale en_US, and a settings file in the temporary
/// home. The services() struct refers back to this object: keep it alive as long as the model, and
/// set `ai`, `model` and `now` before starting work that may read them from another thread.
///
/// To script a new service, add its fake beside this file, a member here, and its line in
/// services().
///
/// Example:
///     FakeServices fakes;
///     fakes.launchctl->answer(u"list"_s, {0, u"PID\tStatus\tLabel\n"_s});
///     fakes.ai = AIAvailability::available();
///     AppModel model(fakes.services());

#include "launchd/FakeLaunchctl.h"
#include "Zentrova/services/AppServices.h"
#include "Zentrova/testing/FakeFileQueries.h"
#include "Zentrova/testing/FakeLoginItemService.h"
#include "Zentrova/testing/FakePanels.h"
#include "Zentrova/testing/FakeWorkspace.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

class FakeServices final
{
public:
    FakeServices();
    FakeServices(const FakeServices &) = delete;
    FakeServices &operator=(const FakeServices &) = delete;

    /// The temporary home folder, without a trailing "/".
    QString home() const;
    /// The settings file under the temporary home.
    QString settingsFile() const;
    /// The program's paths for the temporary home.
    ZentrovaPaths paths() const { return ZentrovaPaths(home()); }

    /// The struct to hand to AppModel; its functions read `ai`, `model` and `now` when called.
    AppServices services() const;

    std::shared_ptr<FakeLaunchctl> launchctl = std::make_shared<FakeLaunchctl>();
    std::shared_ptr<FakeLoginItemService> loginItems = std::make_shared<FakeLoginItemService>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakePanels> panels = std::make_shared<FakePanels>();
    std::shared_ptr<FakeFileQueries> files;

    /// What the language model's availability answers; unavailable on an older system at first.
    AIAvailability ai = AIAvailability::unavailable(AIUnavailableReason::OlderMacOS);
    /// The language model handed out (a FakeModel, say); none at first, as on this machine.
    std::shared_ptr<AIModel> model;
    /// The present moment: TestClock::kNow (Monday 6 May 2024, 9:00 UTC) until a test moves it.
    QDateTime now;
    uint uid = 501;

private:
    QTemporaryDir m_home;
};
