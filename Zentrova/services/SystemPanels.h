#pragma once
/// The panels as Qt dialogs: PanelDialog (Qt's own file dialog, with the panel's message shown
/// above the folder) for saving and opening, QMessageBox for alerts; each is modal to the active
/// window. A file panel starts in the folder its request names, else in the folder of the last
/// panel the user confirmed, kept in memory for the life of the process, else in the home
/// folder; never inside one of the request's packages, but in the folder that holds it. Qt's
/// dialog chooses either files or one folder, so an open request that allows both chooses files,
/// and the request's packages (task bundles, which are folders) as files; a save request's
/// packages are replaced as files are.
///
/// Example: SystemPanels(QDir::homePath()).alert(u"You’re up to date"_s, text);

#include "Zentrova/services/Panels.h"

class PanelDialog;
class QFileDialog;

class SystemPanels final : public Panels
{
public:
    /// File panels start in `home` until the user confirms one.
    explicit SystemPanels(const QString &home);

    std::optional<QString> save(const SavePanelRequest &request) override;
    QStringList open(const OpenPanelRequest &request) override;
    void alert(const QString &title, const QString &text) override;

private:
    void startIn(PanelDialog &dialog, const QString &requestedFolder) const;
    /// Runs the dialog; when the user confirms, remembers the folder it shows.
    bool confirmed(QFileDialog &dialog);

    QString m_lastFolder;
};
