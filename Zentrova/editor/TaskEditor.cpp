/*
 * Runs the dialog that creates or changes a task, with m_fields as the working copy of what is
 * edited. Control signals go through edit(), which changes m_fields and calls showFields(); that
 * writes the fields back into the controls, picks the rows to show and checks the resulting task.
 * The build methods must have run before showFields(), which touches the controls of all sections.
 * Saving and listing the shortcuts run in the background and report through future watchers owned
 * by the dialog; a save closes the dialog when it succeeds.
 */
#include "Zentrova/editor/TaskEditor.h"

#include "launchd/Brand.h"
#include "launchd/Shell.h"
#include "launchd/Words.h"
#include "menu_baseline/ProminentButton.h"
#include "menu_baseline/Titles.h"
#include "text/Text.h"
#include "Zentrova/browser/DateTexts.h"
#include "Zentrova/detail/DetailParts.h"
#include "Zentrova/editor/DescribeScheduleBox.h"
#include "Zentrova/editor/EditorParts.h"
#include "Zentrova/editor/ScheduleDescriber.h"
#include "Zentrova/editor/Stepper.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/widgets/SelectableText.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>

using namespace Qt::StringLiterals;
using Kind = Trigger::Kind;
using ActionKind = TaskAction::Kind;

namespace {

// The weekday chips' order: Monday first, Sunday last.
constexpr qint64 chipDays[] = {1, 2, 3, 4, 5, 6, 0};

// A note: a line of secondary text, in the caption font unless it is a callout.
QLabel *note(const QString &name, const QString &text, QWidget *parent, bool isCallout = false)
{
    QLabel *label = EditorParts::textLabel(name, text, parent);
    // The size comes from the parent's font at this moment, so the parent has to carry its final
    // font before its notes are made.
    label->setFont(isCallout ? TextStyles::font(TextStyle::Callout, parent->font()) : TextStyles::font(TextStyle::Caption, parent->font()));
    Tints::paintText(label, Tints::secondary(parent->palette()));
    return label;
}

// " minute" or " time" with the plural "s" unless the number is 1.
QString counted(qint64 number, const QString &piece)
{
    // The piece brings its own leading space: 1 with " minute" gives "1 minute", 30 gives "30
    // minutes", and 0 takes the plural too.
    return QString::number(number) + piece + (number == 1 ? QString() : u"s"_s);
}

QLineEdit *lineEdit(const QString &name, const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    return field;
}

// A text field and the button beside it, as one row of a form.
QWidget *fieldRow(const QString &name, QWidget *field, QWidget *button, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Both widgets are made before the row exists. Moving them into it makes the row their owner,
    // so hiding the row in showFields() hides the button together with its field.
    field->setParent(row);
    button->setParent(row);
    layout->addWidget(field, 1);
    layout->addWidget(button);
    return row;
}

QTimeEdit *timeEdit(const QString &name, const QLocale &locale, QWidget *parent)
{
    auto *edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    edit->setLocale(locale);
    edit->setDisplayFormat(DateTexts::shortTimeFormat(locale));
    // The form stretches fields whose size policy is not fixed; this keeps the picker as wide as
    // its time needs.
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return edit;
}

// The hour and minute of a field's date as the time picker shows it.
QTime clockOf(const QDateTime &date, const QTimeZone &zone)
{
    if (!date.isValid())
        return QTime(0, 0);
    const QTime time = date.toTimeZone(zone).time();
    // Seconds are cut because the picker works in hours and minutes: 09:30:45 becomes 09:30, which
    // then compares equal to a picker that already shows 09:30. Without the cut, showFields()
    // would find a difference at each refresh and set the picker again.
    return QTime(time.hour(), time.minute());
}

// The codes of the characters in `texts` that a field draws invisibly or that reorder the text
// around them, each once, in the order they come, read by code point so that a character beyond
// U+FFFF is named whole. Line breaks and tabs show as themselves.
QStringList invisibleCodes(const QStringList &texts)
{
    QStringList codes;
    for (const QString &text : texts) {
        for (qsizetype i = 0; i < text.size();) {
            const char32_t c = Text::firstScalar(QStringView(text).sliced(i));
            // A character beyond U+FFFF takes two UTF-16 units, so U+1F600 moves the index by 2.
            // Moving by 1 would read its second half as a character of its own.
            i += QChar::requiresSurrogates(c) ? 2 : 1;
            if (c == u'\n' || c == u'\t' || c == u'\r' || !Text::showsAsCode(c))
                continue;
            const QString code = Text::code(c);
            // The result list doubles as the record of what was seen, which keeps the order of
            // first appearance: the characters A, B, A give the codes of A and B.
            if (!codes.contains(code))
                codes.append(code);
        }
    }
    return codes;
}

} // namespace

// The order of the steps matters. The request is moved into m_request, so the body reads it from
// there. The fields are loaded before the controls are built, the describer exists before the When
// section hands it to its box, and the actions exist before the buttons that trigger them. The
// first showFields() comes last, once the controls it fills are there.
TaskEditor::TaskEditor(AppModel &model, EditorRequest request, QWidget *parent)
    : QDialog(parent), m_model(model), m_request(std::move(request))
{
    setObjectName(u"taskEditor"_s);
    setWindowTitle(isEdit() ? u"Edit Task"_s : u"New Task"_s);
    setWindowModality(Qt::WindowModal);
    setFixedSize(640, 720);
    setLocale(model.services().locale);

    const AppServices &services = model.services();
    // One reading of the clock serves both the defaults and load(), so the two start from the same
    // moment. Where the services supply no clock, the system's is used.
    const QDateTime now = services.now ? services.now() : QDateTime::currentDateTime();
    m_fields = TaskEditorFields::defaults(now, services.timeZone);
    m_fields.load(m_request.task, isEdit(), now, services.timeZone);
    m_openedFields = m_fields;

    m_describer = new ScheduleDescriber(services, this);

    m_saveAction = DetailParts::action(u"saveTask"_s, isEdit() ? u"Save"_s : u"Create Task"_s, std::nullopt, this);
    m_cancelAction = DetailParts::action(u"cancelEditor"_s, u"Cancel"_s, std::nullopt, this);
    m_chooseFolderAction = DetailParts::action(u"chooseFolder"_s, u"Choose…"_s, std::nullopt, this);
    m_choosePathAction = DetailParts::action(u"choosePath"_s, u"Choose…"_s, std::nullopt, this);
    m_chooseWorkingDirectoryAction = DetailParts::action(u"chooseWorkingDirectory"_s, u"Choose…"_s, std::nullopt, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto *topDivider = new QFrame(this);
    topDivider->setFrameShape(QFrame::HLine);
    topDivider->setFrameShadow(QFrame::Sunken);
    column->addWidget(topDivider);
    column->addWidget(buildForm(), 1);
    auto *bottomDivider = new QFrame(this);
    bottomDivider->setFrameShape(QFrame::HLine);
    bottomDivider->setFrameShadow(QFrame::Sunken);
    column->addWidget(bottomDivider);
    column->addWidget(buildFooter());

    connect(m_saveAction, &QAction::triggered, this, &TaskEditor::save);
    connect(m_cancelAction, &QAction::triggered, this, &QDialog::reject);
    connect(m_chooseFolderAction, &QAction::triggered, this,
            [this] { choose(&TaskEditorFields::folder, /*files=*/false, /*folders=*/true, false); });
    connect(m_chooseWorkingDirectoryAction, &QAction::triggered, this,
            [this] { choose(&TaskEditorFields::workingDirectory, /*files=*/false, /*folders=*/true, false); });
    connect(m_choosePathAction, &QAction::triggered, this, [this] {
        // The action is read at the click rather than when the connection is made, so the one
        // button follows the combo box: an app, a file or folder, or a plain file. showFields()
        // hides the path row for Command and Shortcut, so the last branch serves Script from the
        // form.
        switch (m_fields.action) {
        case ActionKind::OpenApp:
            choose(&TaskEditorFields::path, /*files=*/true, /*folders=*/false, /*applicationsOnly=*/true);
            break;
        case ActionKind::OpenFile:
            choose(&TaskEditorFields::path, /*files=*/true, /*folders=*/true, false);
            break;
        case ActionKind::Script:
        case ActionKind::Command:
        case ActionKind::Shortcut:
            choose(&TaskEditorFields::path, /*files=*/true, /*folders=*/false, false);
            break;
        }
    });

    // A change in the model can alter the agent hint and whether the describe box is offered, so
    // the form is refreshed without an edit. The fields themselves stay as the user left them. The
    // connections end with the dialog, so a model that lives longer does not call into it.
    connect(&model, &AppModel::agentStateChanged, this, &TaskEditor::showFields);
    connect(&model, &AppModel::describeAIChanged, this, &TaskEditor::showFields);
    connect(&model, &AppModel::aiStatusChanged, this, &TaskEditor::showFields);

    showFields();
}

TaskEditor::~TaskEditor() = default;

// Builds a new task from the fields on each call and keeps no copy, so showFields() checks the
// same thing that save() hands over.
TaskDefinition TaskEditor::makeTask() const
{
    return m_fields.makeTask(m_model.services().timeZone);
}

// Turns the output of the listing command into sorted names, one from each line: "B", "A" and a
// final line break give A, B, as the empty piece after the break is skipped. A non-zero exit
// status gives an empty list, which loadShortcutsIfShown() takes as not read yet, so the listing
// is tried again when the fields next appear.
QStringList TaskEditor::shortcutNames(const CommandResult &result)
{
    if (result.status != 0)
        return {};
    QStringList names = result.output.split(u'\n', Qt::SkipEmptyParts);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return Text::codePointLess(a, b); });
    return names;
}

QWidget *TaskEditor::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(u"editorHeader"_s);
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(2);
    QLabel *title = EditorParts::textLabel(u"editorTitle"_s, isEdit() ? u"Edit Task"_s : u"New Task"_s, header);
    title->setFont(TextStyles::font(TextStyle::Title2, font(), QFont::Bold));
    QLabel *subtitle = EditorParts::textLabel(
        u"editorSubtitle"_s, Brand::name() + u" writes a plain launchd plist in ~/Library/LaunchAgents and loads it."_s,
        header);
    subtitle->setFont(TextStyles::font(TextStyle::Callout, font()));
    Tints::paintText(subtitle, Tints::secondary(palette()));
    layout->addWidget(title);
    layout->addWidget(subtitle);
    return header;
}

QWidget *TaskEditor::buildForm()
{
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"editorScroll"_s);
    // The content follows the width of the viewport, so with the horizontal bar off the rows are
    // laid out to fit and the form scrolls up and down.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    content->setObjectName(u"editorForm"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(6);

    // One section: a plain header over a rounded box that holds the section's form rows, and an
    // optional footer under the box.
    const auto section = [&](const QString &id, const QString &title, const QString &footer = {}) {
        auto *widget = new QWidget(content);
        widget->setObjectName(id + u"Section"_s);
        auto *outer = new QVBoxLayout(widget);
        outer->setContentsMargins(0, 8, 0, 0);
        outer->setSpacing(4);
        QLabel *heading = EditorParts::textLabel(id + u"Header"_s, title, widget);
        heading->setFont(TextStyles::font(TextStyle::Callout, font(), QFont::Bold));
        Tints::paintText(heading, Tints::secondary(palette()));
        auto *box = new QFrame(widget);
        box->setObjectName(id + u"Box"_s);
        // The selector names this one box, for example "#whenBox". A style without a selector
        // would pass to the child widgets too and draw the border and background around the labels
        // inside.
        box->setStyleSheet(u"#%1 { background: palette(base); border: 1px solid palette(midlight); "
                           u"border-radius: 8px; }"_s.arg(box->objectName()));
        auto *form = new QFormLayout(box);
        form->setContentsMargins(12, 10, 12, 10);
        form->setHorizontalSpacing(12);
        form->setVerticalSpacing(8);
        // Text fields fill the width of the box, while the date and time pickers, whose size
        // policy is fixed, keep their own.
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        form->setRowWrapPolicy(QFormLayout::DontWrapRows);
        form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        outer->addWidget(heading);
        outer->addWidget(box);
        if (!footer.isEmpty())
            outer->addWidget(note(id + u"Footer"_s, footer, widget));
        column->addWidget(widget);
        return std::pair{widget, form};
    };

    // section() adds its widget to the column itself, so the order of these calls is the order on
    // the screen. Each build method receives the form layout of its own box and reaches the box as
    // that layout's parent widget.
    buildNameSection(section(u"name"_s, u"Name"_s).second);
    buildWhenSection(section(u"when"_s, u"When"_s).second);
    buildDoSection(section(u"do"_s, u"Do"_s).second);
    const auto [conditions, conditionsForm] = section(
        u"conditions"_s, u"Conditions"_s,
        u"Checked just before each run. When one isn't met the run is skipped, and History shows why (for "
        u"example “Skipped: on battery”)."_s);
    // Kept so that scrollToRequested() can ask where the section lies within the form.
    m_conditionsSection = conditions;
    buildConditionsSection(conditionsForm);
    buildRetrySection(section(u"retry"_s, u"If it fails"_s).second);
    buildAdvancedSection(section(u"advanced"_s, u"Advanced"_s).second);
    column->addStretch(1);

    // The content has its layout and sections before it is handed over; from here on the scroll
    // area owns it.
    m_scroll->setWidget(content);
    return m_scroll;
}

void TaskEditor::buildNameSection(QFormLayout *form)
{
    QWidget *box = form->parentWidget();
    m_name = lineEdit(u"name"_s, u"Back up my notes"_s, box);
    m_name->setAccessibleName(u"Name"_s);
    form->addRow(u"Name"_s, m_name);
    // textEdited reports typing and not setText(), so text that showFields() puts into a line edit
    // does not come back as an edit. The other line edits rely on the same difference.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        edit([&](TaskEditorFields &fields) {
            fields.name = text;
            // The label follows the name letter by letter until the user edits the label field;
            // from then on a new name leaves the label alone.
            if (!fields.labelEdited)
                fields.label = TaskDefinition::suggestedLabel(text);
        });
    });
}

// Builds the rows of all the trigger kinds at once, and showFields() shows those that belong to
// the chosen kind. A hidden row keeps its value in m_fields, so going from Weekly to Daily and
// back finds the same weekdays chosen. A new kind with rows of its own needs them built here and a
// visibility rule in showFields().
void TaskEditor::buildWhenSection(QFormLayout *form)
{
    m_whenForm = form;
    QWidget *box = form->parentWidget();
    const AppServices &services = m_model.services();
    const QTimeZone zone = services.timeZone;

    m_describeBox = new DescribeScheduleBox(m_model, *m_describer, isEdit(), box);
    form->addRow(m_describeBox);
    // A schedule written by the describe box replaces the When fields in one edit, so the controls
    // below change together and the task is checked once.
    connect(m_describeBox, &DescribeScheduleBox::whenWritten, this,
            [this](const WhenFields &when) { edit([&](TaskEditorFields &fields) { fields.setWhen(when); }); });

    m_trigger = new QComboBox(box);
    m_trigger->setObjectName(u"trigger"_s);
    m_trigger->setAccessibleName(u"Start the task"_s);
    // Items go in by the order of allKinds(), so a position in the box is a position in that list.
    // The handler below turns the position into a kind, and showFields() turns the kind back with
    // indexOf().
    for (const Kind kind : Trigger::allKinds())
        m_trigger->addItem(Trigger::title(kind) + (Trigger::needsAgent(kind) ? u" (Agent)"_s : QString()));
    form->addRow(u"Start the task"_s, m_trigger);
    // Connected after the items are added: the first item added to an empty combo box becomes
    // current, and the signal for that would overwrite the loaded trigger with the first kind. The
    // range check in the handler covers the index -1, which the box reports when nothing is
    // chosen.
    connect(m_trigger, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < Trigger::allKinds().size())
            edit([&](TaskEditorFields &fields) { fields.trigger = Trigger::allKinds().at(index); });
    });

    m_weekdayRow = new QWidget(box);
    m_weekdayRow->setObjectName(u"weekdayRow"_s);
    auto *chips = new QHBoxLayout(m_weekdayRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    for (const qint64 day : chipDays) {
        auto *chip = new QToolButton(m_weekdayRow);
        const QString name = Words::weekdayName(day);
        // The name carries the day's number, as in "weekday3", and showFields() reads the day back
        // from it. The prefix and the position used there have to change together.
        chip->setObjectName(u"weekday"_s + QString::number(day));
        Titles::set(chip, name.left(3));
        chip->setAccessibleName(name);
        chip->setCheckable(true);
        chip->setFont(TextStyles::font(TextStyle::Callout, font()));
        chip->setMinimumWidth(36);
        chip->setStyleSheet(u"QToolButton { border: none; border-radius: 11px; padding: 4px 8px; "
                            u"background: rgba(0, 0, 0, 18); }"
                            u"QToolButton:checked { background: palette(highlight); color: white; }"_s);
        chips->addWidget(chip);
        m_weekdayChips.append(chip);
        connect(chip, &QToolButton::clicked, this, [this, day] {
            edit([&](TaskEditorFields &fields) {
                // erase() tells how many entries it removed. With days 1 and 3 chosen, a click on
                // 3 removes it and stops there; the next click removes nothing and so inserts it.
                // The click has already flipped the chip itself, but showFields() then sets it
                // from the set of days, which has the last word.
                if (!fields.weekdays.erase(day))
                    fields.weekdays.insert(day);
            });
        });
    }
    chips->addStretch(1);
    form->addRow(u"On"_s, m_weekdayRow);

    m_monthDay = new Stepper(1, 31, box);
    m_monthDay->setObjectName(u"monthDay"_s);
    // Added without a label, so the stepper spans both columns; its own text says what the number
    // means. The other steppers in the form do the same.
    form->addRow(m_monthDay);
    connect(m_monthDay, &Stepper::stepped, this,
            [this](qint64 day) { edit([&](TaskEditorFields &fields) { fields.monthDay = day; }); });

    m_time = timeEdit(u"time"_s, services.locale, box);
    form->addRow(u"At"_s, m_time);
    connect(m_time, &QTimeEdit::timeChanged, this, [this, zone](QTime time) {
        edit([&](TaskEditorFields &fields) {
            // The picker knows a clock time but no date, so the time is put on the day the field
            // already holds. Where onDayOf() gives nothing the field keeps its value, and the
            // refresh that follows sets the picker back to it.
            if (const auto date = WhenFields::onDayOf(fields.time, time.hour(), time.minute(), zone))
                fields.time = *date;
        });
    });

    m_monthDayNote = note(u"monthDayNote"_s, QString(), box);
    form->addRow(m_monthDayNote);

    m_onceDate = new QDateTimeEdit(box);
    m_onceDate->setObjectName(u"onceDate"_s);
    m_onceDate->setLocale(services.locale);
    m_onceDate->setCalendarPopup(true);
    m_onceDate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The picker holds the wall-clock reading of the user's zone; UTC has no gaps to trip over.
    m_onceDate->setTimeSpec(Qt::UTC);
    QString dateFormat = services.locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year is widened, so "dd/MM/yy" becomes "dd/MM/yyyy". The check comes first
    // because the replacement would also match inside "yyyy" and double it to eight letters.
    if (!dateFormat.contains(u"yyyy"_s))
        dateFormat.replace(u"yy"_s, u"yyyy"_s);
    m_onceDate->setDisplayFormat(dateFormat + u" "_s + DateTexts::shortTimeFormat(services.locale));
    form->addRow(u"On"_s, m_onceDate);
    connect(m_onceDate, &QDateTimeEdit::dateTimeChanged, this, [this, zone](const QDateTime &reading) {
        edit([&](TaskEditorFields &fields) {
            // The reading carries the right date and clock but is marked as UTC, so its parts are
            // taken over and placed in the user's zone: 09:30 on 2 March stays 09:30 on 2 March
            // there. Noon stands for the day because midnight does not exist on days when a zone
            // moves its clocks forward at midnight.
            const QDateTime noon(reading.date(), QTime(12, 0), zone);
            if (const auto date = WhenFields::onDayOf(noon, reading.time().hour(), reading.time().minute(), zone))
                fields.onceDate = *date;
        });
    });
    m_onceNote = note(u"onceNote"_s, u"Runs once, then "_s + Brand::name() + u"'s wrapper turns the task off."_s, box);
    form->addRow(m_onceNote);

    // The upper end of 1440 minutes is one full day. A loaded task with a longer interval still
    // shows its own number until the user steps.
    m_minutes = new Stepper(1, 1440, box);
    m_minutes->setObjectName(u"minutes"_s);
    form->addRow(m_minutes);
    connect(m_minutes, &Stepper::stepped, this,
            [this](qint64 minutes) { edit([&](TaskEditorFields &fields) { fields.minutes = minutes; }); });
    m_minutesNote = note(u"minutesNote"_s, u"Counted from when it's loaded (at login or when you save it)."_s, box);
    form->addRow(m_minutesNote);

    m_atLoginNote = note(u"atLoginNote"_s, u"Runs each time you log in, and once now when it's saved."_s, box,
                         /*isCallout=*/true);
    form->addRow(m_atLoginNote);

    m_folder = lineEdit(u"folder"_s, u"Choose a folder"_s, box);
    m_folder->setAccessibleName(u"Folder"_s);
    m_folderRow = fieldRow(u"folderRow"_s, m_folder, DetailParts::button(m_chooseFolderAction, box), box);
    form->addRow(u"Folder"_s, m_folderRow);
    connect(m_folder, &QLineEdit::textEdited, this,
            [this](const QString &text) { edit([&](TaskEditorFields &fields) { fields.folder = text; }); });
    m_folderNote = note(u"folderNote"_s,
                        u"Runs when something in that folder is added, removed or changed (not in its subfolders)."_s,
                        box);
    form->addRow(m_folderNote);

    m_wakeNote = note(u"wakeNote"_s, u"Runs a few seconds after the Mac wakes from sleep."_s, box, true);
    form->addRow(m_wakeNote);
    m_networkNote = note(u"networkNote"_s,
                         u"Runs when the Mac connects to a network (Wi-Fi joined, Ethernet plugged in, VPN up)."_s, box,
                         true);
    form->addRow(m_networkNote);

    m_idleMinutes = new Stepper(1, 240, box);
    m_idleMinutes->setObjectName(u"idleMinutes"_s);
    form->addRow(m_idleMinutes);
    connect(m_idleMinutes, &Stepper::stepped, this,
            [this](qint64 minutes) { edit([&](TaskEditorFields &fields) { fields.idleMinutes = minutes; }); });

    m_manualNote = note(u"manualNote"_s, u"Loaded but never started automatically: use Run Now."_s, box, true);
    form->addRow(m_manualNote);

    // The symbol stays the same, so a local pointer is enough for it. The text is kept as a member
    // because showFields() words and colours it by the agent's state.
    QLabel *hintSymbol = nullptr;
    m_agentHint = EditorParts::symbolLine(u"agentHint"_s, &hintSymbol, &m_agentHintText, box);
    Symbols::apply(hintSymbol, u"bolt.horizontal.circle"_s);
    m_agentHintText->setFont(TextStyles::font(TextStyle::Callout, font()));
    form->addRow(m_agentHint);
}

void TaskEditor::buildDoSection(QFormLayout *form)
{
    m_doForm = form;
    QWidget *box = form->parentWidget();

    m_action = new QComboBox(box);
    m_action->setObjectName(u"action"_s);
    m_action->setAccessibleName(u"Action"_s);
    for (const ActionKind kind : TaskAction::allKinds())
        m_action->addItem(TaskAction::title(kind));
    form->addRow(u"Action"_s, m_action);
    // Connected after the items are added, for the same reason as the trigger box: otherwise
    // filling the box would overwrite the loaded action with the first one.
    connect(m_action, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < TaskAction::allKinds().size())
            edit([&](TaskEditorFields &fields) { fields.action = TaskAction::allKinds().at(index); });
    });

    m_path = lineEdit(u"path"_s, QString(), box);
    m_pathRow = fieldRow(u"pathRow"_s, m_path, DetailParts::button(m_choosePathAction, box), box);
    // This label is a starting value. showFields() looks it up through the row and rewords it as
    // "App", "File or folder" or "Script", so the row must keep a text label.
    form->addRow(u"Script"_s, m_pathRow);
    connect(m_path, &QLineEdit::textEdited, this,
            [this](const QString &text) { edit([&](TaskEditorFields &fields) { fields.path = text; }); });

    m_arguments = lineEdit(u"arguments"_s, u"Optional, separated by spaces; \"quote\" ones with spaces"_s, box);
    m_arguments->setAccessibleName(u"Arguments"_s);
    form->addRow(u"Arguments"_s, m_arguments);
    connect(m_arguments, &QLineEdit::textEdited, this,
            [this](const QString &text) { edit([&](TaskEditorFields &fields) { fields.arguments = text; }); });

    // Symbol and text are fixed once set here, so the row alone is a member; showFields() decides
    // whether it is visible.
    QLabel *warningSymbol = nullptr;
    QLabel *warningText = nullptr;
    m_executableWarning = EditorParts::symbolLine(u"executableWarning"_s, &warningSymbol, &warningText, box);
    Symbols::apply(warningSymbol, u"exclamationmark.triangle"_s, 14);
    warningText->setText(u"This file isn't executable yet; the task's checks offer Make Executable."_s);
    warningText->setFont(TextStyles::font(TextStyle::Caption, font()));
    Tints::paintText(warningText, Tints::orange());
    form->addRow(m_executableWarning);

    m_command = new QPlainTextEdit(box);
    m_command->setObjectName(u"command"_s);
    m_command->setAccessibleName(u"Command"_s);
    m_command->setPlaceholderText(u"e.g. say \"Stand up and stretch\""_s);
    m_command->setFont(DetailParts::monospaced(TextStyle::Body, font()));
    // Tab moves on to the next control as in the other fields; otherwise it would put a tab
    // character into the command.
    m_command->setTabChangesFocus(true);
    form->addRow(u"Command"_s, m_command);
    connect(m_command, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_command->toPlainText();
        // A plain text edit has no signal for typing alone, and textChanged can also come from a
        // change of format. Comparing with the field lets through the signals that bring new text
        // and spares the form a refresh for the rest.
        if (text != m_fields.command)
            edit([&](TaskEditorFields &fields) { fields.command = text; });
    });
    m_commandNote = note(u"commandNote"_s, u"Runs with zsh as a login shell, so your PATH from ~/.zprofile applies."_s, box);
    form->addRow(m_commandNote);

    m_shortcut = lineEdit(u"shortcut"_s, u"The Shortcut's name"_s, box);
    m_shortcut->setAccessibleName(u"Shortcut"_s);
    // A push button with a menu makes room for its arrow beside its title; a tool button draws
    // the arrow over the end of the title.
    auto *menuButton = new QPushButton(box);
    menuButton->setObjectName(u"shortcutMenuButton"_s);
    Titles::set(menuButton, u"Choose"_s);
    m_shortcutMenu = new QMenu(menuButton);
    m_shortcutMenu->setObjectName(u"shortcutMenu"_s);
    menuButton->setMenu(m_shortcutMenu);
    m_shortcutRow = fieldRow(u"shortcutRow"_s, m_shortcut, menuButton, box);
    form->addRow(u"Shortcut"_s, m_shortcutRow);
    connect(m_shortcut, &QLineEdit::textEdited, this,
            [this](const QString &text) { edit([&](TaskEditorFields &fields) { fields.shortcut = text; }); });

    // The fields edit the text as it is, so the characters that a field cannot show truthfully
    // are named under them rather than replaced in them.
    QLabel *invisibleSymbol = nullptr;
    m_invisibleWarning = EditorParts::symbolLine(u"invisibleWarning"_s, &invisibleSymbol, &m_invisibleWarningText, box);
    Symbols::apply(invisibleSymbol, u"exclamationmark.triangle"_s, 14);
    m_invisibleWarningText->setFont(TextStyles::font(TextStyle::Caption, font()));
    Tints::paintText(m_invisibleWarningText, Tints::orange());
    form->addRow(m_invisibleWarning);
    // Gives the menu its "No Shortcuts found" line from the start, since the list stays empty
    // until a listing has finished.
    showShortcutMenu();
}

void TaskEditor::buildConditionsSection(QFormLayout *form)
{
    m_conditionsForm = form;
    QWidget *box = form->parentWidget();

    // Makes a check box bound to one bool of the fields, passed as a pointer to member, so the
    // four conditions share one handler. The toggled signal also fires when code changes the box,
    // which is why showFields() sets these boxes with their signals blocked.
    const auto toggle = [&](const QString &name, const QString &text, bool TaskEditorFields::*field) {
        auto *check = new QCheckBox(Titles::literal(text), box);
        check->setObjectName(name);
        connect(check, &QCheckBox::toggled, this,
                [this, field](bool on) { edit([&](TaskEditorFields &fields) { fields.*field = on; }); });
        return check;
    };
    m_needAC = toggle(u"needAC"_s, u"Only when the Mac is on AC power"_s, &TaskEditorFields::needAC);
    form->addRow(m_needAC);
    m_needNetwork = toggle(u"needNetwork"_s, u"Only when a network is reachable"_s, &TaskEditorFields::needNetwork);
    form->addRow(m_needNetwork);

    // The idle toggle's label is its stepper.
    auto *idleRow = new QWidget(box);
    idleRow->setObjectName(u"idleConditionRow"_s);
    auto *idleLayout = new QHBoxLayout(idleRow);
    idleLayout->setContentsMargins(0, 0, 0, 0);
    idleLayout->setSpacing(4);
    // The box has no text of its own. showFields() gives it the stepper's words as its accessible
    // name, so a screen reader can tell what it switches.
    m_needIdle = toggle(u"needIdle"_s, QString(), &TaskEditorFields::needIdle);
    m_needIdle->setParent(idleRow);
    m_conditionIdle = new Stepper(1, 240, idleRow);
    m_conditionIdle->setObjectName(u"conditionIdle"_s);
    idleLayout->addWidget(m_needIdle);
    idleLayout->addWidget(m_conditionIdle, 1);
    form->addRow(idleRow);
    connect(m_conditionIdle, &Stepper::stepped, this,
            [this](qint64 minutes) { edit([&](TaskEditorFields &fields) { fields.conditionIdle = minutes; }); });

    m_needHours = toggle(u"needHours"_s, u"Only between certain hours"_s, &TaskEditorFields::needHours);
    form->addRow(m_needHours);

    const QTimeZone zone = m_model.services().timeZone;
    m_hoursRow = new QWidget(box);
    m_hoursRow->setObjectName(u"hoursRow"_s);
    auto *hoursLayout = new QHBoxLayout(m_hoursRow);
    hoursLayout->setContentsMargins(0, 0, 0, 0);
    hoursLayout->setSpacing(8);
    m_hoursFrom = timeEdit(u"hoursFrom"_s, m_model.services().locale, m_hoursRow);
    m_hoursFrom->setAccessibleName(u"From"_s);
    m_hoursUntil = timeEdit(u"hoursUntil"_s, m_model.services().locale, m_hoursRow);
    m_hoursUntil->setAccessibleName(u"until"_s);
    hoursLayout->addWidget(new QLabel(u"From"_s, m_hoursRow));
    hoursLayout->addWidget(m_hoursFrom);
    hoursLayout->addWidget(new QLabel(u"until"_s, m_hoursRow));
    hoursLayout->addWidget(m_hoursUntil);
    hoursLayout->addStretch(1);
    form->addRow(m_hoursRow);
    // Makes the handler for either end of the hours. The returned lambda outlives this call and
    // the build method, so it holds the zone and the member pointer by value. As with the time of
    // day, a clock time that onDayOf() cannot place leaves the field unchanged.
    const auto hoursChanged = [this, zone](QDateTime TaskEditorFields::*field) {
        return [this, zone, field](QTime time) {
            edit([&](TaskEditorFields &fields) {
                if (const auto date = WhenFields::onDayOf(fields.*field, time.hour(), time.minute(), zone))
                    fields.*field = *date;
            });
        };
    };
    connect(m_hoursFrom, &QTimeEdit::timeChanged, this, hoursChanged(&TaskEditorFields::hoursFrom));
    connect(m_hoursUntil, &QTimeEdit::timeChanged, this, hoursChanged(&TaskEditorFields::hoursUntil));

    m_overnightNote = note(u"overnightNote"_s, u"Runs past midnight (overnight)."_s, box);
    form->addRow(m_overnightNote);
}

void TaskEditor::buildRetrySection(QFormLayout *form)
{
    m_retryForm = form;
    QWidget *box = form->parentWidget();
    // 0 stands for no retry and has its own wording in showFields(), which also hides the waiting
    // time and the note until at least one retry is chosen.
    m_retries = new Stepper(0, RetryPolicy::maxCount, box);
    m_retries->setObjectName(u"retries"_s);
    form->addRow(m_retries);
    connect(m_retries, &Stepper::stepped, this,
            [this](qint64 count) { edit([&](TaskEditorFields &fields) { fields.retries = count; }); });
    m_retryMinutes = new Stepper(1, 240, box);
    m_retryMinutes->setObjectName(u"retryMinutes"_s);
    form->addRow(m_retryMinutes);
    connect(m_retryMinutes, &Stepper::stepped, this,
            [this](qint64 minutes) { edit([&](TaskEditorFields &fields) { fields.retryMinutes = minutes; }); });
    m_retryNote = note(u"retryNote"_s, u"A failure is any exit code other than 0. Each try is listed in History."_s, box);
    form->addRow(m_retryNote);
}

void TaskEditor::buildAdvancedSection(QFormLayout *form)
{
    QWidget *box = form->parentWidget();
    m_workingDirectory = lineEdit(u"workingDirectory"_s, u"Optional"_s, box);
    m_workingDirectory->setAccessibleName(u"Working folder"_s);
    form->addRow(u"Working folder"_s,
                 fieldRow(u"workingDirectoryRow"_s, m_workingDirectory, DetailParts::button(m_chooseWorkingDirectoryAction, box),
                          box));
    connect(m_workingDirectory, &QLineEdit::textEdited, this,
            [this](const QString &text) { edit([&](TaskEditorFields &fields) { fields.workingDirectory = text; }); });

    m_label = lineEdit(u"label"_s, QString(), box);
    m_label->setAccessibleName(u"Label"_s);
    m_label->setFont(DetailParts::monospaced(TextStyle::Body, font()));
    form->addRow(u"Label"_s, m_label);
    // Typing here, even clearing the field, ends the link between name and label: labelEdited is
    // set in the same edit, and the name's handler leaves the label alone from then on.
    connect(m_label, &QLineEdit::textEdited, this, [this](const QString &text) {
        edit([&](TaskEditorFields &fields) {
            fields.label = text;
            fields.labelEdited = true;
        });
    });
    form->addRow(note(u"labelNote"_s, u"The label is launchd's name for the task and the plist's file name."_s, box));
}

QWidget *TaskEditor::buildFooter()
{
    auto *footer = new QWidget(this);
    footer->setObjectName(u"editorFooter"_s);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(8);
    QWidget *validation = EditorParts::symbolLine(u"validation"_s, &m_validationSymbol, &m_validationText, footer);
    Tints::paintText(m_validationText, Tints::secondary(palette()));
    // Leaves room for two lines of text and 2 pixels more, for example 34 pixels at a line spacing
    // of 16. A long message is cut off there and cannot make the footer grow at the form's
    // expense.
    m_validationText->setMaximumHeight(2 * m_validationText->fontMetrics().lineSpacing() + 2);
    row->addWidget(validation, 1);

    auto *cancel = new QPushButton(m_cancelAction->text(), footer);
    cancel->setObjectName(u"cancelButton"_s);
    // A push button in a dialog becomes the default while it has the focus. Turning that off keeps
    // Save as the default button, even when Cancel is focused.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, m_cancelAction, &QAction::trigger);
    m_saveButton = new QPushButton(m_saveAction->text(), footer);
    m_saveButton->setObjectName(u"saveButton"_s);
    m_saveButton->setDefault(true);
    ProminentButton::apply(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, m_saveAction, &QAction::trigger);
    // A push button does not follow an action by itself, so the enabled state is copied over at
    // each change. showValidation() then has the action alone to set, and the button follows.
    connect(m_saveAction, &QAction::changed, m_saveButton, [this] { m_saveButton->setEnabled(m_saveAction->isEnabled()); });
    row->addWidget(cancel);
    row->addWidget(m_saveButton);
    return footer;
}

// Applies one change to the fields and refreshes the whole form at once, so dependent rows,
// wording and the check of the task are up to date before the control's signal returns. A handler
// that wrote to m_fields directly would leave the form showing old values.
template <typename Change>
void TaskEditor::edit(Change change)
{
    change(m_fields);
    showFields();
}

// Copies m_fields into the controls, whatever part has changed, and can be called at any time once
// the form is built. It assigns nothing to the fields itself. A new field needs a line here as
// well as a handler in its build method. Steppers are set without a signal blocker because their
// setValue() does not signal.
void TaskEditor::showFields()
{
    const AppServices &services = m_model.services();
    const QTimeZone zone = services.timeZone;
    const TaskEditorFields &fields = m_fields;

    // Controls show the fields without reporting it back as edits; a text is only put back when it
    // differs, so the cursor of the field being typed in stays where it is.
    const auto setText = [](QLineEdit *field, const QString &text) {
        if (field->text() != text) {
            const QSignalBlocker blocker(field);
            field->setText(text);
        }
    };
    const auto setTime = [&](QTimeEdit *edit, const QDateTime &date) {
        const QTime clock = clockOf(date, zone);
        if (edit->time() != clock) {
            const QSignalBlocker blocker(edit);
            edit->setTime(clock);
        }
    };
    // Without the blocker, a check box whose state changes here would report it through toggled,
    // and its handler would call edit() and so this method again, in the middle of the refresh.
    const auto setChecked = [](QAbstractButton *button, bool on) {
        const QSignalBlocker blocker(button);
        button->setChecked(on);
    };

    setText(m_name, fields.name);

    const bool usable = DescribeScheduleBox::isUsable(m_model);
    // The box receives the current schedule below even while its row is hidden, so it is up to
    // date if a change in the model makes it usable.
    m_whenForm->setRowVisible(m_describeBox, usable);
    m_describeBox->setWhen(fields.when());

    {
        const QSignalBlocker blocker(m_trigger);
        // A kind that is not in allKinds() gives -1, which leaves the box with nothing chosen.
        m_trigger->setCurrentIndex(int(Trigger::allKinds().indexOf(fields.trigger)));
    }
    const Kind kind = fields.trigger;
    for (QToolButton *chip : std::as_const(m_weekdayChips)) {
        // "weekday" has seven letters, so what follows them is the number: "weekday3" gives 3. The
        // font weight below marks the chosen days in addition to the colour.
        const qint64 day = chip->objectName().mid(7).toLongLong();
        const bool chosen = fields.weekdays.count(day) > 0;
        setChecked(chip, chosen);
        QFont chipFont = chip->font();
        chipFont.setWeight(chosen ? QFont::DemiBold : QFont::Normal);
        chip->setFont(chipFont);
    }
    m_monthDay->setValue(fields.monthDay);
    m_monthDay->setText(u"On day "_s + QString::number(fields.monthDay) + u" of the month"_s);
    setTime(m_time, fields.time);
    m_monthDayNote->setText(u"Months without day "_s + QString::number(fields.monthDay) + u" are skipped."_s);
    // Turns the moment into what a clock in the user's zone shows and marks that as UTC, as the
    // picker expects: 08:30 UTC in a zone two hours ahead is shown as 10:30. The seconds are cut
    // so that the comparison works by the minute. An invalid date leaves the picker as it is.
    if (fields.onceDate.isValid()) {
        const QDateTime local = fields.onceDate.toTimeZone(zone);
        const QDateTime reading(local.date(), QTime(local.time().hour(), local.time().minute()), Qt::UTC);
        if (m_onceDate->dateTime() != reading) {
            const QSignalBlocker blocker(m_onceDate);
            m_onceDate->setDateTime(reading);
        }
    }
    m_minutes->setValue(fields.minutes);
    // Number and words are set from the same field, one after the other, because the stepper does
    // not word its value itself. The result reads "Every 1 minute" or "Every 30 minutes".
    m_minutes->setText(u"Every "_s + counted(fields.minutes, u" minute"_s));
    setText(m_folder, fields.folder);
    m_idleMinutes->setValue(fields.idleMinutes);
    m_idleMinutes->setText(u"After "_s + counted(fields.idleMinutes, u" minute"_s) + u" without keyboard or mouse"_s);

    // Any state other than On gets the orange wording that asks the user to turn the agent on.
    // Text and colour are set even while the row is hidden, so a switch to a trigger that needs
    // the agent shows the right hint at once.
    const bool agentOn = m_model.agentState() == AgentState::On;
    m_agentHintText->setText(agentOn ? Brand::agentName() + u" starts this task; it's on."_s
                                     : u"launchd can't do this by itself: "_s + Brand::agentName()
                                           + u" (Agent & Settings) starts the task. Turn it on after saving."_s);
    Tints::paintText(m_agentHintText, agentOn ? Tints::secondary(palette()) : Tints::orange());

    // The three calendar kinds share one time picker, so a time set for Daily carries over to
    // Weekly and Monthly.
    const bool calendar = kind == Kind::Daily || kind == Kind::Weekly || kind == Kind::Monthly;
    m_whenForm->setRowVisible(m_weekdayRow, kind == Kind::Weekly);
    m_whenForm->setRowVisible(m_monthDay, kind == Kind::Monthly);
    m_whenForm->setRowVisible(m_time, calendar);
    // Day 28 exists in each month, while 29 is missing from February in most years, so the note
    // appears for 29, 30 and 31.
    m_whenForm->setRowVisible(m_monthDayNote, kind == Kind::Monthly && fields.monthDay >= 29);
    m_whenForm->setRowVisible(m_onceDate, kind == Kind::Once);
    m_whenForm->setRowVisible(m_onceNote, kind == Kind::Once);
    m_whenForm->setRowVisible(m_minutes, kind == Kind::EveryMinutes);
    m_whenForm->setRowVisible(m_minutesNote, kind == Kind::EveryMinutes);
    m_whenForm->setRowVisible(m_atLoginNote, kind == Kind::AtLogin);
    m_whenForm->setRowVisible(m_folderRow, kind == Kind::FolderChanges);
    m_whenForm->setRowVisible(m_folderNote, kind == Kind::FolderChanges);
    m_whenForm->setRowVisible(m_wakeNote, kind == Kind::OnWake);
    m_whenForm->setRowVisible(m_networkNote, kind == Kind::OnNetworkChange);
    m_whenForm->setRowVisible(m_idleMinutes, kind == Kind::WhenIdle);
    m_whenForm->setRowVisible(m_manualNote, kind == Kind::Manual);
    m_whenForm->setRowVisible(m_agentHint, Trigger::needsAgent(kind));

    {
        const QSignalBlocker blocker(m_action);
        m_action->setCurrentIndex(int(TaskAction::allKinds().indexOf(fields.action)));
    }
    const ActionKind action = fields.action;
    const bool hasPath = action == ActionKind::OpenApp || action == ActionKind::OpenFile || action == ActionKind::Script;
    if (auto *pathLabel = qobject_cast<QLabel *>(m_doForm->labelForField(m_pathRow))) {
        pathLabel->setText(action == ActionKind::OpenApp    ? u"App"_s
                           : action == ActionKind::OpenFile ? u"File or folder"_s
                                                            : u"Script"_s);
        m_path->setAccessibleName(pathLabel->text());
    }
    m_path->setPlaceholderText(action == ActionKind::OpenApp    ? u"Choose an app"_s
                               : action == ActionKind::OpenFile ? u"Choose a file or folder"_s
                                                                : u"Choose a script or program"_s);
    setText(m_path, fields.path);
    setText(m_arguments, fields.arguments);
    // Setting the whole text also clears the undo history, so it is done when the field holds
    // something else, such as after the first load, and not while the user types.
    if (m_command->toPlainText() != fields.command) {
        const QSignalBlocker blocker(m_command);
        m_command->setPlainText(fields.command);
    }
    // The command field grows with its text from two lines to five.
    const int lines = std::clamp(int(m_command->document()->size().height()), 2, 5);
    // The document of a plain text edit gives its height in lines rather than pixels, so the
    // clamped number is multiplied by the line spacing. The frame and the document's margin count
    // twice, above and below. Three lines of 17 pixels, a frame of 1 and a margin of 4 give 51 +
    // 10 + 2 = 63.
    m_command->setFixedHeight(lines * m_command->fontMetrics().lineSpacing()
                              + 2 * (m_command->frameWidth() + int(m_command->document()->documentMargin())) + 2);
    setText(m_shortcut, fields.shortcut);

    // Taken as typed: launchd does not expand "~" either.
    const std::shared_ptr<const FileQueries> &files = services.files;
    // The warning needs an existing file that is not a folder. An empty path, a path still being
    // typed that names nothing, or services without file queries give no warning. The empty test
    // comes first, and the pointer is tested before it is used.
    const bool notExecutable = !fields.path.isEmpty() && files && files->exists(fields.path)
        && !files->isFolder(fields.path) && !files->isExecutableFile(fields.path);
    m_doForm->setRowVisible(m_pathRow, hasPath);
    m_doForm->setRowVisible(m_arguments, action == ActionKind::Script);
    m_doForm->setRowVisible(m_executableWarning, action == ActionKind::Script && notExecutable);
    m_doForm->setRowVisible(m_command, action == ActionKind::Command);
    m_doForm->setRowVisible(m_commandNote, action == ActionKind::Command);
    m_doForm->setRowVisible(m_shortcutRow, action == ActionKind::Shortcut);
    // Looks at the texts the chosen action uses and at no others. A command with invisible
    // characters stops being named once the action is Open App, although its text is still in the
    // fields.
    const QStringList invisible = invisibleCodes(action == ActionKind::Command    ? QStringList{fields.command}
                                                 : action == ActionKind::Shortcut ? QStringList{fields.shortcut}
                                                 : action == ActionKind::Script   ? QStringList{fields.path, fields.arguments}
                                                                                  : QStringList{fields.path});
    m_invisibleWarningText->setText(u"What it runs holds characters that don't show here or that reorder the text: "_s
                                    + invisible.join(u", "_s) + u". They are saved and run as they are."_s);
    m_doForm->setRowVisible(m_invisibleWarning, !invisible.isEmpty());

    setChecked(m_needAC, fields.needAC);
    setChecked(m_needNetwork, fields.needNetwork);
    setChecked(m_needIdle, fields.needIdle);
    m_conditionIdle->setValue(fields.conditionIdle);
    m_conditionIdle->setText(u"Only when the Mac has been idle "_s + counted(fields.conditionIdle, u" minute"_s));
    // The stepper is greyed out rather than hidden, because its text is also the label of the
    // check box beside it. The hours below have a label of their own and can disappear.
    m_conditionIdle->setEnabled(fields.needIdle);
    m_needIdle->setAccessibleName(m_conditionIdle->text());
    setChecked(m_needHours, fields.needHours);
    setTime(m_hoursFrom, fields.hoursFrom);
    setTime(m_hoursUntil, fields.hoursUntil);
    m_conditionsForm->setRowVisible(m_hoursRow, fields.needHours);
    // Compares the two ends as minutes of the day in the user's zone: 22:00 to 06:00 is 1320 to
    // 360, and as 360 is less than 1320 the note appears. Two equal times do not count as
    // overnight.
    m_conditionsForm->setRowVisible(m_overnightNote,
                                    fields.needHours
                                        && WhenFields::minutesOfDay(fields.hoursUntil.toTimeZone(zone))
                                               < WhenFields::minutesOfDay(fields.hoursFrom.toTimeZone(zone)));

    m_retries->setValue(fields.retries);
    m_retries->setText(fields.retries == 0 ? u"Don't try again"_s : u"Try again up to "_s + counted(fields.retries, u" time"_s));
    m_retryMinutes->setValue(fields.retryMinutes);
    m_retryMinutes->setText(u"Wait "_s + counted(fields.retryMinutes, u" minute"_s) + u" between tries"_s);
    m_retryForm->setRowVisible(m_retryMinutes, fields.retries >= 1);
    m_retryForm->setRowVisible(m_retryNote, fields.retries >= 1);

    setText(m_workingDirectory, fields.workingDirectory);
    setText(m_label, fields.label);

    // The task is built from the fields, not from the controls, so the check does not depend on
    // which rows are visible.
    showValidation(makeTask());
    // Called at each refresh because choosing another action is one way the Shortcut row appears.
    // It returns early unless the row has just come into view and a listing is needed.
    loadShortcutsIfShown();
}

void TaskEditor::showValidation(const TaskDefinition &task)
{
    const QString home = m_model.services().home;
    const QStringList problems = task.problems();
    if (!problems.isEmpty()) {
        Symbols::apply(m_validationSymbol, u"exclamationmark.circle"_s);
        // The first problem stands for the rest; once it is put right, the next refresh shows the
        // one after it.
        m_validationText->setText(problems.first());
    } else {
        Symbols::apply(m_validationSymbol, u"checkmark.circle"_s);
        // What it runs, drawn in the order it runs.
        QString text = task.trigger.summary(home) + u" · "_s + SelectableText::displayable(task.action.summary(home));
        const qsizetype conditions = task.conditions.summary().size();
        if (conditions > 0)
            text += u" · "_s + counted(conditions, u" condition"_s);
        m_validationText->setText(text);
    }
    // Set in both cases, with or without problems. While a save is under way the action stays off
    // even for a valid task, so a refresh during that time cannot turn it on again.
    m_saveAction->setEnabled(problems.isEmpty() && !m_saving);
}

void TaskEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets further show events, for instance when its window comes back from being
    // minimised. The flag keeps the later ones from moving the focus and proposing a schedule
    // again.
    if (!m_shown) {
        m_shown = true;
        firstShown();
    }
}

void TaskEditor::hideEvent(QHideEvent *event)
{
    // The sheet is closing (not merely hidden with a minimised window): a schedule reading under
    // way has nobody left to show it to.
    if (!event->spontaneous()) {
        m_describer->cancel();
        // If the dialog is shown again, the Shortcut row counts as newly appeared at the next
        // refresh, so a list that came out empty can be read anew.
        m_shortcutFieldsShown = false;
    }
    QDialog::hideEvent(event);
}

void TaskEditor::firstShown()
{
    // A sheet opens with its first field taking what is typed, its text selected whole; the
    // window gives it the keys once it is active.
    m_name->setFocus(Qt::ActiveWindowFocusReason);
    m_name->selectAll();
    // A new status reaches the form through aiStatusChanged, which is connected to showFields(),
    // so nothing here waits for it.
    m_model.refreshAiStatus();
    if (m_request.describe && DescribeScheduleBox::isUsable(m_model)) {
        m_describer->setText(*m_request.describe);
        // The describer receives a condition that it may ask after this method has returned. The
        // guarded pointer turns null when the model is destroyed, and the condition then answers
        // false instead of reading through a dangling reference. The text is set before propose(),
        // which works from it.
        const QPointer<AppModel> model(&m_model);
        m_describer->propose([model] { return model && DescribeScheduleBox::isUsable(*model); });
    }
    // The refresh below can still show or hide rows and so move the section; the delay lets the
    // form settle first. The timer is bound to the dialog, so it does nothing if the dialog is
    // destroyed within those 300 ms.
    if (m_request.scrollTo)
        QTimer::singleShot(300, this, &TaskEditor::scrollToRequested);
    // The constructor's refresh ran before the dialog was visible, when loadShortcutsIfShown()
    // could not start. This one does it for a task that opens with the Shortcut action.
    showFields();
}

void TaskEditor::scrollToRequested()
{
    // The Conditions section is the one place a request can point at.
    if (m_request.scrollTo != u"conditions"_s)
        return;
    // Hidden or shown rows leave the layout pending, and y() would still give the old position.
    // The section is a direct child of the scrolled content, so its y() serves as the scroll value
    // as it stands; the bar limits it to its own maximum.
    m_scroll->widget()->layout()->activate();
    m_scroll->verticalScrollBar()->setValue(m_conditionsSection->y());
}

// Asks the model for a path and writes the first one chosen into the given field. An empty answer
// changes nothing. The result goes through edit() because it does not come from typing: the
// refresh puts it into the line edit and checks the task again.
void TaskEditor::choose(QString TaskEditorFields::*field, bool files, bool folders, bool applicationsOnly)
{
    OpenPanelRequest request;
    request.canChooseFiles = files;
    request.canChooseFolders = folders;
    // On macOS an app is a folder that file panels offer as a single file, which is why the caller
    // allows files and not folders here. The extension keeps other files out.
    if (applicationsOnly) {
        request.directory = u"/Applications"_s;
        request.allowedExtensions = {u"app"_s};
    }
    const QStringList chosen = m_model.choosePaths(request);
    if (chosen.isEmpty())
        return;
    edit([&](TaskEditorFields &fields) { fields.*field = chosen.first(); });
}

void TaskEditor::loadShortcutsIfShown()
{
    // Compares the present state with that of the last refresh to find the moment the Shortcut row
    // comes into view. The first refresh with the row showing gives "appeared", the next one does
    // not. The flag is updated before the early return below; otherwise leaving the action and
    // coming back would not count as a new appearance.
    const bool shown = m_shown && isVisible() && m_fields.action == ActionKind::Shortcut;
    const bool appeared = shown && !m_shortcutFieldsShown;
    m_shortcutFieldsShown = shown;
    // Read once per sheet; an empty list is read again the next time the fields appear.
    if (!appeared || !m_shortcuts.isEmpty() || m_listingShortcuts)
        return;
    // Keeps a second listing from starting when the user switches away from Shortcut and back
    // while the first one is still running. It is cleared when that run finishes, whatever its
    // result.
    m_listingShortcuts = true;
    auto *watcher = new QFutureWatcher<CommandResult>(this);
    connect(watcher, &QFutureWatcher<CommandResult>::finished, this, [this, watcher] {
        m_listingShortcuts = false;
        // A run can finish without a result, for example when it was cancelled, and result() must
        // not be asked then. The list stays empty in that case and the menu keeps its "No
        // Shortcuts found" line.
        if (watcher->future().resultCount() > 0)
            m_shortcuts = shortcutNames(watcher->result());
        // The watcher is still emitting its signal here, so it is deleted once control is back in
        // the event loop.
        watcher->deleteLater();
        showShortcutMenu();
        emit shortcutsLoaded();
    });
    // The run goes on after the sheet closes; the watcher, gone with the sheet, drops its result.
    const QString program = m_shortcutsProgram;
    // The worker thread gets its own copy of the program's path and touches no member of the
    // dialog, which may be gone by the time the command ends. The future is set after the
    // connection is made, so even a very quick finish is noticed.
    watcher->setFuture(QtConcurrent::run([program] {
        return Shell::run(program, {u"list"_s}, shortcutsTimeLimitSeconds);
    }));
}

void TaskEditor::showShortcutMenu()
{
    // Clearing deletes the menu's own actions together with their connections, so the menu can be
    // filled again after each listing without doubled entries.
    m_shortcutMenu->clear();
    if (m_shortcuts.isEmpty()) {
        QAction *none = m_shortcutMenu->addAction(Titles::literal(u"No Shortcuts found"_s));
        none->setObjectName(u"noShortcuts"_s);
        none->setEnabled(false);
        return;
    }
    for (const QString &name : std::as_const(m_shortcuts)) {
        QAction *item = m_shortcutMenu->addAction(Titles::literal(name));
        item->setObjectName(u"shortcutItem"_s);
        // The name is captured by value, as the entry must not depend on the list it was read
        // from. Choosing it replaces the whole field, and the refresh in edit() shows it in the
        // line edit.
        connect(item, &QAction::triggered, this,
                [this, name] { edit([&](TaskEditorFields &fields) { fields.shortcut = name; }); });
    }
}

// Hands the task to the model and waits for the answer without blocking the window. The conditions
// for saving are tested here as well as in showValidation(), so a call while a save is under way,
// or with a task that still has problems, does nothing.
void TaskEditor::save()
{
    if (m_saving || !makeTask().problems().isEmpty())
        return;
    m_saving = true;
    // Turns Save off through showValidation(), which reads m_saving; the flag therefore has to be
    // set first.
    showFields();
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        // A future that ends without a result counts as a failed save, so the dialog stays open.
        const bool saved = watcher->future().resultCount() > 0 && watcher->result();
        watcher->deleteLater();
        m_saving = false;
        // Comes after the flag is cleared, so that Save is available again after a failure.
        // saveFinished() is emitted before the dialog closes, so a listener hears the outcome
        // while the dialog is still open.
        showFields();
        emit saveFinished(saved);
        // A failed save leaves every field as the user left it; the model shows why.
        if (saved)
            accept();
    });
    // Set after the connection above, so the finish of a very quick save is not missed.
    watcher->setFuture(m_model.saveTask(makeTask(), m_request.replacing));
}
