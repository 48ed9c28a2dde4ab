/*
 * Builds a two-column tree from a fixed table of sections and panes and keeps one pane selected in
 * it. Each pane's row carries the pane's raw value, which item() searches for and selectionMoved()
 * turns back into a Pane. A click or key changes the tree's selection first; selectionMoved() then
 * either takes it into m_current and emits paneChosen, or puts the selection of m_current back.
 * setCurrentPane() works the other way, from m_current to the tree, and reports nothing.
 */
#include "Zentrova/browser/Sidebar.h"

#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/Tints.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

static const int sidebarMinimumWidth = 190;
static const int sidebarIdealWidth = 210;
static const int rowIndentation = 8;

namespace {

struct Section {
    // Plain ASCII: the constructor reads it with fromLatin1(), which would garble a UTF-8
    // character.
    const char *title;
    QList<Pane> panes;
};

// The order here is the order on screen, for the sections and for the panes within them.
const QList<Section> &sections()
{
    static const QList<Section> all{
        {"Tasks", {Pane::Mine, Pane::Failing, Pane::All}},
        {"Look only", {Pane::OtherApps, Pane::Apple}},
        {"Tools", {Pane::Backups, Pane::Agent}},
    };
    return all;
}

// Draws a selected pane's symbol in the selection's text colour, as the pane's title is drawn: the
// theme's dark symbol, or the style's tint of it, does not read on the selection.
class SidebarDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Section headers carry no symbol in this role, so they leave here with the base class's
        // option unchanged, as unselected rows do.
        const QString symbol = index.data(Sidebar::SymbolRole).toString();
        if (symbol.isEmpty() || !(option->state & QStyle::State_Selected))
            return;
        // Disabled is tested first, so it wins over Active. The group picks the highlighted text
        // colour that fits the row's state, for instance the Inactive one when the window is in
        // the background.
        const QPalette::ColorGroup group = !(option->state & QStyle::State_Enabled) ? QPalette::Disabled
            : (option->state & QStyle::State_Active)                                ? QPalette::Active
                                                                                    : QPalette::Inactive;
        // The pixmap is made for the widget's pixel density so that it stays sharp; without a
        // widget it is drawn at 1.0.
        const double scale = option->widget ? option->widget->devicePixelRatioF() : 1.0;
        const QPixmap pixmap = Tints::symbolPixmap(symbol, option->decorationSize.height(),
                                                   option->palette.color(group, QPalette::HighlightedText), scale);
        // The selected mode's own picture, so the style draws it as it is.
        QIcon icon;
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(pixmap, QIcon::Selected);
        option->icon = icon;
    }
};

} // namespace

QString Sidebar::title(Pane pane)
{
    // There is no default case, so a compiler that checks switches can point out a pane without a
    // title. The empty string after the switch covers a value outside the enum.
    switch (pane) {
    case Pane::Mine: return u"My Tasks"_s;
    case Pane::Failing: return u"Needs a Look"_s;
    case Pane::All: return u"All Jobs"_s;
    case Pane::OtherApps: return u"Other Apps"_s;
    case Pane::Apple: return u"Apple"_s;
    case Pane::Backups: return u"Deleted (Backups)"_s;
    case Pane::Agent: return u"Agent & Settings"_s;
    }
    return {};
}

QString Sidebar::symbol(Pane pane)
{
    switch (pane) {
    case Pane::Mine: return u"person.crop.circle"_s;
    case Pane::Failing: return u"exclamationmark.triangle"_s;
    case Pane::All: return u"list.bullet.rectangle"_s;
    case Pane::OtherApps: return u"app.badge"_s;
    case Pane::Apple: return u"apple.logo"_s;
    case Pane::Backups: return u"arrow.uturn.backward.circle"_s;
    case Pane::Agent: return u"bolt.horizontal.circle"_s;
    }
    return {};
}

Sidebar::Sidebar(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(u"sidebar"_s);
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(rowIndentation);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setFrameShape(QFrame::NoFrame);
    setMinimumWidth(sidebarMinimumWidth);
    setFocusPolicy(Qt::StrongFocus);
    // A view does not own its delegate, so the sidebar is passed as the parent that deletes it.
    setItemDelegate(new SidebarDelegate(this));
    // A tree's header stretches its last column by default. That is turned off so that the title
    // column takes the spare width and the badge column stays as wide as its text.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    QFont sectionFont = font();
    sectionFont.setWeight(QFont::DemiBold);
    const QColor secondary = Tints::secondary(palette());
    for (const Section &section : sections()) {
        auto *header = new QTreeWidgetItem(this, {QString::fromLatin1(section.title)});
        // Without ItemIsSelectable a click cannot select the header, and moveCursor() recognises
        // by the same missing flag that it has to step over it.
        header->setFlags(Qt::ItemIsEnabled);
        header->setFont(0, sectionFont);
        header->setForeground(0, secondary);
        // Spanning is a setting of the view, so it works only once the item is in the tree, which
        // the constructor call above has seen to.
        header->setFirstColumnSpanned(true);
        for (Pane pane : section.panes) {
            auto *row = new QTreeWidgetItem(header, {title(pane), QString()});
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            row->setIcon(0, Symbols::icon(symbol(pane)));
            row->setData(0, PaneRole, Panes::rawValue(pane));
            row->setData(0, SymbolRole, symbol(pane));
            row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            row->setForeground(1, secondary);
        }
    }
    // This has to follow the loop, as it opens only the items that exist, and the user has no way
    // to unfold a section.
    expandAll();
    setCurrentPane(m_current);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &Sidebar::selectionMoved);
}

// Gives null when no row carries the pane's raw value; the callers here check for it.
QTreeWidgetItem *Sidebar::item(Pane pane) const
{
    const QString raw = Panes::rawValue(pane);
    for (int s = 0; s < topLevelItemCount(); ++s) {
        QTreeWidgetItem *section = topLevelItem(s);
        for (int r = 0; r < section->childCount(); ++r) {
            if (section->child(r)->data(0, PaneRole).toString() == raw)
                return section->child(r);
        }
    }
    return nullptr;
}

Pane Sidebar::currentPane() const
{
    return m_current;
}

void Sidebar::setCurrentPane(Pane pane)
{
    m_current = pane;
    // With the sidebar's own signals blocked, itemSelectionChanged does not reach
    // selectionMoved(), so no paneChosen goes out and selectionMoved() can call this without being
    // entered again. The selection model still signals to the view, which repaints as usual.
    const QSignalBlocker blocker(this);
    if (QTreeWidgetItem *row = item(pane)) {
        setCurrentItem(row);
        // Current and selected are separate states in Qt, and a row can be current after it was
        // deselected, so the selection is asked for by itself.
        row->setSelected(true);
    }
}

void Sidebar::setBadge(Pane pane, qsizetype count)
{
    if (QTreeWidgetItem *row = item(pane))
        row->setText(1, count > 0 ? QString::number(count) : QString());
}

QString Sidebar::badge(Pane pane) const
{
    const QTreeWidgetItem *row = item(pane);
    return row ? row->text(1) : QString();
}

QSize Sidebar::sizeHint() const
{
    return QSize(sidebarIdealWidth, QTreeWidget::sizeHint().height());
}

QModelIndex Sidebar::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // The sections neither fold nor hold columns to move through.
    if (cursorAction == MoveLeft || cursorAction == MoveRight)
        return currentIndex();
    QModelIndex index = QTreeWidget::moveCursor(cursorAction, modifiers);
    // Home lands on the first header, so it looks onwards; End and the upward moves look back.
    const bool onwards = cursorAction == MoveDown || cursorAction == MoveNext || cursorAction == MovePageDown
        || cursorAction == MoveHome;
    // From Apple, Down first gives the "Tools" header, which is not selectable, and indexBelow()
    // then gives Backups.
    while (index.isValid() && !(model()->flags(index) & Qt::ItemIsSelectable))
        index = onwards ? indexBelow(index) : indexAbove(index);
    // From Mine, Up gives the "Tasks" header with nothing above it, so the index turns invalid and
    // the current row is kept.
    return index.isValid() ? index : currentIndex();
}

void Sidebar::selectionMoved()
{
    const QList<QTreeWidgetItem *> chosen = selectedItems();
    // Single selection leaves at most one row to read. An empty selection and a raw value that
    // names no pane both end as nullopt.
    const std::optional<Pane> pane =
        chosen.isEmpty() ? std::nullopt : Panes::fromRawValue(chosen.first()->data(0, PaneRole).toString());
    if (!pane) {
        // Nothing selected is not a choice: the shown pane stays selected.
        setCurrentPane(m_current);
        return;
    }
    if (*pane == m_current)
        return;
    // Stored before the signal, so a slot that asks currentPane() already gets the new pane.
    m_current = *pane;
    emit paneChosen(*pane);
}
