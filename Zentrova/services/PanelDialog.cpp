#include "Zentrova/services/PanelDialog.h"

#include "Zentrova/widgets/Alerts.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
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
        if ((choosesFiles() || savesFile()) && isPackage(folder))
            QTimer::singleShot(0, this, [this, folder] { choosePackage(folder); });
    });

    // Qt's dialog calls its button Open while the name is a folder's. A package is saved over as a
    // file is, so its button keeps its label; this runs after each of Qt's own updates. Those come
    // when the name changes, and when the selection or the current item changes without a new
    // name: a click on a package, or the list making its first item current as it takes the focus
    // back after the replace question.
    if (auto *name = findChild<QLineEdit *>(u"fileNameEdit"_s))
        connect(name, &QLineEdit::textChanged, this, &PanelDialog::keepAcceptLabel, Qt::QueuedConnection);
    if (auto *files = findChild<QFileSystemModel *>(u"qt_filesystem_model"_s))
        connect(files, &QFileSystemModel::directoryLoaded, this, &PanelDialog::keepAcceptLabel, Qt::QueuedConnection);
    // The list and the details view share this selection.
    if (auto *list = findChild<QListView *>(u"listView"_s); list && list->selectionModel()) {
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PanelDialog::keepAcceptLabel,
                Qt::QueuedConnection);
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, &PanelDialog::keepAcceptLabel,
                Qt::QueuedConnection);
    }
}

void PanelDialog::setAcceptLabel(const QString &label)
{
    // Qt's dialog reads its label back from the button, which it may have renamed meanwhile.
    m_acceptLabel = label;
    setLabelText(QFileDialog::Accept, label);
}

void PanelDialog::setPackageExtensions(const QStringList &extensions)
{
    m_packageExtensions = extensions;
}

bool PanelDialog::namesPackage(const QString &name) const
{
    return m_packageExtensions.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive);
}

bool PanelDialog::isPackage(const QString &path) const
{
    const QFileInfo info(QDir::cleanPath(path));
    return info.isDir() && namesPackage(info.fileName());
}

QString PanelDialog::outsidePackages(const QString &folder) const
{
    // By name alone: whatever holds a folder is a folder, and a remembered folder may be gone.
    QString start = QDir::cleanPath(QDir(folder).absolutePath());
    for (QString at = start; !QDir(at).isRoot(); at = QFileInfo(at).path()) {
        if (namesPackage(QFileInfo(at).fileName()))
            start = QFileInfo(at).path();
    }
    return start;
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

bool PanelDialog::savesFile() const
{
    return acceptMode() == QFileDialog::AcceptSave && fileMode() == QFileDialog::AnyFile;
}

void PanelDialog::choosePackage(const QString &path)
{
    if (!isVisible())
        return;
    const QFileInfo package(QDir::cleanPath(path));
    setDirectory(package.absolutePath());
    if (savesFile()) {
        saveAt(package.absoluteFilePath());
        return;
    }
    selectFile(path);
    accept();
}

void PanelDialog::askToReplace(const QString &path)
{
    if (m_replaceQuestion)
        return;
    // Qt's dialog asks this of a file in a message box of its own; one question serves files and
    // packages alike, in the application's alert with Qt's words.
    const Alerts::ReplaceQuestion asked = Alerts::replaceQuestion(QFileInfo(path).fileName() + u" already exists."_s,
                                                                  u"Do you want to replace it?"_s, this);
    QMessageBox *question = asked.box;
    QPushButton *replace = asked.replace;
    question->setObjectName(u"replaceQuestion"_s);
    connect(question, &QMessageBox::finished, this, [this, question, replace, path] {
        m_replaceQuestion = nullptr;  // the panel takes a choice again at once, on Cancel
        if (question->clickedButton() == replace && isVisible())
            chooseToSave(path);
    });
    m_replaceQuestion = question;
    question->open();
}

bool PanelDialog::lacksSuffix(const QString &path) const
{
    return !defaultSuffix().isEmpty() && QFileInfo(path).suffix() != defaultSuffix();
}

void PanelDialog::saveAt(const QString &chosen)
{
    QString path = QFileInfo(QDir::cleanPath(chosen)).absoluteFilePath();
    // What is saved always ends in the panel's type (its caller would add it otherwise), so a
    // question names what is written, never a file of another type that would be left as it is.
    if (lacksSuffix(path))
        path += u'.' + defaultSuffix();
    const QFileInfo target(path);
    if (target.isDir() && !isPackage(path)) {
        setDirectory(path);
        if (auto *name = findChild<QLineEdit *>(u"fileNameEdit"_s))
            name->clear();
        return;
    }
    if ((!target.exists() && !target.isSymLink()) || testOption(QFileDialog::DontConfirmOverwrite)) {
        chooseToSave(path);
        return;
    }
    // The name box shows what the question is about, whichever widget has the focus.
    if (auto *name = findChild<QLineEdit *>(u"fileNameEdit"_s))
        name->setText(target.fileName());
    askToReplace(path);
}

void PanelDialog::keepAcceptLabel()
{
    if (!savesFile() || !isPackage(selectedFiles().value(0)))
        return;
    if (auto *buttons = findChild<QDialogButtonBox *>(u"buttonBox"_s)) {
        if (QPushButton *button = buttons->button(QDialogButtonBox::Save); button && !m_acceptLabel.isEmpty())
            button->setText(m_acceptLabel);
    }
}

void PanelDialog::chooseToSave(const QString &path)
{
    emit filesSelected({path});
    emit fileSelected(path);
    QDialog::accept();
}

void PanelDialog::accept()
{
    if (m_replaceQuestion)
        return;
    if (savesFile()) {
        // Qt's dialog enters any folder that is chosen; here a package is one item, which is
        // replaced as a file is once the user says so.
        const QString chosen = selectedFiles().value(0);
        const QFileInfo info(QDir::cleanPath(chosen));
        // A new name of the panel's type, and a plain folder, are Qt's to take.
        if (chosen.isEmpty() || (info.isDir() && !isPackage(chosen))
            || (!info.exists() && !info.isSymLink() && !lacksSuffix(chosen))) {
            QFileDialog::accept();
            return;
        }
        saveAt(chosen);
        return;
    }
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
