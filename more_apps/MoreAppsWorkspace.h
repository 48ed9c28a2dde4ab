#pragma once
/// How the More Mac Apps list opens an address: in the App Store or the user's browser, as the
/// desktop decides. The host passes one in; SystemMoreAppsWorkspace opens through the desktop
/// (QDesktopServices), tests pass a fake that records. The list says nothing of a failure itself:
/// it names the row that asked, so that the host can say it in that row's window.
///
/// Example: workspace.open(QUrl(u"https://orbex42.com/mac"_s), row);

#include <QUrl>

class QWidget;

class MoreAppsWorkspace
{
public:
    virtual ~MoreAppsWorkspace() = default;

    /// Opens the address in the user's default handler; false when no handler took it. `asker` is
    /// the widget the user pressed (none when no widget asked).
    virtual bool open(const QUrl &address, QWidget *asker) = 0;

protected:
    MoreAppsWorkspace() = default;
    MoreAppsWorkspace(const MoreAppsWorkspace &) = default;
    MoreAppsWorkspace &operator=(const MoreAppsWorkspace &) = default;
};

/// The desktop's own handler.
class SystemMoreAppsWorkspace final : public MoreAppsWorkspace
{
public:
    bool open(const QUrl &address, QWidget *asker) override;
};
