/*
 * Draws one run as a tinted rounded row: a line of symbol, start, chips and duration, and below it
 * the output when there is some to show. The constructor builds every widget from its own copy of
 * the run, and afterwards only the open state changes. A click on the toggle goes through setOpen
 * to showOutput, which rewrites the toggle's title and the output text, and then to the
 * openChanged signal. The toggle and the output widget exist together or not at all, and both are
 * null when there is no output to show.
 */
#include "Zentrova/detail/RunRow.h"

#include "launchd/Words.h"
#include "menu_baseline/Titles.h"
#include "Zentrova/detail/DetailParts.h"
#include "Zentrova/detail/DetailTexts.h"
#include "Zentrova/widgets/Chip.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/RoundedBox.h"
#include "Zentrova/widgets/SelectableText.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static const int runRowPadding = 10;
static const int runRowStackSpacing = 6;
static const int lineSpacing = 10;
static const double radius = 10;
static const double runRowFillOpacity = 0.05;
static const int outputPadding = 8;
static const double outputRadius = 6;
static const double outputFillOpacity = 0.04;
static const int closedLines = 2;

bool RunRow::showsOutput(const RunRecord &run)
{
    return !run.output.isEmpty() && !run.wasSkipped();
}

// The order of the tests decides: a skipped run counts as skipped whatever else holds, and an
// unfinished one is never tested for failure. `running` matters only for an unfinished run, so a
// finished run of a job that is running again keeps its own symbol.
QString RunRow::symbol(const RunRecord &run, bool running)
{
    if (run.wasSkipped())
        return u"forward.circle"_s;
    if (run.isUnfinished())
        return running ? u"play.circle.fill"_s : u"questionmark.circle"_s;
    if (run.failed())
        return u"xmark.circle.fill"_s;
    return u"checkmark.circle.fill"_s;
}

// Tests in the same order as symbol(), and has to keep doing so, or a row would pair one outcome's
// symbol with another's colour.
QColor RunRow::tint(const RunRecord &run, bool running)
{
    if (run.wasSkipped())
        return Tints::gray();
    if (run.isUnfinished())
        return running ? Tints::blue() : Tints::orange();
    if (run.failed())
        return Tints::red();
    return Tints::green();
}

RunRow::RunRow(const RunRecord &run, bool running, bool open, const QLocale &locale, const QTimeZone &zone,
               QWidget *parent)
    : QWidget(parent), m_run(run), m_output(SelectableText::displayable(run.output)), m_open(open),
      m_tint(tint(run, running))
{
    setObjectName(u"runRow"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(runRowPadding, runRowPadding, runRowPadding, runRowPadding);
    stack->setSpacing(runRowStackSpacing);

    auto *line = new QHBoxLayout;
    line->setSpacing(lineSpacing);
    // The symbol is sized to the height of the row's font, so it follows a larger or smaller text
    // setting.
    const int size = QFontMetrics(font()).height();
    QLabel *icon = DetailParts::symbol(symbol(run, running), size, m_tint, this);
    icon->setObjectName(u"runSymbol"_s);
    line->addWidget(icon, 0, Qt::AlignVCenter);
    const QString start = DetailTexts::abbreviatedDateTime(run.start, locale, zone, /*seconds=*/true);
    ElidedLabel *startLabel = DetailParts::label(start, TextStyle::Body, this);
    startLabel->setObjectName(u"runStart"_s);
    startLabel->setFont(TextStyles::monospacedDigits(startLabel->font()));
    // The minimum is measured after the font is set, since monospaced digits can change the width.
    // It keeps a narrow row from squeezing the start time.
    startLabel->setMinimumWidth(startLabel->sizeHint().width());
    line->addWidget(startLabel, 0, Qt::AlignVCenter);
    const QString outcome = DetailTexts::runChipText(run, running);
    auto *chip = new Chip(outcome, std::nullopt, m_tint, this);
    chip->setObjectName(u"runChip"_s);
    line->addWidget(chip, 0, Qt::AlignVCenter);
    // Collects the texts in the order they appear on the line. Each optional part is added only
    // where its widget is made, so the accessible name matches what is visible.
    QStringList spoken{start, outcome};
    if (const auto tries = run.tryText()) {
        auto *tryChip = new Chip(*tries, u"arrow.clockwise"_s, Tints::purple(), this);
        tryChip->setObjectName(u"tryChip"_s);
        line->addWidget(tryChip, 0, Qt::AlignVCenter);
        spoken.append(*tries);
    }
    // The duration is optional, and a skipped run hides it even when it has one.
    if (const auto seconds = run.duration(); seconds && !run.wasSkipped()) {
        const QString took = Words::duration(*seconds);
        ElidedLabel *duration = DetailParts::label(took, TextStyle::Body, this, Tints::secondary(palette()));
        duration->setObjectName(u"runDuration"_s);
        duration->setFont(TextStyles::monospacedDigits(duration->font()));
        duration->setMinimumWidth(duration->sizeHint().width());
        line->addWidget(duration, 0, Qt::AlignVCenter);
        spoken.append(took);
    }
    line->addStretch(1);
    if (showsOutput(run)) {
        // The title is empty here because showOutput() sets it from the open state at the end of
        // the constructor.
        m_toggle = DetailParts::action(u"toggleOutput"_s, QString(), std::nullopt, this);
        connect(m_toggle, &QAction::triggered, this, [this] { setOpen(!m_open); });
        line->addWidget(DetailParts::button(m_toggle, this, /*borderless=*/true), 0, Qt::AlignVCenter);
    }
    stack->addLayout(line);

    if (showsOutput(run)) {
        auto *block = new RoundedBox(Tints::faded(Tints::primary(palette()), outputFillOpacity), outputRadius,
                                     outputPadding, this);
        block->setObjectName(u"outputBlock"_s);
        m_outputText = DetailParts::selectable(QString(), TextStyle::Caption, block, /*monospaced=*/true,
                                               Tints::secondary(palette()));
        m_outputText->setObjectName(u"runOutput"_s);
        block->stack()->addWidget(m_outputText);
        stack->addWidget(block);
        // Must come after both the toggle and the output widget are made, as showOutput() uses
        // them without a null check.
        showOutput();
    }
    // Read aloud as one element.
    setAccessibleName(spoken.join(u", "_s));
}

void RunRow::setOpen(bool open)
{
    // Without a toggle the row has no output, so the call changes nothing and emits nothing;
    // isOpen() then keeps the value given to the constructor. Returning early on an equal value
    // also stops a receiver that passes the state back from causing a loop.
    if (open == m_open || !m_toggle)
        return;
    m_open = open;
    // The text is updated before the signal, so a receiver that measures or scrolls to the row
    // finds the new content.
    showOutput();
    emit openChanged(m_open);
}

void RunRow::showOutput()
{
    Titles::set(m_toggle, m_open ? u"Hide Output"_s : u"Show Output"_s);
    if (m_open) {
        // The line break that ends the last line starts no line of its own.
        QString whole = m_output;
        // Removes every line break at the end, not just one: "a\nb\n\n" is shown as "a\nb". Blank
        // lines inside the output stay.
        while (whole.endsWith(u'\n'))
            whole.chop(1);
        // The same widget serves both states, so the two-line limit left by the closed state has
        // to be replaced here.
        m_outputText->setMaximumLines(0);
        m_outputText->setText(whole);
    } else {
        // The tail of the output as shown, so a carriage return counts as a line break here too.
        RunRecord shown = m_run;
        // Only this temporary copy gets the displayable text; m_run keeps the original output,
        // which run() hands out.
        shown.output = m_output;
        m_outputText->setMaximumLines(closedLines);
        m_outputText->setText(shown.outputTail(closedLines));
    }
}

// Paints only the background, at a twentieth of full opacity; the child widgets draw themselves on
// top of it.
void RunRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, Tints::faded(m_tint, runRowFillOpacity));
}
