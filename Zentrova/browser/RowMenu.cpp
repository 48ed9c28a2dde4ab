/*
 * Turns a copied job row into a menu whose items forward to the model. Which items are enabled,
 * and which way the turn item goes, is settled once in the constructor; later model changes don't
 * alter an open menu. The model is held by reference and must outlive the menu.
 */
#include "Zentrova/browser/RowMenu.h"

#include "menu_baseline/Titles.h"
#include "Zentrova/model/AppModel.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

bool RowMenu::turnsOn(const JobRow &row)
{
    return !row.enabled || !row.loaded;
}

RowMenu::RowMenu(AppModel &model, JobRow row, QWidget *parent)
    : QMenu(parent), m_model(model), m_row(std::move(row))
{
    setObjectName(u"rowMenu"_s);
    // Closing deletes the menu, so one that gets popped up must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    const bool own = AppModel::offersChanges(m_row);
    const bool programs = AppModel::offersTaskActions(m_row);
    const bool turnOn = turnsOn(m_row);

    QAction *runNow = addCommand(u"Run Now"_s, "rowRunNow", own);
    QAction *turn = addCommand(turnOn ? u"Turn On"_s : u"Turn Off"_s, "rowTurn", own);
    QAction *edit = addCommand(u"Edit…"_s, "rowEdit", programs);
    QAction *exportTask = addCommand(u"Export…"_s, "rowExport", programs);
    addSeparator();
    QAction *showPlist = addCommand(u"Show Plist in Finder"_s, "rowShowPlist", true);
    QAction *copyLabel = addCommand(u"Copy Label"_s, "rowCopyLabel", true);
    addSeparator();
    QAction *deleteJob = addCommand(u"Delete…"_s, "rowDelete", own);

    connect(runNow, &QAction::triggered, this, [this] { m_model.runNow(m_row); });
    // Captures the same value that chose the title, so the click does what the item says.
    connect(turn, &QAction::triggered, this, [this, turnOn] { m_model.setEnabled(m_row, turnOn); });
    connect(edit, &QAction::triggered, this, [this] { m_model.editTask(m_row); });
    connect(exportTask, &QAction::triggered, this, [this] { m_model.exportTask(m_row); });
    connect(showPlist, &QAction::triggered, this, [this] { m_model.reveal(m_row.entry.path); });
    connect(copyLabel, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(m_row.entry.label); });
    // Only marks the row as pending; no deletion is started from here.
    connect(deleteJob, &QAction::triggered, this, [this] { m_model.setPendingDelete(m_row); });
}

// The object name is separate from the title, so "rowTurn" finds the item whether it reads "Turn
// On" or "Turn Off".
QAction *RowMenu::addCommand(const QString &title, const char *name, bool enabled)
{
    QAction *action = addAction(Titles::literal(title));
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
    return action;
}
