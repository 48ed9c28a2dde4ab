#pragma once
/// The software-update framework's updater: it checks the release feed on its own once started,
/// runs a check when the user asks for one, and shows every screen through the user-interface
/// driver it was made with. FeedUpdater is the Linux stand-in; tests use fakes.
/// SoftwareUpdateFramework makes the two objects the update controller needs, so the controller
/// can be built over the stand-in or over fakes.
///
/// Example:
///     std::unique_ptr<UpdateUserDriver> standard = framework.makeStandardDriver();
///     std::unique_ptr<SoftwareUpdater> updater = framework.makeUpdater(myDriver);
///     if (const auto error = updater->start()) qWarning() << *error;

#include "updates/UpdateUserDriver.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;

    /// Starts the automatic checks; a sentence saying why when the updater cannot start.
    [[nodiscard]] virtual std::optional<QString> start() = 0;
    /// Runs a check the user asked for, with every outcome shown through the driver.
    virtual void checkForUpdates() = 0;
    /// The release feed's address; absent when none is configured.
    virtual std::optional<QUrl> feedURL() const = 0;

protected:
    SoftwareUpdater() = default;
    SoftwareUpdater(const SoftwareUpdater &) = default;
    SoftwareUpdater &operator=(const SoftwareUpdater &) = default;
};

/// What the framework offers its host: its standard driver, and an updater over a given driver
/// (which outlives the updater).
struct SoftwareUpdateFramework {
    std::function<std::unique_ptr<UpdateUserDriver>()> makeStandardDriver;
    std::function<std::unique_ptr<SoftwareUpdater>(UpdateUserDriver &driver)> makeUpdater;
};
