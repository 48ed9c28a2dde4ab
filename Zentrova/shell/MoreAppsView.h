#pragma once
/// The content of the application's More Mac Apps window: the list package's MoreAppsListView
/// in a fixed 440 x 400 frame.
///
/// Example: new MoreAppsView(MoreAppsWindow::applicationSetup(), window)

#include <QWidget>

#include <memory>

class MoreAppsWorkspace;
struct MoreAppsWindowSetup;

class MoreAppsView final : public QWidget
{
    Q_OBJECT
public:
    /// The list of `setup.config`, with its own model over `setup.loader` and `setup.memo`. The
    /// view keeps `setup.workspace` for as long as its links can be pressed.
    explicit MoreAppsView(const MoreAppsWindowSetup &setup, QWidget *parent = nullptr);

private:
    std::shared_ptr<MoreAppsWorkspace> m_workspace;
};
