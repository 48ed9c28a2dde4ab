#include "Zentrova/services/SystemPanels.h"

#include "Zentrova/services/PanelDialog.h"
#include "Zentrova/widgets/Alerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextDocument>

#include <memory>

using namespace Qt::StringLiterals;

// Lists only files with one of `extensions`; every file when there are none.
static void showOnly(QFileDialog &dialog, const QStringList &extensions)
{
    if (extensions.isEmpty())
        return;
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns.append(u"*."_s + extension);
    dialog.setNameFilter(patterns.join(u' '));
}

SystemPanels::SystemPanels(const QString &home)
    : m_lastFolder(home)
{
}

void SystemPanels::startIn(PanelDialog &dialog, const QString &requestedFolder) const
{
    dialog.setDirectory(dialog.outsidePackages(requestedFolder.isEmpty() ? m_lastFolder : requestedFolder));
}

bool SystemPanels::confirmed(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    m_lastFolder = dialog.directory().absolutePath();
    return true;
}

std::optional<QString> SystemPanels::save(const SavePanelRequest &request)
{
    PanelDialog dialog(QApplication::activeWindow(), request.title, request.message);
    dialog.setPackageExtensions(request.packageExtensions);
    startIn(dialog, {});
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setAcceptLabel(u"Save"_s);
    dialog.selectFile(request.proposedName);
    showOnly(dialog, request.allowedExtensions);
    // The suffix is added before the dialog confirms a replacement, so the confirmation names the
    // file that will be written.
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    // What the panel chose, which may be the name in it with the type added: every way of
    // confirming names it.
    QString chosen;
    QObject::connect(&dialog, &QFileDialog::fileSelected, &dialog, [&chosen](const QString &path) { chosen = path; });
    if (!confirmed(dialog))
        return std::nullopt;
    return chosen;
}

QStringList SystemPanels::open(const OpenPanelRequest &request)
{
    PanelDialog dialog(QApplication::activeWindow(), request.title, request.message);
    dialog.setPackageExtensions(request.packageExtensions);
    startIn(dialog, request.directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (request.canChooseFiles)
        dialog.setFileMode(request.allowsMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::Directory);
    showOnly(dialog, request.allowedExtensions);
    if (!confirmed(dialog))
        return {};
    return dialog.selectedFiles();
}

void SystemPanels::alert(const QString &title, const QString &text)
{
    // The informative text has no format of its own: the label reads it as markup only when it
    // looks like markup. Always handing it markup shows every text as written, line breaks too.
    const std::unique_ptr<QMessageBox> box(Alerts::create(
        QMessageBox::Information, title, Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), QApplication::activeWindow()));
    box->addButton(QMessageBox::Ok);
    box->exec();
}
