#pragma once
/// The hook through which the application starts its software-update service once launching has
/// finished. It starts nothing yet: the update work replaces its body with the creation of the
/// one Updater.
///
/// Example: UpdaterLaunch::start(); // from AppShell when launching has finished

namespace UpdaterLaunch {

/// Starts the software-update service; called once per process.
void start();

} // namespace UpdaterLaunch
