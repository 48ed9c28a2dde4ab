#include "Zentrova/services/PanelDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

PanelDialog::PanelDialog(QWidget *parent, const QString &title, const QString &message)
    : QFileDialog(parent, title)
{
    // The message line and the packages need the dialog's own widgets.
    setOption(QFileDialog::DontUseNativeDialog);

    m_message = new QLabel(message, this);
    m_message->setObjectName(u"panelMessage"_s);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setVisible(!message.isEmpty());
    // The message heads the panel: every row of the dialog's grid moves down by one.
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        struct Placed {
            QLayoutItem *item;
            int row, column, rowSpan, columnSpan;
        };
        QList<Placed> placed;
        while (grid->count() > 0) {
            Placed entry{};
            grid->getItemPosition(0, &entry.row, &entry.column, &entry.rowSpan, &entry.columnSpan);
            entry.item = grid->takeAt(0);
            placed.append(entry);
        }
        for (const Placed &entry : placed)
            grid->addItem(entry.item, entry.row + 1, entry.column, entry.rowSpan, entry.columnSpan);
        grid->addWidget(m_message, 0, 0, 1, grid->columnCount());
    }

    // A package opened from the list (a double click, Return in the list) is chosen rather than
    // entered; the choice waits for the dialog to finish entering it.
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString &folder) {
        if (choosesFiles() && isPackage(folder))
            QTimer::singleShot(0, this, [this, folder] { choosePackage(folder); });
    });
}

void PanelDialog::setPackageExtensions(const QStringList &extensions)
{
    m_packageExtensions = extensions;
}

bool PanelDialog::isPackage(const QString &path) const
{
    const QFileInfo info(QDir::cleanPath(path));
    return info.isDir() && m_packageExtensions.contains(info.suffix(), Qt::CaseInsensitive);
}

QLabel *PanelDialog::messageLabel() const
{
    return m_message;
}

bool PanelDialog::choosesFiles() const
{
    return acceptMode() == QFileDialog::AcceptOpen
        && (fileMode() == QFileDialog::ExistingFile || fileMode() == QFileDialog::ExistingFiles);
}

void PanelDialog::choosePackage(const QString &path)
{
    if (!isVisible())
        return;
    setDirectory(QFileInfo(QDir::cleanPath(path)).absolutePath());
    selectFile(path);
    accept();
}

void PanelDialog::accept()
{
    if (!choosesFiles() || m_packageExtensions.isEmpty()) {
        QFileDialog::accept();
        return;
    }
    // Qt's dialog enters the first chosen folder; here a plain folder is entered, never a
    // package, and a choice of files and packages only is taken whole.
    const QStringList chosen = selectedFiles();
    bool packages = false;
    for (const QString &path : chosen) {
        const QFileInfo info(path);
        if (!info.exists()) {
            QFileDialog::accept();  // which says so
            return;
        }
        if (info.isDir() && !isPackage(path)) {
            setDirectory(path);
            if (auto *name = findChild<QLineEdit *>(u"fileNameEdit"_s))
                name->clear();
            return;
        }
        packages = packages || info.isDir();
    }
    if (!packages) {
        QFileDialog::accept();
        return;
    }
    emit filesSelected(chosen);
    if (chosen.size() == 1)
        emit fileSelected(chosen.first());
    QDialog::accept();
}
