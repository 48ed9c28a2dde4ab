#pragma once
/// The detail's "Why Didn't It Run?" tab: the job checks' findings of the loaded detail (only when
/// it belongs to the row), in the order the checks gave them, each as a card tinted by its
/// severity with its symbol, title, detail and, when the finding has one, its one-click fix, which
/// calls AppModel::applyFix with the fix and the row. While there are no findings (the checks
/// always give one, so the detail is still loading) it shows a small busy indicator instead.
///
/// Widgets and commands, by object name: "checksTab"; per finding a "findingCard" (its accessible
/// name "<Problem|Warning|Note|OK>: <title>. <detail>") holding "findingSymbol", "findingTitle"
/// (ElidedLabel), "findingDetail" (SelectableText) and, with a fix, the QAction "applyFix" on
/// "applyFixButton"; "checksLoading" (QProgressBar) while there are none.
///
/// Example: auto *tab = new ChecksTab(model, *model.selectedRow(), parent);

#include "checks/Finding.h"
#include "Zentrova/model/JobRow.h"

#include <QColor>
#include <QString>
#include <QWidget>

class AppModel;

class ChecksTab final : public QWidget
{
    Q_OBJECT
public:
    /// `model` must outlive the tab.
    ChecksTab(AppModel &model, const JobRow &row, QWidget *parent = nullptr);

    /// "xmark.octagon.fill", "exclamationmark.triangle.fill", "info.circle", "checkmark.seal.fill".
    static QString symbol(Finding::Severity severity);
    /// Red, orange, blue, green.
    static QColor tint(Finding::Severity severity);
};
