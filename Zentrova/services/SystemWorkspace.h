#pragma once
/// The desktop's workspace through QDesktopServices; reveal asks the file manager over D-Bus
/// (org.freedesktop.FileManager1 ShowItems) and opens the holding folder when none answers.
///
/// Example: SystemWorkspace().open(QUrl(u"https://orbex42.com"_s));

#include "Zentrova/services/Workspace.h"

class SystemWorkspace final : public Workspace
{
public:
    bool open(const QUrl &address) override;
    bool reveal(const QString &path) override;
};
