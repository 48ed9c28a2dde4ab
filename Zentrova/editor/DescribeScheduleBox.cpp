/*
 * Turns a typed sentence into a proposed schedule and, on request, writes it into the editor's
 * When fields. The describer holds the sentence, the proposal, the problem and the values from
 * before, while this box shows them and passes commands on. Typing and buttons call the describer,
 * its signals lead to showSentence, showProposal and showRest, and these redraw from its current
 * state. The box keeps its own copy of the When fields: the editor supplies them through setWhen,
 * and whenWritten reports each write made here. Losing the AI setting or its availability resets
 * the describer along the same path.
 */
#include "Zentrova/editor/DescribeScheduleBox.h"

#include "menu_baseline/ProminentButton.h"
#include "text/Text.h"
#include "Zentrova/browser/DateTexts.h"
#include "Zentrova/detail/DetailParts.h"
#include "Zentrova/editor/EditorParts.h"
#include "Zentrova/editor/ScheduleDescriber.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Return proposes; the event stops here so that it does not also press the editor's default
// button (Save) behind the field.
class SentenceField final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The base class goes first because it emits returnPressed and can leave the event
        // ignored. Accepting it earlier could be undone by that call, and the key would travel on
        // to the parent.
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->accept();
    }
};

// The card's rounded background: the accent colour, faint.
class ProposalCard final : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is read from the palette at each paint, so the card follows a change of
        // accent or theme without further code.
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect(), 8, 8);
    }
};

// Only spaces and tabs: a sentence that is empty once line breaks go too still enables Propose,
// and propose then does nothing.
bool isBlank(const QString &text)
{
    // A text of two spaces and a tab is blank, while a lone line break is not.
    return Text::trimmedSpacesAndTabs(text).isEmpty();
}

// Use This Schedule needs every value but the days and the folder, which the editor's own
// fields supply.
bool canUse(const ScheduleProposal &proposal)
{
    // An empty list passes, so a complete proposal can be used. The comparison is by exact text,
    // so these two strings must stay equal to the ones the proposal puts in its list; any other
    // entry disables the button.
    return std::all_of(proposal.missing.cbegin(), proposal.missing.cend(), [](const QString &item) {
        return item == u"the days"_s || item == u"the folder"_s;
    });
}

} // namespace

// Takes the describer by reference and keeps no copy of its state, so the describer has to outlive
// the box's use of it. The starting usability is recorded here so that only a later loss triggers
// a reset.
DescribeScheduleBox::DescribeScheduleBox(AppModel &model, ScheduleDescriber &describer, bool isEdit, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_describer(describer)
    , m_isEdit(isEdit)
    , m_usable(isUsable(model))
{
    setObjectName(u"describeScheduleBox"_s);

    m_proposeAction = DetailParts::action(u"propose"_s, u"Propose"_s, std::nullopt, this);
    m_dismissAction = DetailParts::action(u"dismissProposal"_s, u"Dismiss"_s, std::nullopt, this);
    m_useAction = DetailParts::action(u"useSchedule"_s, u"Use This Schedule"_s, std::nullopt, this);
    m_putBackAction = DetailParts::action(u"putBack"_s, u"Put Back"_s, std::nullopt, this);
    m_putBackAction->setToolTip(u"The When fields as they were before"_s);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *sentenceRow = new QHBoxLayout;
    sentenceRow->setSpacing(8);
    auto *intelligence = new QLabel(this);
    intelligence->setObjectName(u"describeSymbol"_s);
    Symbols::apply(intelligence, u"apple.intelligence"_s);
    m_sentence = new SentenceField(this);
    m_sentence->setObjectName(u"describeSentence"_s);
    m_sentence->setAccessibleName(u"Describe it"_s);
    m_sentence->setPlaceholderText(u"Describe it, like “every weekday at 7:30”"_s);
    m_sentence->setToolTip(u"Apple Intelligence turns your sentence into a schedule for you to check, on your Mac. "
                           u"Only the sentence is used."_s);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(u"describeBusy"_s);
    // Equal limits make QProgressBar show a busy indicator instead of a percentage, as the length
    // of a reading is not known.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(48, 10);
    sentenceRow->addWidget(intelligence, 0, Qt::AlignVCenter);
    sentenceRow->addWidget(m_sentence, 1, Qt::AlignVCenter);
    sentenceRow->addWidget(DetailParts::button(m_proposeAction, this), 0, Qt::AlignVCenter);
    sentenceRow->addWidget(m_busy, 0, Qt::AlignVCenter);
    column->addLayout(sentenceRow);

    m_card = new ProposalCard(this);
    m_card->setObjectName(u"proposalCard"_s);
    m_card->setAccessibleName(u"Proposed schedule"_s);
    auto *cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(10, 10, 10, 10);
    cardColumn->setSpacing(6);
    m_summary = EditorParts::textLabel(u"proposalSummary"_s, QString(), m_card);
    m_summary->setFont(TextStyles::font(TextStyle::Headline, font()));
    m_missing = EditorParts::textLabel(u"proposalMissing"_s, QString(), m_card);
    m_missing->setFont(TextStyles::font(TextStyle::Callout, font()));
    m_nextRuns = EditorParts::textLabel(u"proposalNextRuns"_s, QString(), m_card);
    m_nextRuns->setFont(TextStyles::font(TextStyle::Callout, font()));
    Tints::paintText(m_nextRuns, Tints::secondary(palette()));
    m_notes = new QWidget(m_card);
    m_notes->setObjectName(u"proposalNotes"_s);
    // Only the notes are rebuilt for each proposal; they have a container and layout of their own
    // so that clearing them leaves the rest of the card alone.
    m_notesLayout = new QVBoxLayout(m_notes);
    m_notesLayout->setContentsMargins(0, 0, 0, 0);
    m_notesLayout->setSpacing(6);
    auto *actionRow = new QHBoxLayout;
    m_caption = EditorParts::textLabel(u"proposalCaption"_s, QString(), m_card);
    m_caption->setWordWrap(false);
    m_caption->setFont(TextStyles::font(TextStyle::Caption, font()));
    Tints::paintText(m_caption, Tints::secondary(palette()));
    auto *useButton = DetailParts::button(m_useAction, m_card);
    ProminentButton::apply(useButton);
    actionRow->addWidget(m_caption);
    actionRow->addStretch(1);
    actionRow->addWidget(DetailParts::button(m_dismissAction, m_card));
    actionRow->addWidget(useButton);
    auto *footer = EditorParts::textLabel(u"proposalFooter"_s, QString(), m_card);
    footer->setFont(TextStyles::font(TextStyle::Caption, font()));
    Tints::paintText(footer, Tints::secondary(palette()));
    footer->setText(u"Fills in When below. Nothing is saved until you press "_s
                    + (m_isEdit ? u"Save"_s : u"Create Task"_s) + u"."_s);
    cardColumn->addWidget(m_summary);
    cardColumn->addWidget(m_missing);
    cardColumn->addWidget(m_nextRuns);
    cardColumn->addWidget(m_notes);
    cardColumn->addLayout(actionRow);
    cardColumn->addWidget(footer);
    column->addWidget(m_card);

    m_problem = EditorParts::textLabel(u"describeProblem"_s, QString(), this);
    m_problem->setFont(TextStyles::font(TextStyle::Callout, font()));
    Tints::paintText(m_problem, Tints::orange());
    column->addWidget(m_problem);

    m_banner = new QWidget(this);
    m_banner->setObjectName(u"putBackBanner"_s);
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(0, 0, 0, 0);
    m_bannerText = EditorParts::textLabel(u"putBackText"_s, QString(), m_banner);
    m_bannerText->setFont(TextStyles::font(TextStyle::Callout, font()));
    Tints::paintText(m_bannerText, Tints::secondary(palette()));
    auto *putBackButton = DetailParts::button(m_putBackAction, m_banner);
    putBackButton->setFont(TextStyles::font(TextStyle::Callout, font()));
    bannerRow->addWidget(m_bannerText, 1);
    bannerRow->addWidget(putBackButton);
    column->addWidget(m_banner);

    // The describer's answer comes back through showSentence, which leaves the field alone when
    // the texts already match, so the two do not call each other endlessly.
    connect(m_sentence, &QLineEdit::textChanged, this, [this](const QString &text) { m_describer.setText(text); });
    connect(m_sentence, &QLineEdit::returnPressed, this, &DescribeScheduleBox::propose);
    connect(m_proposeAction, &QAction::triggered, this, &DescribeScheduleBox::propose);
    connect(m_dismissAction, &QAction::triggered, this, [this] { m_describer.dismiss(); });
    // Use and Put Back share writeWhen, as both need the current fields passed in and the result
    // sent to the editor.
    connect(m_useAction, &QAction::triggered, this, [this] { writeWhen(&ScheduleDescriber::apply); });
    connect(m_putBackAction, &QAction::triggered, this, [this] { writeWhen(&ScheduleDescriber::putBack); });

    connect(&m_describer, &ScheduleDescriber::textChanged, this, &DescribeScheduleBox::showSentence);
    connect(&m_describer, &ScheduleDescriber::busyChanged, this, &DescribeScheduleBox::showSentence);
    connect(&m_describer, &ScheduleDescriber::proposalChanged, this, &DescribeScheduleBox::showProposal);
    // The banner depends on there being no proposal, so a changed proposal has to refresh the rest
    // as well as the card.
    connect(&m_describer, &ScheduleDescriber::proposalChanged, this, &DescribeScheduleBox::showRest);
    connect(&m_describer, &ScheduleDescriber::problemChanged, this, &DescribeScheduleBox::showRest);
    connect(&m_describer, &ScheduleDescriber::beforeChanged, this, &DescribeScheduleBox::showRest);
    connect(&m_describer, &ScheduleDescriber::appliedChanged, this, &DescribeScheduleBox::showRest);
    connect(&m_model, &AppModel::describeAIChanged, this, &DescribeScheduleBox::usabilityMayHaveChanged);
    connect(&m_model, &AppModel::aiStatusChanged, this, &DescribeScheduleBox::usabilityMayHaveChanged);

    // The describer may already hold a sentence, a proposal or a problem when the box is built,
    // and no signal would announce them. These calls also hide the parts that have nothing to
    // show.
    showSentence();
    showProposal();
    showRest();
}

// Both the setting and the availability are needed. The constructor, the change handler and the
// check made during a reading all use this one test, so they cannot disagree.
bool DescribeScheduleBox::isUsable(const AppModel &model)
{
    return model.describeAI() && model.aiStatus().isAvailable();
}

// Called with the editor's current values. It does not emit whenWritten, so an editor that answers
// that signal by calling this does not start a loop.
void DescribeScheduleBox::setWhen(WhenFields when)
{
    m_when = std::move(when);
    showRest();
}

QString DescribeScheduleBox::runText(const QDateTime &run, const QLocale &locale)
{
    // Qt has no skeleton formats; the day goes before the month where the locale writes dates so.
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    // Compares where the day and the month first occur: "dd/MM/yyyy" has them at 0 and 3 and gives
    // a form like "Tue, 5 Mar", while "M/d/yy" has them at 2 and 0 and gives "Tue, Mar 5". A
    // pattern that starts with the year, such as "yyyy-MM-dd", also puts the month first.
    const bool dayFirst = shortDate.indexOf(u'd') < shortDate.indexOf(u'M');
    const QString date = locale.toString(run, dayFirst ? u"ddd, d MMM"_s : u"ddd, MMM d"_s);
    return date + u", "_s + locale.toString(run.time(), DateTexts::shortTimeFormat(locale));
}

void DescribeScheduleBox::propose()
{
    // The usability test is asked again when the answer comes; the model outlives the box in the
    // program, but a reading may outlive both in a test.
    const QPointer<AppModel> model(&m_model);
    // The lambda captures the guarded pointer and not the box, so it can still be called after the
    // box is gone. A deleted model makes it answer false.
    m_describer.propose([model] { return model && isUsable(*model); });
}

void DescribeScheduleBox::writeWhen(void (ScheduleDescriber::*operation)(WhenFields &))
{
    // The operation changes a copy, so m_when still has the old values while the describer's
    // signals arrive. The showRest at the end is therefore needed: only then can the new fields be
    // compared with the applied ones.
    WhenFields when = m_when;
    (m_describer.*operation)(when);
    m_when = when;
    emit whenWritten(m_when);
    showRest();
}

void DescribeScheduleBox::usabilityMayHaveChanged()
{
    const bool usable = isUsable(m_model);
    // Only the step from usable to unusable counts. Both model signals may arrive for one change,
    // and since the new state is stored before the reset, the second one finds nothing lost.
    // Becoming usable again leaves the describer as it is.
    const bool lost = m_usable && !usable;
    m_usable = usable;
    if (lost)
        writeWhen(&ScheduleDescriber::reset);
}

void DescribeScheduleBox::showSentence()
{
    // QLineEdit::setText moves the cursor to the end, so setting an equal text would make the
    // cursor jump while the user types in the middle of the sentence.
    if (m_sentence->text() != m_describer.text())
        m_sentence->setText(m_describer.text());
    // The button is off during a reading, so a second one cannot be started from it; the Return
    // key reaches propose() without this test.
    m_proposeAction->setEnabled(!m_describer.busy() && !isBlank(m_describer.text()));
    m_busy->setVisible(m_describer.busy());
}

void DescribeScheduleBox::showProposal()
{
    const std::optional<ScheduleProposal> &proposal = m_describer.proposal();
    m_card->setVisible(proposal.has_value());
    // takeAt removes the item from the layout but deletes neither it nor its widget, so both are
    // deleted here. This runs before the early return, so notes from a dismissed proposal do not
    // stay behind or mix with the next one's.
    while (QLayoutItem *item = m_notesLayout->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    // The labels keep their old texts, which the hidden card does not show and the next proposal
    // overwrites.
    if (!proposal)
        return;

    m_summary->setText(u"Proposed: "_s + proposal->summary());
    m_missing->setVisible(!proposal->missing.isEmpty());
    m_missing->setText(u"Still to set: "_s + proposal->missing.join(u", "_s) + u"."_s);

    const AppServices &services = m_model.services();
    // The services may supply a clock, which lets a test fix the current time; the system clock is
    // used only when they have none.
    const QDateTime now = services.now ? services.now() : QDateTime::currentDateTime();
    QStringList runs;
    // Asks for three runs at most for display. The zone is used both to work them out and to
    // convert each result, so the times read as local to that zone.
    for (const QDateTime &run : proposal->nextRuns(now, 3, services.timeZone))
        runs.append(runText(run.toTimeZone(services.timeZone), services.locale));
    // A schedule with no coming runs hides the whole line, which would otherwise show its heading
    // with nothing after it.
    m_nextRuns->setVisible(!runs.isEmpty());
    m_nextRuns->setText(u"Next runs: "_s + runs.join(u" · "_s));

    for (const QString &note : proposal->notes) {
        QLabel *symbol = nullptr;
        QLabel *text = nullptr;
        QWidget *row = EditorParts::symbolLine(u"proposalNote"_s, &symbol, &text, m_notes);
        Symbols::apply(symbol, u"exclamationmark.triangle"_s, 14);
        text->setFont(TextStyles::font(TextStyle::Callout, font()));
        Tints::paintText(text, Tints::orange());
        text->setText(note);
        m_notesLayout->addWidget(row);
    }
    // Hiding the empty container also removes the spacing the card's column would leave around it.
    m_notes->setVisible(!proposal->notes.isEmpty());

    m_caption->setText(proposal->byRules ? u"Read from your sentence."_s
                                         : u"Read from your sentence with Apple Intelligence."_s);
    m_useAction->setEnabled(canUse(*proposal));
}

void DescribeScheduleBox::showRest()
{
    m_problem->setVisible(m_describer.problem().has_value());
    m_problem->setText(m_describer.problem().value_or(QString()));

    // Put Back is offered only while earlier values are held, and it gives way to an open
    // proposal, so the card and the banner are not shown together.
    const bool banner = m_describer.before().has_value() && !m_describer.proposal().has_value();
    m_banner->setVisible(banner);
    // The applied values are tested for presence before they are read. The comparison is by value,
    // so a user who edits a field and then restores it sees the first text again.
    const bool untouched = m_describer.applied() && m_when == *m_describer.applied();
    m_bannerText->setText(untouched ? u"Filled in from your description."_s
                                    : u"You changed the schedule after filling it in."_s);
}
