/*
 * Shows one item of an import as a rounded, tinted card. The constructor builds the header, then
 * the error if there is one, then the details if the item has a bundle, and finishes with
 * showLook(), which sets the symbol, tag and fill. Picking another choice updates the card's own
 * copy of the item, runs showLook() again and emits choiceChanged. The command field follows a
 * second path: a resize of its viewport reaches eventFilter(), and fitCommand() sets its height
 * and the button below it. Text that comes from the bundle is mostly passed through a step that
 * makes control characters visible.
 */
#include "Zentrova/panes/ImportItemCard.h"

#include "Zentrova/widgets/Chip.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/SelectableText.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"
#include "text/Text.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

static const int importItemCardPadding = 12;
static const int importItemCardStackSpacing = 8;
static const double importItemCardCornerRadius = 10;
// Faint enough for the texts on top to stay readable in their own colours.
static const double importItemCardFillOpacity = 0.06;
// Texts that wrap onto as many lines as they need.
static const int everyLine = std::numeric_limits<int>::max();

// The lines `text` takes in a plain-text field `width` pixels wide, wrapped as the field wraps.
static int wrappedLines(const QString &text, const QFont &font, int width)
{
    int count = 0;
    // A QTextLayout handles one paragraph and does not break at a newline, so the text is split
    // first and the counts are added up.
    for (const QString &paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // Must stay the same as the word wrap mode set on the command field in addDetails(), or
        // the count and the drawn lines would differ.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Before the first layout the field can be narrower than its margins, so the width is
            // kept at one pixel or more.
            line.setLineWidth(qMax(1, width));
            ++lines;
        }
        layout.endLayout();
        // An empty paragraph still takes up a line: "a", an empty line and "b" count as three.
        count += qMax(1, lines);
    }
    return count;
}

// Used for the texts of the card that must be readable in full. The parent owns the label, and the
// caller places it in a layout.
static ElidedLabel *wrappingLabel(const QString &text, const QString &name, const QFont &font, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setMaximumLines(everyLine);
    return label;
}

QColor ImportItemCard::color(ImportReview::Tint tint)
{
    switch (tint) {
    case ImportReview::Tint::Red: return Tints::red();
    case ImportReview::Tint::Orange: return Tints::orange();
    case ImportReview::Tint::Gray: return Tints::gray();
    case ImportReview::Tint::Green: return Tints::green();
    }
    // Reached only by a value that none of the cases names; such a card is gray.
    return Tints::gray();
}

// Worked out from look() on each call, so there is no stored colour that could go stale.
QColor ImportItemCard::tint() const
{
    return color(look().tint);
}

// The card keeps its own copy of the item, so later changes to the caller's item do not reach it.
// An error and a bundle are tested for separately: an item may show either one, or both.
ImportItemCard::ImportItemCard(const ImportItem &item, const Context &context, QWidget *parent)
    : QWidget(parent), m_item(item)
{
    setObjectName(u"importCard"_s);
    setAccessibleName(ImportReview::cardTitle(m_item));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setProperty(Tints::fillProperty, Tints::faded(tint(), importItemCardFillOpacity));

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(importItemCardPadding, importItemCardPadding, importItemCardPadding, importItemCardPadding);
    stack->setSpacing(importItemCardStackSpacing);

    const QFont headline = TextStyles::font(TextStyle::Headline, font());
    m_header = new QHBoxLayout;
    m_header->setSpacing(8);
    m_symbol = new QLabel(this);
    m_symbol->setObjectName(u"cardSymbol"_s);
    m_symbol->setTextFormat(Qt::PlainText);
    const int symbolSize = QFontMetrics(headline).height();
    // The size is fixed before showLook() runs, since that uses the label's width as the size of
    // the symbol it draws.
    m_symbol->setFixedSize(symbolSize, symbolSize);
    m_header->addWidget(m_symbol, 0, Qt::AlignTop);

    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    auto *title = new ElidedLabel(ImportReview::cardTitle(m_item), this);
    title->setObjectName(u"cardTitle"_s);
    title->setFont(headline);
    names->addWidget(title);
    if (m_item.bundle) {
        // A line field, so a label of any length stays on one line, can be selected and copied,
        // and never widens the sheet.
        auto *label = new QLineEdit(Text::visibleControls(m_item.bundle->task.label), this);
        label->setObjectName(u"cardLabel"_s);
        label->setReadOnly(true);
        label->setFrame(false);
        // Shows the start of a label that is too long for the field, not its end.
        label->setCursorPosition(0);
        QFont caption = TextStyles::font(TextStyle::Caption, font());
        // Takes only the family from the system's fixed-width font; the size stays that of the
        // caption style.
        caption.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        caption.setStyleHint(QFont::Monospace);
        label->setFont(caption);
        label->setTextMargins(0, 0, 0, 0);
        label->setStyleSheet(u"QLineEdit { background: transparent; padding: 0; }"_s);
        Tints::paintText(label, Tints::secondary(palette()));
        names->addWidget(label);
    }
    // The names take the spare width, which pushes the tag added later by showLook() to the right
    // end.
    m_header->addLayout(names, 1);
    stack->addLayout(m_header);

    if (m_item.error) {
        // The reason may quote the bundle.
        ElidedLabel *error = wrappingLabel(Text::visibleControls(*m_item.error), u"cardError"_s, font(), this);
        Tints::paintText(error, Tints::red());
        stack->addWidget(error);
    }
    if (m_item.bundle)
        addDetails(context);
    // Comes last because it needs the header layout and the symbol label, and it adds the tag
    // behind the names.
    showLook();
}

// Called from the constructor, and only when the item has a bundle, which is dereferenced at once.
// The cast relies on the constructor having installed a QVBoxLayout as the card's layout.
void ImportItemCard::addDetails(const Context &context)
{
    const TaskDefinition &task = m_item.bundle->task;
    auto *stack = static_cast<QVBoxLayout *>(layout());
    const QFont callout = TextStyles::font(TextStyle::Callout, font());
    const QColor secondary = Tints::secondary(palette());

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    int rows = 0;
    // Values may wrap, so every title sits at the top of its row.
    const auto addRow = [&](const QString &title, const QString &name, QWidget *value) {
        auto *titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(name + u"Title"_s);
        titleLabel->setTextFormat(Qt::PlainText);
        titleLabel->setFont(callout);
        Tints::paintText(titleLabel, secondary);
        const int row = rows++;
        grid->addWidget(titleLabel, row, 0, Qt::AlignTop | Qt::AlignLeft);
        grid->addWidget(value, row, 1);
    };

    // A watched folder's path is the bundle's.
    addRow(u"When"_s, u"cardWhen"_s,
           wrappingLabel(Text::visibleControls(task.trigger.summary(context.home)), u"cardWhen"_s, callout, this));

    // The command and its button share one cell of the grid, so the button sits right under the
    // command and both belong to the same title.
    auto *does = new QWidget(this);
    auto *doesStack = new QVBoxLayout(does);
    doesStack->setContentsMargins(0, 0, 0, 0);
    doesStack->setSpacing(2);
    m_does = new QPlainTextEdit(does);
    m_does->setObjectName(u"cardDoes"_s);
    m_does->setReadOnly(true);
    m_does->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_does->setFrameShape(QFrame::NoFrame);
    m_does->setFont(callout);
    m_does->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_does->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_does->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_does->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Removes the default margin, so the first line of the command starts at the top of its row,
    // level with the title.
    m_does->document()->setDocumentMargin(0);
    m_does->viewport()->setAutoFillBackground(false);
    m_does->setStyleSheet(u"QPlainTextEdit { background: transparent; }"_s);
    // Drawn in the order it runs: bidirectional controls and other invisible characters as codes.
    m_does->setPlainText(SelectableText::displayable(task.action.summary(context.home)));
    // The viewport has its final width only once the field has laid out its scroll bar.
    m_does->viewport()->installEventFilter(this);
    doesStack->addWidget(m_does);
    m_more = new QToolButton(does);
    m_more->setObjectName(u"cardDoesMore"_s);
    m_more->setAutoRaise(true);
    m_more->setFont(callout);
    m_more->setToolTip(u"Show the whole command before you import it"_s);
    // Hidden until fitCommand() has counted the lines and knows whether there is more to show.
    m_more->hide();
    // Only the flag changes here; fitCommand() turns it into a height and a new button text.
    connect(m_more, &QToolButton::clicked, this, [this] {
        m_unfolded = !m_unfolded;
        fitCommand();
    });
    doesStack->addWidget(m_more, 0, Qt::AlignLeft);
    addRow(u"Does"_s, u"cardDoes"_s, does);

    // The row is left out altogether when the task has no conditions; otherwise each condition
    // starts on a line of its own.
    if (const QStringList conditions = ImportReview::conditionLines(task); !conditions.isEmpty()) {
        addRow(u"Conditions"_s, u"cardConditions"_s,
               wrappingLabel(conditions.join(u'\n'), u"cardConditions"_s, callout, this));
    }

    ElidedLabel *from = wrappingLabel(ImportReview::fromText(m_item.bundle->info, context.locale, context.zone),
                                      u"cardFrom"_s, callout, this);
    Tints::paintText(from, secondary);
    addRow(u"From"_s, u"cardFrom"_s, from);
    stack->addLayout(grid);

    for (const QString &text : m_item.warnings) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *symbol = new QLabel(this);
        symbol->setObjectName(u"cardWarningSymbol"_s);
        symbol->setTextFormat(Qt::PlainText);
        const int size = QFontMetrics(callout).height();
        // Drawn for the pixel ratio of the screen, so the symbol stays sharp on high-density
        // displays.
        symbol->setPixmap(Tints::symbolPixmap(u"exclamationmark.triangle"_s, size, Tints::orange(), devicePixelRatioF()));
        symbol->setProperty(Symbols::property, u"exclamationmark.triangle"_s);
        symbol->setFixedSize(size, size);
        row->addWidget(symbol, 0, Qt::AlignTop);
        // Warnings name the bundle's paths and labels.
        ElidedLabel *warning = wrappingLabel(Text::visibleControls(text), u"cardWarning"_s, callout, this);
        Tints::paintText(warning, Tints::orange());
        row->addWidget(warning, 1);
        stack->addLayout(row);
    }

    auto *picker = new QHBoxLayout;
    picker->setSpacing(6);
    auto *pickerTitle = new QLabel(u"Import"_s, this);
    pickerTitle->setObjectName(u"cardChoiceTitle"_s);
    pickerTitle->setTextFormat(Qt::PlainText);
    picker->addWidget(pickerTitle);
    m_choice = new QComboBox(this);
    m_choice->setObjectName(u"cardChoice"_s);
    m_choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The visible text can contain the copy's label, so the choice's name is stored as item data
    // and used to find the choice again.
    for (const ImportItem::Choice choice : ImportItem::choices(m_item))
        m_choice->addItem(ImportReview::choiceLabel(choice, m_item.copyLabel), ImportItem::choiceName(choice));
    // Set before the signal is connected, so showing the item's initial choice does not count as a
    // change and emits nothing.
    m_choice->setCurrentIndex(m_choice->findData(ImportItem::choiceName(m_item.choice)));
    connect(m_choice, &QComboBox::currentIndexChanged, this, [this](int index) {
        const std::optional<ImportItem::Choice> choice = ImportItem::choiceFromName(m_choice->itemData(index).toString());
        // Also keeps a selection that equals the current choice from rebuilding the tag and
        // telling listeners again.
        if (!choice || *choice == m_item.choice)
            return;
        // The choice is stored and the card redrawn before the signal goes out, so a listener that
        // looks at the card sees the new state.
        m_item.choice = *choice;
        showLook();
        emit choiceChanged(*choice);
    });
    picker->addWidget(m_choice);
    picker->addStretch(1);
    stack->addLayout(picker);
}

// Runs at the end of construction and after each change of choice. Symbol, tag and fill are taken
// from a single look, so they cannot disagree in colour.
void ImportItemCard::showLook()
{
    const ImportReview::CardLook shown = look();
    const QColor tinted = color(shown.tint);
    setProperty(Tints::fillProperty, Tints::faded(tinted, importItemCardFillOpacity));
    m_symbol->setPixmap(Tints::symbolPixmap(shown.symbol, m_symbol->width(), tinted, devicePixelRatioF()));
    m_symbol->setProperty(Symbols::property, shown.symbol);

    // A chip holds what it shows; a new look gets a new chip in the same place.
    auto *tag = new Chip(shown.tag, std::nullopt, tinted, this);
    tag->setObjectName(u"cardTag"_s);
    if (m_tag) {
        delete m_header->replaceWidget(m_tag, tag);  // the layout hands back the old chip's item
        // Replacing a widget in a layout does not delete it. Without this the old chip would stay
        // a visible child of the card.
        delete m_tag;
    } else {
        m_header->addWidget(tag, 0, Qt::AlignTop);
    }
    m_tag = tag;
    // Setting a dynamic property does not repaint a widget, so the new fill has to be asked for.
    update();
}

// The number of wrapped lines depends on the viewport's width, so each resize fits the field
// again. The event itself is passed on as usual, and the field still handles it.
bool ImportItemCard::eventFilter(QObject *watched, QEvent *event)
{
    if (m_does && watched == m_does->viewport() && event->type() == QEvent::Resize)
        fitCommand();
    return QWidget::eventFilter(watched, event);
}

// Counts the wrapped lines at the present width, limits them by the folded or unfolded maximum and
// fixes the field's height to that. Text beyond the limit can still be reached by scrolling.
void ImportItemCard::fitCommand()
{
    // Paragraphs come back separated by newlines, which is the form wrappedLines() splits.
    const QString text = m_does->toPlainText();
    const QFont font = m_does->font();
    const int width = m_does->viewport()->width() - 2 * qCeil(m_does->document()->documentMargin());
    const int lines = wrappedLines(text, font, width);
    const int shown = qMin(lines, m_unfolded ? unfoldedCommandLines : foldedCommandLines);
    // Rounded up, so that fractions do not add up to a cut last line: a spacing of 15.3 becomes
    // 16.
    const int lineHeight = qCeil(QFontMetricsF(font).lineSpacing());
    // The field scrolls once its lines no longer fit a pixel short of its height: one pixel spare.
    const int height =
        shown * lineHeight + 2 * qCeil(m_does->document()->documentMargin()) + 2 * m_does->frameWidth() + 2;
    // Setting the height resizes the viewport, which calls this method again through the event
    // filter. Skipping an equal height ends that loop. For example, three lines of 16 pixels
    // without margin or frame need 3 * 16 + 2 = 50 pixels, and the second call finds 50 already
    // set.
    if (m_does->height() != height)
        m_does->setFixedHeight(height);
    // The number tells that more follows, even where the lines past the third look empty.
    m_more->setText(m_unfolded ? u"Show less"_s : u"Show all "_s + QString::number(lines) + u" lines"_s);
    // Compared with the folded limit even while unfolded, so the button stays there to fold the
    // command again.
    m_more->setVisible(lines > foldedCommandLines);
}

// Paints just the fill; the labels and fields are child widgets and draw themselves on top. The
// colour is read from the property that showLook() sets, so a new look needs no change here.
void ImportItemCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), importItemCardCornerRadius, importItemCardCornerRadius);
    painter.fillPath(shape, property(Tints::fillProperty).value<QColor>());
}
