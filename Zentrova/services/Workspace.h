#pragma once
/// The desktop's workspace: opening an address or a file in the user's default handler and showing
/// a file in the file manager. SystemWorkspace is the real one; FakeWorkspace (testing/) records.
///
/// Example: services.workspace->reveal(paths.eventsFile());

#include <QString>
#include <QUrl>

class Workspace
{
public:
    virtual ~Workspace() = default;

    /// Opens the address (a web page, or a file or folder as a file URL); false when no handler
    /// took it.
    virtual bool open(const QUrl &address) = 0;
    /// Shows the file or folder selected in the file manager; where the file manager cannot select
    /// items, opens the folder that holds it. False when nothing showed it.
    virtual bool reveal(const QString &path) = 0;

protected:
    Workspace() = default;
    Workspace(const Workspace &) = default;
    Workspace &operator=(const Workspace &) = default;
};
