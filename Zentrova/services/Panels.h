#pragma once
/// The modal panels and alerts the model shows: the save panel of an export, the open panel of an
/// import, and a short informational alert. SystemPanels shows QFileDialog and QMessageBox;
/// FakePanels (testing/) answers from a script without showing anything, so no test blocks.
///
/// Example:
///     const auto url = services.panels->save({u"Export “Backup”"_s, message, u"Backup.pellimore"_s, {u"pellimore"_s},
///                                             u"pellimore"_s});
///     if (!url) return; // cancelled

#include <QString>
#include <QStringList>

#include <optional>

/// What a save panel shows and allows.
struct SavePanelRequest {
    QString title;
    QString message;
    QString proposedName;          ///< the file name proposed
    QStringList allowedExtensions; ///< without dots; empty allows any
    /// Without a dot: added to a chosen name that has no extension, before the panel asks
    /// whether to replace a file already there; empty adds nothing.
    QString defaultSuffix;
    bool canCreateFolders = true;
    /// Folders whose names end in one of these extensions (without dots) are packages: one item,
    /// as a file is, never entered nor started in; choosing one asks whether to replace it, as for
    /// a file. Other folders are entered as usual.
    QStringList packageExtensions;
    bool operator==(const SavePanelRequest &) const = default;
};

/// What an open panel shows and allows.
struct OpenPanelRequest {
    QString title;
    QString message;
    bool allowsMultiple = false;
    bool canChooseFiles = true;
    bool canChooseFolders = false;
    QString directory;             ///< the folder it starts in; empty for the folder last used
    QStringList allowedExtensions; ///< files offered, without dots; empty offers any
    /// Folders whose names end in one of these extensions (without dots) are packages: shown and
    /// chosen as one item, as a file is, never entered nor started in. Other folders are entered
    /// as usual.
    QStringList packageExtensions;
    bool operator==(const OpenPanelRequest &) const = default;
};

class Panels
{
public:
    virtual ~Panels() = default;

    /// The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> save(const SavePanelRequest &request) = 0;
    /// The chosen paths in the panel's order; empty when the user cancels.
    virtual QStringList open(const OpenPanelRequest &request) = 0;
    /// A modal informational alert with one "OK" button; returns when it is dismissed.
    virtual void alert(const QString &title, const QString &text) = 0;

protected:
    Panels() = default;
    Panels(const Panels &) = default;
    Panels &operator=(const Panels &) = default;
};
