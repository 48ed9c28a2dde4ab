#pragma once
/// Qt's own file dialog (never the desktop's) dressed as the platform's panels: the panel's message
/// stands in a line above the folder, and folders named as packages (a task bundle is a folder)
/// are one item, as a file is, rather than folders to enter. Opening, a package is chosen; saving,
/// choosing one asks whether to replace it, with the question a file already there gets too. A
/// package opened from the list (a double click) is chosen likewise; other folders are entered as
/// usual.
///
/// Example:
///     PanelDialog dialog(parent, u"Import Tasks"_s, u"Choose .pellimore task exports."_s);
///     dialog.setFileMode(QFileDialog::ExistingFiles);
///     dialog.setPackageExtensions({u"pellimore"_s});
///     dialog.setDirectory(dialog.outsidePackages(folder));
///     if (dialog.exec() == QDialog::Accepted) use(dialog.selectedFiles());

#include <QFileDialog>
#include <QPointer>
#include <QStringList>

class QLabel;
class QMessageBox;

class PanelDialog final : public QFileDialog
{
    Q_OBJECT
public:
    /// The message line is hidden when `message` is empty.
    PanelDialog(QWidget *parent, const QString &title, const QString &message);

    /// The accept button's label, kept for a package where Qt's dialog would say Open.
    void setAcceptLabel(const QString &label);
    /// Folders whose names end in one of these extensions (without dots, any case) are packages.
    void setPackageExtensions(const QStringList &extensions);
    bool isPackage(const QString &path) const;
    /// `folder`, or the folder holding the outermost package on its path: a panel shows the
    /// folders a package is in, never its inside.
    QString outsidePackages(const QString &folder) const;

    QLabel *messageLabel() const;

    void accept() override;

private:
    bool choosesFiles() const;
    bool savesFile() const;
    bool namesPackage(const QString &name) const;
    void choosePackage(const QString &path);
    /// Asks whether to replace what is at `path`; the panel closes with it chosen on Replace, and
    /// stays as it is on Cancel.
    void askToReplace(const QString &path);
    /// Closes the panel with `path` chosen, which is where the file is saved.
    void chooseToSave(const QString &path);
    /// Whether a name needs the panel's default suffix: it ends in no suffix or in another.
    bool lacksSuffix(const QString &path) const;
    /// Takes `chosen` (with the default suffix added when it lacks it) as the place to save:
    /// a plain folder is entered, a new name is chosen, anything else asks to be replaced.
    void saveAt(const QString &chosen);
    /// Puts back the accept button's label where Qt's dialog has called it Open for a package.
    void keepAcceptLabel();

    QLabel *m_message = nullptr;
    QStringList m_packageExtensions;
    QString m_acceptLabel;
    QPointer<QMessageBox> m_replaceQuestion;
};
