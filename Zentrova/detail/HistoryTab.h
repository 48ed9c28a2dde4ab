#pragma once
/// The detail's History tab: the runs of the loaded detail (only when it belongs to the row),
/// newest first, under a summary line ("12 runs, newest first; 2 failed, 3 skipped by
/// conditions") with Clear History for the user's own jobs, which calls AppModel::clearHistory.
/// With no runs it shows a card that says why ("launchd keeps no run history" for a job that is
/// not a task, "No runs yet" for a task) with the job's log files as path lines.
///
/// Which runs show their whole output is handed in and reported back (openRunsChanged), so it
/// outlives the tab being rebuilt when the model changes; runs that are no longer listed drop out.
///
/// Widgets and commands, by object name: "historyTab"; "historySummary" (ElidedLabel); the QAction
/// "clearHistory" on "clearHistoryButton"; one RunRow per run ("runRow"); "noRunsCard" (Card)
/// with "noRunsText" and a PathLine per log file.
///
/// Example:
///     auto *tab = new HistoryTab(model, row, openRuns, parent);
///     connect(tab, &HistoryTab::openRunsChanged, this, [this](const QSet<QString> &open) { m_open = open; });

#include "Zentrova/model/JobRow.h"

#include <QSet>
#include <QString>
#include <QWidget>

class AppModel;

class HistoryTab final : public QWidget
{
    Q_OBJECT
public:
    /// `openRuns`: the ids of the runs whose whole output shows. `model` must outlive the tab.
    HistoryTab(AppModel &model, const JobRow &row, const QSet<QString> &openRuns, QWidget *parent = nullptr);

    /// The ids of the listed runs whose whole output shows.
    const QSet<QString> &openRuns() const { return m_openRuns; }

signals:
    void openRunsChanged(const QSet<QString> &openRuns);

private:
    QSet<QString> m_openRuns;
};
