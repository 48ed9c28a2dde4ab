/*
 * Sets up the help window around a single HelpView, which fills it to the edges because the layout
 * has no margins.
 */
#include "Zentrova/shell/HelpWindow.h"

#include "menu_baseline/Localization.h"
#include "Zentrova/model/BundleInfo.h"
#include "Zentrova/panes/HelpView.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// `Qt::Window` keeps it a separate window even when a parent is given.
HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(u"help"_s);
    setWindowTitle(title());
    resize(760, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new HelpView(this));
}

QString HelpWindow::title()
{
    return Localization::text(u"app"_s, u"%@ Help"_s, QStringList{BundleInfo::displayName()});
}
