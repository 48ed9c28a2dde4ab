#pragma once
/// One run of a job in the History tab: on a background of its outcome's colour, the outcome
/// symbol, the start (date and time with seconds), a chip with the outcome, a chip with the try
/// ("Try 2 of 3") when there were several, the time it took, and a Show Output / Hide Output
/// button; under them the output: its last two non-empty lines while closed, all of it while open,
/// always as plain text. A skipped run shows neither duration nor output.
///
/// Widgets and commands, by object name: "runRow"; "runSymbol" (QLabel, "symbol"), "runStart",
/// "runChip" and "tryChip" (Chip), "runDuration"; the QAction "toggleOutput" on
/// "toggleOutputButton"; "runOutput" (SelectableText) in "outputBlock".
///
/// Example:
///     auto *run = new RunRow(record, row.status == RowStatus::Running, /*open=*/false, locale, zone, parent);
///     connect(run, &RunRow::openChanged, this, [](bool open) { ... });

#include "tasks/RunRecord.h"

#include <QColor>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QWidget>

class QAction;
class SelectableText;

class RunRow final : public QWidget
{
    Q_OBJECT
public:
    /// `running`: the job runs now, which makes an unfinished run "Running" rather than "Didn't
    /// finish". `open`: whether the whole output shows. The start is written in `locale` and `zone`.
    RunRow(const RunRecord &run, bool running, bool open, const QLocale &locale, const QTimeZone &zone,
           QWidget *parent = nullptr);

    const RunRecord &run() const { return m_run; }
    bool isOpen() const { return m_open; }
    /// Shows the whole output or its last two lines; emits openChanged when that changes.
    void setOpen(bool open);

    /// Whether the run has output to show: some output, and it was not skipped.
    static bool showsOutput(const RunRecord &run);
    /// "forward.circle" skipped, "play.circle.fill" unfinished while running, "questionmark.circle"
    /// unfinished otherwise, "xmark.circle.fill" failed, "checkmark.circle.fill" any other.
    static QString symbol(const RunRecord &run, bool running);
    /// Gray, blue, orange, red, green, in the order of symbol().
    static QColor tint(const RunRecord &run, bool running);

signals:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showOutput();

    RunRecord m_run;
    QString m_output;  // the output as shown, control characters made visible
    bool m_open = false;
    QColor m_tint;
    QAction *m_toggle = nullptr;
    SelectableText *m_outputText = nullptr;
};
