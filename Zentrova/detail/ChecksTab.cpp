/*
 * Lays out the findings of the model's loaded detail as a column of cards, or a busy bar when
 * there are none to show. Everything is built once in the constructor, from the detail as it is at
 * that moment. findingCard() makes each card out of DetailParts pieces and takes its colour and
 * symbol from the severity. The only way back to the model is a card's fix action, which calls
 * applyFix().
 */
#include "Zentrova/detail/ChecksTab.h"

#include "Zentrova/detail/DetailParts.h"
#include "Zentrova/detail/DetailTexts.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/RoundedBox.h"
#include "Zentrova/widgets/SelectableText.h"
#include "Zentrova/widgets/Tints.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

static const int checksTabStackSpacing = 10;
static const int checksTabCardSpacing = 10;
static const int checksCardPadding = 12;
static const double checksCardRadius = 10;
static const double checksCardFillOpacity = 0.07;
static const int textSpacing = 3;
static const int everyLine = std::numeric_limits<int>::max();  // a finding's title is never cut
static const double symbolScale = 15.0 / 13.0;  // the title-3 style over the body

QString ChecksTab::symbol(Finding::Severity severity)
{
    switch (severity) {
    case Finding::Severity::Problem: return u"xmark.octagon.fill"_s;
    case Finding::Severity::Warning: return u"exclamationmark.triangle.fill"_s;
    case Finding::Severity::Note: return u"info.circle"_s;
    case Finding::Severity::Ok: return u"checkmark.seal.fill"_s;
    }
    return {};
}

// The same colour tints a card's symbol and, faded, its background. Gray is left for a value
// outside the enum.
QColor ChecksTab::tint(Finding::Severity severity)
{
    switch (severity) {
    case Finding::Severity::Problem: return Tints::red();
    case Finding::Severity::Warning: return Tints::orange();
    case Finding::Severity::Note: return Tints::blue();
    case Finding::Severity::Ok: return Tints::green();
    }
    return Tints::gray();
}

static QWidget *findingCard(AppModel &model, const JobRow &row, const Finding &finding, QWidget *parent)
{
    const QColor colour = ChecksTab::tint(finding.severity);
    auto *card
        = new RoundedBox(Tints::faded(colour, checksCardFillOpacity), checksCardRadius, checksCardPadding, parent);
    card->setObjectName(u"findingCard"_s);
    card->setAccessibleName(DetailTexts::findingAccessibleText(finding));
    auto *line = new QHBoxLayout;
    line->setSpacing(checksTabCardSpacing);
    card->stack()->addLayout(line);

    const int size = QFontMetrics(TextStyles::font(TextStyle::Body, card->font())).height() * symbolScale;
    QLabel *icon = DetailParts::symbol(ChecksTab::symbol(finding.severity), size, colour, card);
    icon->setObjectName(u"findingSymbol"_s);
    // Aligned to the top so that the symbol stays beside the title when the detail runs over
    // several lines.
    line->addWidget(icon, 0, Qt::AlignTop);

    QVBoxLayout *texts = nullptr;
    // The call returns the widget and hands its layout back through texts, which the title and
    // detail are then added to.
    QWidget *textStack = DetailParts::stack(textSpacing, card, &texts);
    ElidedLabel *title = DetailParts::label(finding.title, TextStyle::Headline, textStack, std::nullopt, everyLine);
    title->setObjectName(u"findingTitle"_s);
    texts->addWidget(title);
    SelectableText *detail = DetailParts::selectable(finding.detail, TextStyle::Body, textStack, /*monospaced=*/false,
                                                     Tints::secondary(card->palette()));
    detail->setObjectName(u"findingDetail"_s);
    texts->addWidget(detail);
    // The stretch of 1 gives the texts all the spare width and so pushes a fix button to the
    // card's right edge.
    line->addWidget(textStack, 1, Qt::AlignTop);

    if (finding.fix) {
        QAction *fix = DetailParts::action(u"applyFix"_s, DetailTexts::fixLabel(*finding.fix), std::nullopt, card);
        // The row and the fix are copied into the lambda because the click comes long after the
        // constructor's list of findings is gone. The model is held by reference and has to live
        // longer. With the card as context, the connection ends when the card is deleted.
        QObject::connect(fix, &QAction::triggered, card,
                         [&model, row, remedy = *finding.fix] { model.applyFix(remedy, row); });
        line->addWidget(DetailParts::button(fix, card), 0, Qt::AlignTop);
    }
    return card;
}

ChecksTab::ChecksTab(AppModel &model, const JobRow &row, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"checksTab"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(checksTabStackSpacing);

    // The loaded detail can be missing or belong to another row, and that row's findings must not
    // appear under this one.
    const bool belongs = model.detail() && model.detail()->belongsTo(row);
    const QList<Finding> findings = belongs ? model.detail()->findings : QList<Finding>{};
    for (const Finding &finding : findings)
        stack->addWidget(findingCard(model, row, finding, this));
    // This covers a missing detail, a detail of another row and a matching detail without findings
    // alike.
    if (findings.isEmpty()) {
        auto *loading = new QProgressBar(this);
        loading->setObjectName(u"checksLoading"_s);
        // A range from 0 to 0 makes QProgressBar show a moving busy state in place of a
        // percentage.
        loading->setRange(0, 0);
        loading->setTextVisible(false);
        loading->setFixedSize(60, 8);
        loading->setAccessibleName(u"Loading"_s);
        stack->addWidget(loading, 0, Qt::AlignLeft);
    }
}
