#pragma once
/// The detail's General tab: a two-column grid of cards (When it runs, What it does, Last run,
/// Conditions when the task has any, launchd), then the plist's path with the note on what the
/// program does with a job of this ownership. It uses the loaded detail only when it belongs to
/// the row; otherwise each card says what the row alone knows.
///
/// Widgets, by object name: "generalTab"; the cards "whenCard", "whatCard", "lastRunCard",
/// "conditionsCard", "launchdCard" (Card) in the grid "cardGrid"; inside them "schedule",
/// "nextRun", "agentNote", "actionSummary", "cantRead", "commandLine" (SelectableText),
/// "inFolder", "lastRunStart", "lastRunOutcome", "lastRunTook", "launchdStatus", "launchdCaption",
/// "condition" (one per line, its symbol in "symbol"), "skippedLine", "launchdState",
/// "launchdStarted", "launchdProcess", "launchdLoaded", "launchdOff"; PathLines ("pathLine");
/// below the grid "plistSection" with "ownershipNote".
///
/// Example: auto *tab = new GeneralTab(model, *model.selectedRow(), parent);

#include "Zentrova/model/JobRow.h"

#include <QWidget>

class AppModel;

class GeneralTab final : public QWidget
{
    Q_OBJECT
public:
    /// `model` must outlive the tab.
    GeneralTab(AppModel &model, const JobRow &row, QWidget *parent = nullptr);

    /// Whether the row gets a Conditions card: a task that asks for AC power, a network, idle
    /// time or an hour window, or that tries again after a failure.
    static bool showsConditions(const JobRow &row);
};
