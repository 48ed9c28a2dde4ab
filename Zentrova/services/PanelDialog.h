#pragma once
/// Qt's own file dialog (never the desktop's) dressed as the platform's panels: the panel's message
/// stands in a line above the folder, and folders named as packages (a task bundle is a folder)
/// are chosen as one item, as a file is, rather than entered. A package is also chosen when it is
/// opened from the list (a double click); other folders are entered as usual.
///
/// Example:
///     PanelDialog dialog(parent, u"Import Tasks"_s, u"Choose .pellimore task exports."_s);
///     dialog.setFileMode(QFileDialog::ExistingFiles);
///     dialog.setPackageExtensions({u"pellimore"_s});
///     if (dialog.exec() == QDialog::Accepted) use(dialog.selectedFiles());

#include <QFileDialog>
#include <QStringList>

class QLabel;

class PanelDialog final : public QFileDialog
{
    Q_OBJECT
public:
    /// The message line is hidden when `message` is empty.
    PanelDialog(QWidget *parent, const QString &title, const QString &message);

    /// Folders whose names end in one of these extensions (without dots, any case) are packages.
    void setPackageExtensions(const QStringList &extensions);
    bool isPackage(const QString &path) const;

    QLabel *messageLabel() const;

    void accept() override;

private:
    bool choosesFiles() const;
    void choosePackage(const QString &path);

    QLabel *m_message = nullptr;
    QStringList m_packageExtensions;
};
