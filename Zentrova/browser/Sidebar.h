#pragma once
/// The main window's list of panes, in three sections with a header each: "Tasks" (My Tasks,
/// Needs a Look, All Jobs), "Look only" (Other Apps, Apple) and "Tools" (Deleted (Backups),
/// Agent & Settings). Each pane shows its title, its symbol and a count badge (a badge of 0 is
/// not drawn). Exactly one pane is always selected: clicking a section header or empty space
/// keeps the current pane, and choosing the pane already shown reports nothing. The arrow keys
/// move from pane to pane across the section headers.
///
/// Object name "sidebar"; item(pane) gives a pane's row: its title in column 0 (symbol in the
/// item's "symbol" data role, Sidebar::SymbolRole), its badge text in column 1, its pane's raw
/// value in Sidebar::PaneRole.
///
/// Example:
///     auto *sidebar = new Sidebar(parent);
///     connect(sidebar, &Sidebar::paneChosen, &model, &AppModel::setPane);
///     sidebar->setBadge(Pane::Mine, 12);

#include "Zentrova/model/Pane.h"

#include <QTreeWidget>

class Sidebar final : public QTreeWidget
{
    Q_OBJECT
public:
    enum Role { PaneRole = Qt::UserRole, SymbolRole };

    explicit Sidebar(QWidget *parent = nullptr);

    /// The title and symbol of a pane, as the sidebar, the job table's header and its empty state
    /// show them: "My Tasks" "person.crop.circle", "Needs a Look" "exclamationmark.triangle",
    /// "All Jobs" "list.bullet.rectangle", "Other Apps" "app.badge", "Apple" "apple.logo",
    /// "Deleted (Backups)" "arrow.uturn.backward.circle", "Agent & Settings"
    /// "bolt.horizontal.circle".
    static QString title(Pane pane);
    static QString symbol(Pane pane);

    QTreeWidgetItem *item(Pane pane) const;

    /// The selected pane.
    Pane currentPane() const;
    /// Selects the pane without reporting it.
    void setCurrentPane(Pane pane);

    /// Shows `count` as the pane's badge; 0 (or less) shows none.
    void setBadge(Pane pane, qsizetype count);
    /// The badge's text: the number, or empty when none is drawn.
    QString badge(Pane pane) const;

    QSize sizeHint() const override;

signals:
    /// The user chose a pane other than the current one.
    void paneChosen(Pane pane);

protected:
    /// The keys that move through the list (arrows, Home, End, Page Up, Page Down) step over the
    /// section headers to the next pane in their direction, or stay where there is none.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void selectionMoved();

    Pane m_current = Pane::Mine;
};
