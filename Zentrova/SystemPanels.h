#pragma once
/// The panels as Qt dialogs: QFileDialog for saving and opening, QMessageBox for alerts; each is
/// modal to the active window. Qt's file dialog has no message line, so a panel's message is its
/// tooltip. It chooses either files or one folder, so an open request that allows both chooses
/// files; a bundle folder still reaches the import from the command line and file-open events.
///
/// Example: SystemPanels().alert(u"You’re up to date"_s, text);

#include "Zentrova/Panels.h"

class SystemPanels final : public Panels
{
public:
    std::optional<QString> save(const SavePanelRequest &request) override;
    QStringList open(const OpenPanelRequest &request) override;
    void alert(const QString &title, const QString &text) override;
};
