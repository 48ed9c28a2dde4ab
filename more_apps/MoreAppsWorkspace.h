#pragma once
/// How the More Mac Apps list opens an address: in the App Store or the user's browser, as the
/// desktop decides. The host passes one in; SystemMoreAppsWorkspace opens through the desktop
/// (QDesktopServices), tests pass a fake that records.
///
/// Example: workspace.open(QUrl(u"https://orbex42.com/mac"_s));

#include <QUrl>

class MoreAppsWorkspace
{
public:
    virtual ~MoreAppsWorkspace() = default;

    /// Opens the address in the user's default handler; false when no handler took it.
    virtual bool open(const QUrl &address) = 0;

protected:
    MoreAppsWorkspace() = default;
    MoreAppsWorkspace(const MoreAppsWorkspace &) = default;
    MoreAppsWorkspace &operator=(const MoreAppsWorkspace &) = default;
};

/// The desktop's own handler.
class SystemMoreAppsWorkspace final : public MoreAppsWorkspace
{
public:
    bool open(const QUrl &address) override;
};
