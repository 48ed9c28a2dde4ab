/*
 * Stacks two eliding labels, title above subtitle, and sets their fonts, colour and line limits
 * once at construction. The labels themselves hold the strings, so title() and subtitle() read
 * back from them and no second copy can drift.
 */
#include "Zentrova/browser/PaneHeader.h"

#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static const int paneHeaderSpacing = 4;
static const int paneHeaderSubtitleLines = 3;
// A title is a few words; it wraps rather than being cut.
static const int titleLines = 10;

PaneHeader::PaneHeader(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_title(new ElidedLabel(title, this)), m_subtitle(new ElidedLabel(subtitle, this))
{
    m_title->setObjectName(u"paneTitle"_s);
    m_subtitle->setObjectName(u"paneSubtitle"_s);
    m_title->setFont(TextStyles::font(TextStyle::LargeTitle, font(), QFont::Bold));
    m_title->setMaximumLines(titleLines);
    m_subtitle->setMaximumLines(paneHeaderSubtitleLines);
    Tints::paintText(m_subtitle, Tints::secondary(m_subtitle->palette()));

    auto *stack = new QVBoxLayout(this);
    // Without this the style's default margins would inset the text, and the subtitle would be
    // narrower than the header.
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(paneHeaderSpacing);
    stack->addWidget(m_title);
    stack->addWidget(m_subtitle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString PaneHeader::title() const
{
    return m_title->text();
}

QString PaneHeader::subtitle() const
{
    return m_subtitle->text();
}
