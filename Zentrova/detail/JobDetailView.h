#pragma once
/// The selected job's detail, below the job table: with no selected row, the placeholder "Select a
/// job"; otherwise a header (the status symbol, the job's name, chips for its status, ownership and
/// kind, its label when that differs from the name, and the actions allowed on it), the tab picker
/// bound to AppModel::detailTab, and the chosen tab (GeneralTab, HistoryTab, ChecksTab or
/// PlistTab) in a vertical scroll area.
///
/// It reads AppModel and changes nothing itself: Run Now calls AppModel::runNow (offered for the
/// user's own jobs, enabled while the job is on and loaded), Edit calls AppModel::editTask (only
/// for tasks made in the program), the picker writes detailTab; other apps' and Apple's jobs show
/// "Look only". It is rebuilt whenever the snapshot, the selection, the detail or the tab changes;
/// a detail whose id is not the selected row's path is treated as no detail at all.
///
/// Widgets and commands, by object name: "jobDetail"; "noSelection" with "noSelectionTitle" and
/// "noSelectionDescription"; "detailHeader" with "detailStatusSymbol", "detailName",
/// "statusChip", "ownershipChip", "kindChip" (Chip), "detailLabel" (SelectableText), the QActions
/// "detailRunNow" and "detailEdit" (on "detailRunNowButton", "detailEditButton") or "lookOnly";
/// "detailTabPicker" with the checkable QActions "detailTab.overview", "detailTab.history",
/// "detailTab.checks", "detailTab.plist"; "detailScroll" (QScrollArea) holding the tab.
///
/// Example:
///     auto *detail = new JobDetailView(model);
///     mainView->setDetailView(detail);

#include "Zentrova/model/AppModel.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

class QAction;
class QActionGroup;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

class JobDetailView final : public QWidget
{
    Q_OBJECT
public:
    explicit JobDetailView(AppModel &model, QWidget *parent = nullptr);

    /// The tab being shown (a GeneralTab, HistoryTab, ChecksTab or PlistTab), none without a
    /// selected row.
    QWidget *tab() const { return m_tab; }
    /// The picker's command for `tab`.
    QAction *tabAction(AppModel::DetailTab tab) const { return m_tabActions.value(qsizetype(tab)); }

    /// The ownership chip's symbol: "hammer", "person", "app", "apple.logo".
    static QString ownershipSymbol(Ownership ownership);
    /// Teal, indigo, orange, gray.
    static QColor ownershipTint(Ownership ownership);

private:
    void rebuild();
    QWidget *makeHeader(const JobRow &row);
    void showTab(const JobRow &row);
    void updatePicker();

    AppModel &m_model;
    QStackedWidget *m_pages;
    QWidget *m_placeholder;
    QWidget *m_detailPage;
    QVBoxLayout *m_detailLayout;
    QWidget *m_header = nullptr;
    QWidget *m_picker;
    QActionGroup *m_tabGroup;
    QList<QAction *> m_tabActions;  // in the order of the tabs
    QScrollArea *m_scroll;
    QVBoxLayout *m_tabLayout;
    QWidget *m_tab = nullptr;
    // Which runs show their whole output: kept while the History tab is rebuilt, forgotten when
    // another tab is chosen.
    QSet<QString> m_openRuns;
};
