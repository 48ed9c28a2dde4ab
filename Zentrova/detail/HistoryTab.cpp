/*
 * Fills the History tab once, in the constructor, from the model's loaded detail. Runs of a detail
 * that belongs to another row are ignored; with none left to list, a card with an explanation and
 * the job's log paths takes their place and the constructor ends early. Otherwise a summary line
 * comes first, then one row per run in the order of the list. Each row reports being opened or
 * closed, which updates the set of open ids and passes the whole set on to the owner. Later model
 * changes aren't followed here: the owner builds a new tab.
 */
#include "Zentrova/detail/HistoryTab.h"

#include "launchd/Brand.h"
#include "Zentrova/detail/DetailParts.h"
#include "Zentrova/detail/DetailTexts.h"
#include "Zentrova/detail/PathLine.h"
#include "Zentrova/detail/RunRow.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/widgets/Card.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Tints.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static const int historyTabStackSpacing = 10;
static const int historyTabCardSpacing = 8;
static const int explanationLines = 4;

// The presence of `row.task` picks both the explanation and the title, so the two can't disagree.
// `content` starts without a parent and is handed to the Card; a job without log paths gets the
// text alone.
static QWidget *noRunsCard(AppModel &model, const JobRow &row, QWidget *parent)
{
    const bool task = row.task.has_value();
    QVBoxLayout *lines = nullptr;
    QWidget *content = DetailParts::stack(historyTabCardSpacing, nullptr, &lines);
    const QString explanation = task
        ? u"Each run is listed here with its result and the last lines it printed. Click Run Now to try it."_s
        : u"Only tasks made in "_s + Brand::name()
            + u" record each run (start, end, exit code and the last lines of output). For this job, its own log "
              "is the best record."_s;
    ElidedLabel *text = DetailParts::label(explanation, TextStyle::Body, content, std::nullopt, explanationLines);
    text->setObjectName(u"noRunsText"_s);
    lines->addWidget(text);
    for (const QString &path : DetailTexts::logPaths(row.entry))
        lines->addWidget(new PathLine(model, path, content));
    const QString title = task ? u"No runs yet"_s : u"launchd keeps no run history"_s;
    auto *card = new Card(title, u"clock"_s, Tints::secondary(parent->palette()), content, parent);
    card->setObjectName(u"noRunsCard"_s);
    return card;
}

HistoryTab::HistoryTab(AppModel &model, const JobRow &row, const QSet<QString> &openRuns, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"historyTab"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(historyTabStackSpacing);

    // The model can still hold the detail of another job, whose runs must not be listed under this
    // row.
    const bool belongs = model.detail() && model.detail()->belongsTo(row);
    const QList<RunRecord> runs = belongs ? model.detail()->runs : QList<RunRecord>{};
    // Returning here leaves `m_openRuns` empty, so an owner that reads `openRuns()` back lets go
    // of the ids it passed in.
    if (runs.isEmpty()) {
        stack->addWidget(noRunsCard(model, row, this));
        return;
    }

    auto *summary = new QHBoxLayout;
    ElidedLabel *text = DetailParts::label(DetailTexts::historySummary(runs), TextStyle::Body, this,
                                           Tints::secondary(palette()));
    text->setObjectName(u"historySummary"_s);
    summary->addWidget(text, 1);
    if (AppModel::offersChanges(row)) {
        QAction *clear = DetailParts::action(u"clearHistory"_s, u"Clear History"_s, std::nullopt, this);
        // `row` is captured by value because the reference handed to the constructor need not live
        // until the click.
        connect(clear, &QAction::triggered, this, [&model, row] { model.clearHistory(row); });
        summary->addWidget(DetailParts::button(clear, this));
    }
    stack->addLayout(summary);

    // Only the newest run can be the one running: an earlier run without an end was stopped
    // before it finished, whatever runs now.
    bool running = row.status == RowStatus::Running;
    const AppServices &services = model.services();
    for (const RunRecord &run : runs) {
        // An id gets into `m_openRuns` only through a listed run: {6.run, 2.run} with runs 6, 5, 4
        // and 3 leaves {6.run}. This happens without a signal, so the owner has to ask for the
        // result.
        const bool open = openRuns.contains(run.id);
        if (open)
            m_openRuns.insert(run.id);
        auto *runRow = new RunRow(run, running, open, services.locale, services.timeZone, this);
        running = false;
        // The id is copied because `run` refers into a list that ends with the constructor.
        connect(runRow, &RunRow::openChanged, this, [this, id = run.id](bool isOpen) {
            if (isOpen)
                m_openRuns.insert(id);
            else
                m_openRuns.remove(id);
            emit openRunsChanged(m_openRuns);
        });
        stack->addWidget(runRow);
    }
}
