/*
 * Builds a footer row with a byline on the left and a small button on the right that opens the
 * other-apps window. The constructor takes its sentence from the static byline(), which needs no
 * widget.
 */
#include "Zentrova/panes/MoreAppsFooter.h"

#include "menu_baseline/Localization.h"
#include "menu_baseline/Titles.h"
#include "Zentrova/model/BundleInfo.h"
#include "Zentrova/shell/MoreAppsWindow.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

MoreAppsFooter::MoreAppsFooter(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"moreAppsFooter"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);

    auto *sentence = new QLabel(this);
    sentence->setObjectName(u"moreAppsByline"_s);
    // Plain text keeps a name containing markup characters from being read as rich text.
    sentence->setTextFormat(Qt::PlainText);
    sentence->setText(byline());
    sentence->setFont(TextStyles::font(TextStyle::Caption, sentence->font()));
    Tints::paintText(sentence, Tints::secondary(sentence->palette()));
    layout->addWidget(sentence);
    // The stretch takes up the spare width, which pushes the button to the far edge.
    layout->addStretch(1);

    auto *button = new QPushButton(Titles::literal(Localization::text(u"app"_s, u"More Mac Apps…"_s)), this);
    button->setObjectName(u"moreMacAppsButton"_s);
    QFont small = button->font();
    // Scales the button's own font, so 10 pt becomes 8.5 pt.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    button->setFont(small);
    connect(button, &QPushButton::clicked, this, [] { MoreAppsWindow::show(); });
    layout->addWidget(button);
}

QString MoreAppsFooter::byline()
{
    // The maker's name is part of the key; only the display name is filled in.
    const QString key = u"%@ is made by "_s + BundleInfo::makerName() + u", who also make other small Mac apps."_s;
    // A different maker name yields a different key to look up.
    return Localization::text(u"app"_s, key, {BundleInfo::displayName()});
}
