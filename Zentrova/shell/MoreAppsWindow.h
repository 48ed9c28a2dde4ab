#pragma once
/// The application's one More Mac Apps window, held by the process: titled "More Mac Apps" in
/// the list's language, 440 x 400, closable but neither resizable nor minimisable, with a
/// MoreAppsView as its content. It is made by the first show() and lives for the rest of the
/// process; closing it only hides it, so it comes back where the user left it, with the same list
/// model (which then reads no file). The application menu's "More Mac Apps…" and the help
/// window's footer button both run show().
///
/// Where it plugs in: the application menu adds createMenuAction(window) after
/// "Check for Updates…"; the help window ends with a MoreAppsFooter.
///
/// Example:
///     appMenu->addAction(MoreAppsWindow::createMenuAction(mainWindow));
///     MoreAppsWindow::show();   // makes the window, or brings it back

#include "Zentrova/shell/MoreAppsWindowSetup.h"

#include <functional>
#include <memory>

class AppModel;
class QAction;
class QObject;
class QWidget;

namespace MoreAppsWindow {

/// The application's list configuration, made once per process: this application's feed id and
/// tracking source "pellimore", the direct edition, BundleInfo's bundle identifier, the network
/// allowed, and BundleInfo's hosts and maker.
const MoreAppsConfig &applicationConfig();

/// The program's setup: applicationConfig(), the standard loader for it, modelWorkspace() of the
/// application's model, the process's memo and the list package's language.
MoreAppsWindowSetup applicationSetup();

/// Opens the list's links through AppModel::tryOpenAddress. When nothing on the desktop opens
/// one, the model's sentence ("Nothing on this desktop opens <address>.") is said in the window
/// where the link was pressed, in a window-modal message ("openFailure"), not in the main
/// window's notice.
std::shared_ptr<MoreAppsWorkspace> modelWorkspace(AppModel &model);

/// A window ("moreAppsWindow") over `setup`, not shown; show() makes the application's one.
QWidget *create(const MoreAppsWindowSetup &setup);

/// What the one window is made from when it is first shown: applicationSetup() unless a test
/// sets another before that.
void setSetupSource(std::function<MoreAppsWindowSetup()> source);

/// Makes the window on first use, centred on the screen, then shows it and brings the
/// application and it to the front; a window that exists is neither rebuilt nor moved.
/// GUI thread only.
QWidget *show();

/// The one window; none before the first show().
QWidget *existing();

/// "More Mac Apps…" from the application's own table (object name "moreMacApps"); it runs show().
QAction *createMenuAction(QObject *parent);

} // namespace MoreAppsWindow
