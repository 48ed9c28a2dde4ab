/*
 * Builds a column for one job: a row with the path and Copy, a tinted box with the plist text, and
 * a note for jobs with another ownership. The text is taken from the model once, in the
 * constructor, and the box and the clipboard both use that same string. Nothing here listens to
 * the model, so text that loads later appears only when a new tab is built.
 */
#include "Zentrova/detail/PlistTab.h"

#include "Zentrova/detail/DetailParts.h"
#include "Zentrova/detail/DetailTexts.h"
#include "Zentrova/detail/PathLine.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/RoundedBox.h"
#include "Zentrova/widgets/SelectableText.h"
#include "Zentrova/widgets/Tints.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static const int plistTabStackSpacing = 8;
static const int textPadding = 10;
static const double textRadius = 8;
static const double textFillOpacity = 0.04;

PlistTab::PlistTab(AppModel &model, const JobRow &row, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"plistTab"_s);
    // The model may have no detail, or one that belongs to a different row; in both cases the text
    // stays empty. This has to come before the Copy connection and the text widget, as both read
    // the member while being built.
    if (model.detail() && model.detail()->belongsTo(row))
        m_text = model.detail()->plistText;

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(plistTabStackSpacing);

    auto *pathRow = new QHBoxLayout;
    // The stretch factor gives the path all the spare width and keeps Copy at the end of the row.
    pathRow->addWidget(new PathLine(model, row.entry.path, this), 1);
    // Copy takes the text shown, so it never copies another job's plist while this one loads.
    QAction *copy = DetailParts::action(u"copyPlist"_s, u"Copy"_s, std::nullopt, this);
    // The string is captured by value, so the handler does not read the member when it runs.
    connect(copy, &QAction::triggered, this, [text = m_text] { QGuiApplication::clipboard()->setText(text); });
    pathRow->addWidget(DetailParts::button(copy, this), 0, Qt::AlignVCenter);
    stack->addLayout(pathRow);

    auto *box = new RoundedBox(Tints::faded(Tints::primary(palette()), textFillOpacity), textRadius, textPadding, this);
    box->setObjectName(u"plistBox"_s);
    SelectableText *text = DetailParts::selectable(m_text, TextStyle::Callout, box, /*monospaced=*/true);
    text->setObjectName(u"plistText"_s);
    text->setAccessibleName(u"Plist"_s);
    box->stack()->addWidget(text);
    stack->addWidget(box);

    if (row.entry.ownership != Ownership::Zentrova) {
        ElidedLabel *note = DetailParts::label(DetailTexts::readOnlyNote(), TextStyle::Caption, this,
                                               Tints::secondary(palette()), /*lines=*/2);
        note->setObjectName(u"readOnlyNote"_s);
        stack->addWidget(note);
    }
}
