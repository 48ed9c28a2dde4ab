/*
 * Builds the About panel by hand from labels in a column and keeps it for the life of the process.
 * AboutPanel::show() passes the stored pointer and makePanel to SingleWindow::show, so the panel
 * is built when first needed and reused afterwards. Names and version come from BundleInfo and are
 * read while the panel is being built, so a later change of name does not reach a panel that
 * already exists.
 */
#include "Zentrova/shell/AboutPanel.h"

#include "Zentrova/model/BundleInfo.h"
#include "Zentrova/shell/SingleWindow.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"

#include "menu_baseline/Titles.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The process's one panel. Qt takes its native window down with the application; the object
// itself stays reachable here until the process ends.
QPointer<QWidget> &thePanel()
{
    // Returned by reference so that SingleWindow::show can work on the stored pointer itself. A
    // QPointer turns null when its widget is destroyed, so it never dangles.
    static QPointer<QWidget> panel;
    return panel;
}

// Plain text is set explicitly because QLabel otherwise guesses, and text that looks like markup
// would be rendered as such.
QLabel *plainLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// Everything is a child of the panel, so deleting the panel frees it all. The size is fixed at the
// very end, when the layout holds all its items.
QWidget *makePanel()
{
    // Titled and closable only, like the platform's About panel.
    auto *panel = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                           | Qt::WindowCloseButtonHint);
    panel->setObjectName(u"aboutPanel"_s);
    panel->setWindowTitle(u"About "_s + BundleInfo::displayName());

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(6);

    auto *icon = new QLabel(panel);
    icon->setObjectName(u"aboutIcon"_s);
    icon->setAlignment(Qt::AlignHCenter);
    constexpr int iconSize = 64;
    icon->setPixmap(Symbols::applicationIcon().pixmap(iconSize, iconSize));
    icon->setTextFormat(Qt::PlainText);
    layout->addWidget(icon);

    QLabel *name = plainLabel(BundleInfo::displayName(), u"aboutName"_s, panel);
    // Sizes are ratios to the label's own font rather than fixed points: a 13-point body gives a
    // 14-point name, and other body sizes scale alike.
    QFont nameFont = TextStyles::scaled(name->font(), 14.0 / 13.0);
    nameFont.setBold(true);
    name->setFont(nameFont);
    layout->addWidget(name);

    QLabel *version = plainLabel(u"Version "_s + BundleInfo::version() + u" ("_s + BundleInfo::build() + u")"_s,
                                 u"aboutVersion"_s, panel);
    version->setFont(TextStyles::scaled(version->font(), 11.0 / 13.0));
    layout->addWidget(version);
    layout->addSpacing(8);

    // The platform's small system font (11 points beside a 13-point body) in the secondary colour.
    QLabel *credits = plainLabel(AboutPanel::credits().trimmed(), u"aboutCredits"_s, panel);
    credits->setWordWrap(true);
    credits->setFont(TextStyles::scaled(credits->font(), 11.0 / 13.0));
    Tints::paintText(credits, Tints::secondary(credits->palette()));
    layout->addWidget(credits);
    layout->addStretch(1);

    // A way out that needs no title bar: the button, and Escape as in any panel.
    layout->addSpacing(8);
    auto *close = new QPushButton(Titles::literal(u"Close"_s), panel);
    close->setObjectName(u"aboutClose"_s);
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, panel, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    auto *escape = new QAction(panel);
    escape->setShortcut(QKeySequence::Cancel);
    QObject::connect(escape, &QAction::triggered, panel, &QWidget::close);
    // A shortcut works only for an action that has been added to a widget; being the panel's child
    // is not enough.
    panel->addAction(escape);

    // The credits wrap, so the height follows from the width.
    constexpr int width = 340;
    // The wrapped credits give the layout a height for each width, so 340 is put in and the
    // matching height comes out. The size hint covers a layout without that dependence.
    panel->setFixedSize(width, layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height());
    return panel;
}

} // namespace

QString AboutPanel::credits()
{
    const QString name = BundleInfo::displayName();
    return u"A Task Scheduler for your Mac: every launchd job in one list, friendly new tasks with conditions "
           u"and retries, run history and “why didn't it run?” checks.\n"_s
        + u"Your tasks, scripts and history never leave this Mac, and "_s + name
        + u" changes only jobs in your own LaunchAgents folder. "_s
        + u"Describe the schedule (Apple Intelligence) uses Apple’s on-device model on this Mac and only the "
          u"sentence you type. "_s
        + name + u" goes online only to check for updates and, when you open More Mac Apps, to download "_s
        + BundleInfo::makerName()
        + u"’s list of its other apps (at most once a day; the same file for every user).\n"_s;
}

// makePanel is passed as a function, not called here, so no second panel is built when one already
// exists.
QWidget *AboutPanel::show()
{
    return SingleWindow::show(thePanel(), makePanel);
}

QWidget *AboutPanel::existing()
{
    return thePanel();
}
