/*
 * Builds a help window that shows its own localised title as a centred placeholder. The same
 * string serves as window title and as label text, so the two cannot differ.
 */
#include "HelpWindow.h"

#include "Zentrova/BundleInfo.h"
#include "menu_baseline/Localization.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(u"help"_s);
    setWindowTitle(title());
    resize(760, 560);
    auto *layout = new QVBoxLayout(this);
    auto *placeholder = new QLabel(title(), this);
    placeholder->setObjectName(u"helpPlaceholder"_s);
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setAlignment(Qt::AlignCenter);
    // Disabling the label only greys its text.
    placeholder->setEnabled(false);
    layout->addWidget(placeholder);
}

QString HelpWindow::title()
{
    // The display name is the one argument handed over for "%@".
    return Localization::text(u"app"_s, u"%@ Help"_s, QStringList{BundleInfo::displayName()});
}
