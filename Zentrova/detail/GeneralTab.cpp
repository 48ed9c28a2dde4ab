/*
 * Builds the General tab of a job: a grid of cards two wide, then the plist's path with a note on
 * who owns the job. The constructor does all the work once, from the row it is given and, when the
 * model's loaded detail belongs to that row, from the detail too. Each card function stacks its
 * lines in a CardLines and hands that widget to a Card. The cards read the row when there is no
 * detail, so the tab can be shown before the detail is loaded.
 */
#include "Zentrova/detail/GeneralTab.h"

#include "launchd/Brand.h"
#include "launchd/Words.h"
#include "Zentrova/detail/DetailParts.h"
#include "Zentrova/detail/DetailTexts.h"
#include "Zentrova/detail/PathLine.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/widgets/Card.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/SelectableText.h"
#include "Zentrova/widgets/Tints.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static const int gridSpacing = 12;
static const int cardLineSpacing = 4;
static const int sectionSpacing = 6;
// Upper limits for the longer texts; a label over its limit is cut with "…".
static const int summaryLines = 3;
static const int commandLines = 4;
static const int captionLines = 3;
static const int noteLines = 3;

namespace {

// The content of one card: lines stacked one under the other.
class CardLines
{
public:
    // With a null parent the widget belongs to nobody until it is passed on, and this class never
    // deletes it, so each card function must hand it to its Card.
    explicit CardLines(QWidget *parent) : m_widget(DetailParts::stack(cardLineSpacing, parent, &m_layout)) {}

    QWidget *widget() const { return m_widget; }

    // The label is returned already placed in the stack. Its object name lets it be found among
    // the card's children.
    ElidedLabel *text(const QString &name, const QString &text, std::optional<QColor> color = std::nullopt,
                      TextStyle style = TextStyle::Body, int lines = 2,
                      std::optional<QFont::Weight> weight = std::nullopt)
    {
        ElidedLabel *label = DetailParts::label(text, style, m_widget, color, lines, weight);
        label->setObjectName(name);
        m_layout->addWidget(label);
        return label;
    }

    void add(QWidget *widget) { m_layout->addWidget(widget); }

    // A text with a symbol beside it, as a label of the platform shows its icon and title.
    void symbolText(const QString &name, const QString &text, const QString &symbol, const QColor &tint)
    {
        auto *line = new QWidget(m_widget);
        line->setObjectName(name);
        line->setProperty("symbol", symbol);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // The symbol is as tall as one line of text, so it scales with the font.
        const int size = QFontMetrics(line->font()).height();
        // Aligned to the top, the symbol stays beside the first line when the text wraps to a
        // second.
        row->addWidget(DetailParts::symbol(symbol, size, tint, line), 0, Qt::AlignTop);
        ElidedLabel *label = DetailParts::label(text, TextStyle::Body, line, std::nullopt, 2);
        row->addWidget(label, 1);
        // The symbol and the text are separate widgets, so the line that holds them carries the
        // text as its accessible name.
        line->setAccessibleName(text);
        m_layout->addWidget(line);
    }

private:
    // Must stay declared before m_widget. Members are initialised in this order, and the call that
    // makes m_widget writes the layout here; the other way round, the nullptr would overwrite it.
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_widget;
};

// The cards pass the tab as the widget, since their own line widget has no parent yet whose
// palette it could take.
QColor secondary(const QWidget *widget)
{
    return Tints::secondary(widget->palette());
}

Card *whenItRuns(AppModel &model, const JobRow &row, QWidget *parent)
{
    CardLines lines(nullptr);
    lines.text(u"schedule"_s, row.schedule, std::nullopt, TextStyle::Body, 4, QFont::Medium);
    // A known next run wins. Otherwise a note appears only for a task whose trigger depends on the
    // agent; other jobs show the schedule alone.
    if (row.nextRun) {
        const AppServices &services = model.services();
        lines.text(u"nextRun"_s,
                   u"Next: "_s + DetailTexts::completeDateTime(*row.nextRun, services.locale, services.timeZone),
                   secondary(parent));
    } else if (row.task && Trigger::needsAgent(row.task->trigger.kind())) {
        if (model.agentRunning())
            lines.text(u"agentNote"_s, Brand::agentName() + u" is watching for it."_s, secondary(parent));
        else
            lines.text(u"agentNote"_s, u"Needs "_s + Brand::agentName() + u", which is off."_s, Tints::orange());
    }
    auto *card = new Card(u"When it runs"_s, u"calendar.badge.clock"_s, Tints::blue(), lines.widget(), parent);
    card->setObjectName(u"whenCard"_s);
    return card;
}

Card *whatItDoes(AppModel &model, const JobRow &row, QWidget *parent)
{
    CardLines lines(nullptr);
    // A task is described by its own action summary, even though its entry may hold a job as well.
    // The command line is for jobs without a task, and the test for a missing job comes before it
    // because the job is dereferenced there.
    if (row.task) {
        // Drawn in the order it runs: bidirectional controls and other invisible characters as codes.
        lines.text(u"actionSummary"_s, SelectableText::displayable(row.task->action.summary(model.services().home)),
                   std::nullopt, TextStyle::Body, summaryLines);
        // Opening an app, a file or a folder and running a script name a file; a command or a
        // Shortcut does not.
        if (const auto path = row.task->action.path())
            lines.add(new PathLine(model, *path, lines.widget()));
    } else if (!row.entry.job) {
        lines.text(u"cantRead"_s, u"Can't read the plist."_s, secondary(parent));
    } else {
        SelectableText *command = DetailParts::selectable(DetailTexts::commandLine(*row.entry.job), TextStyle::Callout,
                                                          lines.widget(), /*monospaced=*/true, std::nullopt, commandLines);
        command->setObjectName(u"commandLine"_s);
        lines.add(command);
    }
    // Applies to tasks and other jobs alike. The job is tested again because the branches above
    // can be passed without one.
    if (row.entry.job && row.entry.job->workingDirectory) {
        lines.text(u"inFolder"_s, u"In folder"_s, secondary(parent), TextStyle::Caption);
        lines.add(new PathLine(model, *row.entry.job->workingDirectory, lines.widget()));
    }
    auto *card = new Card(u"What it does"_s, u"terminal"_s, Tints::purple(), lines.widget(), parent);
    card->setObjectName(u"whatCard"_s);
    return card;
}

Card *lastRun(AppModel &model, const JobRow &row, const Detail *detail, QWidget *parent)
{
    CardLines lines(nullptr);
    // Recorded runs come first, as they have times. Without them the card falls back on what the
    // row knows from launchd: not loaded, loaded with no exit status yet, or the last status
    // alone.
    if (detail && !detail->runs.isEmpty()) {
        // The newest run, as the list is ordered newest first.
        const RunRecord &run = detail->runs.first();
        const AppServices &services = model.services();
        lines.text(u"lastRunStart"_s, DetailTexts::abbreviatedDateTime(run.start, services.locale, services.timeZone),
                   std::nullopt, TextStyle::Body, 1, QFont::Medium);
        // Failure is tested before the skip, so red wins over orange.
        const QColor outcome = run.failed() ? Tints::red() : run.wasSkipped() ? Tints::orange() : secondary(parent);
        lines.text(u"lastRunOutcome"_s, DetailTexts::lastRunOutcome(run, row.status == RowStatus::Running), outcome);
        if (const auto seconds = run.duration())
            lines.text(u"lastRunTook"_s, u"Took "_s + Words::duration(*seconds), secondary(parent));
    } else if (!row.loaded) {
        lines.text(u"launchdStatus"_s, u"Not loaded, so it hasn't run since login."_s, secondary(parent));
    } else if (!row.loaded->lastExit) {
        lines.text(u"launchdStatus"_s, u"Hasn't run since it was loaded."_s, secondary(parent));
    } else {
        // Both optionals were tested by the branches above, so they hold a value here.
        const qint64 status = *row.loaded->lastExit;
        lines.text(u"launchdStatus"_s, Words::exitStatus(status), status != 0 ? Tints::red() : secondary(parent));
        lines.text(u"launchdCaption"_s,
                   u"launchd's last status. It keeps no times; tasks made in "_s + Brand::name()
                       + u" record every run."_s,
                   secondary(parent), TextStyle::Caption, captionLines);
    }
    // The icon's tint comes from the row's last exit, not from the run shown in the card. A
    // missing exit status gives green, just as 0 does.
    const bool failed = row.lastExit && *row.lastExit != 0;
    auto *card = new Card(u"Last run"_s, u"clock.arrow.circlepath"_s, failed ? Tints::red() : Tints::green(),
                          lines.widget(), parent);
    card->setObjectName(u"lastRunCard"_s);
    return card;
}

// Needs a row with a task, which is dereferenced untested. The constructor calls it only after
// showsConditions has returned true, and that is false without a task.
Card *conditions(const JobRow &row, const Detail *detail, QWidget *parent)
{
    CardLines lines(nullptr);
    const QColor tint = Tints::orange();
    for (const QString &condition : row.task->conditions.summary())
        lines.symbolText(u"condition"_s, condition, u"checkmark.circle"_s, tint);
    if (const auto retry = row.task->retry.summary())
        lines.symbolText(u"condition"_s, *retry, u"arrow.clockwise"_s, tint);
    // The skipped line needs the run history, so it is left out until the detail is there, and
    // also when none of the newest runs was skipped.
    if (detail) {
        if (const auto skipped = DetailTexts::skippedLine(detail->runs))
            lines.text(u"skippedLine"_s, *skipped, secondary(parent), TextStyle::Caption);
    }
    auto *card = new Card(u"Conditions"_s, u"checklist"_s, tint, lines.widget(), parent);
    card->setObjectName(u"conditionsCard"_s);
    return card;
}

Card *launchd(const JobRow &row, const Detail *detail, QWidget *parent)
{
    CardLines lines(nullptr);
    // The state is the least this branch needs; run count and process id are added when known. A
    // detail without a state falls back on the row, and only there is "Turned off" shown.
    if (detail && detail->info && detail->info->state) {
        const PrintInfo &info = *detail->info;
        lines.text(u"launchdState"_s, u"State: "_s + *info.state);
        if (info.runs)
            lines.text(u"launchdStarted"_s, DetailTexts::startedLine(*info.runs), secondary(parent));
        if (info.pid)
            lines.text(u"launchdProcess"_s, u"Process "_s + QString::number(*info.pid), secondary(parent));
    } else {
        lines.text(u"launchdLoaded"_s, DetailTexts::loadedLine(row.loaded));
        if (!row.enabled)
            lines.text(u"launchdOff"_s, u"Turned off"_s, secondary(parent));
    }
    auto *card = new Card(u"launchd"_s, u"gearshape.2"_s, Tints::gray(), lines.widget(), parent);
    card->setObjectName(u"launchdCard"_s);
    return card;
}

} // namespace

bool GeneralTab::showsConditions(const JobRow &row)
{
    if (!row.task)
        return false;
    const TaskConditions &asked = row.task->conditions;
    // One condition is enough. A task with no conditions but a retry count of 2 gets the card too,
    // since the card also lists the retry.
    return asked.acPower || asked.network || asked.idleMinutes || asked.window || row.task->retry.count > 0;
}

GeneralTab::GeneralTab(AppModel &model, const JobRow &row, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"generalTab"_s);
    // Points into the model's own detail and is used only while the constructor runs. A detail
    // left from another job gives null, so its runs never appear under this row.
    const Detail *detail = model.detail() && model.detail()->belongsTo(row) ? &*model.detail() : nullptr;

    // The order here is the order in the grid, read left to right and then down.
    QList<Card *> cards{whenItRuns(model, row, this), whatItDoes(model, row, this), lastRun(model, row, detail, this)};
    if (showsConditions(row))
        cards.append(conditions(row, detail, this));
    cards.append(launchd(row, detail, this));

    auto *grid = new QGridLayout;
    grid->setObjectName(u"cardGrid"_s);
    grid->setHorizontalSpacing(gridSpacing);
    grid->setVerticalSpacing(gridSpacing);
    // Equal stretch on both columns shares the spare width evenly.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Four cards fill two rows. With the conditions card there are five, and launchd at index 4
    // goes to row 2, column 0. Aligned to the top, a short card isn't stretched to the height of
    // its neighbour.
    for (qsizetype i = 0; i < cards.size(); ++i)
        grid->addWidget(cards[i], int(i / 2), int(i % 2), Qt::AlignTop);

    QVBoxLayout *section = nullptr;
    QWidget *plist = DetailParts::stack(sectionSpacing, this, &section);
    plist->setObjectName(u"plistSection"_s);
    section->addWidget(DetailParts::label(u"Plist"_s, TextStyle::Headline, plist));
    section->addWidget(new PathLine(model, row.entry.path, plist));
    ElidedLabel *note = DetailParts::label(DetailTexts::ownershipNote(row.entry.ownership), TextStyle::Callout, plist,
                                           secondary(this), noteLines);
    note->setObjectName(u"ownershipNote"_s);
    section->addWidget(note);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(gridSpacing);
    // The grid was made without a parent; adding it here puts it under the tab's layout, which
    // then owns it.
    stack->addLayout(grid);
    stack->addWidget(plist);
}
