/*
 * Builds the help page once, in the constructor: a column with a header, one card for each entry
 * of sections() and a footer, set as the content of the scroll area. The texts come from static
 * functions that need no widget, so they can be read and compared without building the page. The
 * product's name and the bundle extension are joined in when those functions run. After
 * construction the page handles no events of its own and holds no data.
 */
#include "Zentrova/panes/HelpView.h"

#include "launchd/Brand.h"
#include "tasks/TaskBundle.h"
#include "Zentrova/browser/PaneHeader.h"
#include "Zentrova/panes/MoreAppsFooter.h"
#include "Zentrova/widgets/Card.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Tints.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Gap between neighbours in the column: the header, the cards and the footer.
static const int helpSpacing = 14;
static const int helpPadding = 24;
// The texts wrap freely: no help text comes near this many lines, even in a narrow window.
static const int helpTextLines = 100;

HelpView::HelpView(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(u"helpView"_s);
    // Lets the scroll area resize the column to its own width. Without this the column would keep
    // its size hint and the texts would not wrap again when the window changes width.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, so sideways scrolling is not needed.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is shown at all times also keeps the viewport width steady; one that came and
    // went would change the wrapping, and with it the height.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *column = new QWidget;
    column->setObjectName(u"helpColumn"_s);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(helpPadding, helpPadding, helpPadding, helpPadding);
    layout->setSpacing(helpSpacing);

    auto *header = new PaneHeader(title(), subtitle(), column);
    header->setObjectName(u"helpHeader"_s);
    layout->addWidget(header);

    // Read once from the palette at construction and shared by the cards in the loop.
    const QColor accent = Tints::accent(palette());
    for (const Section &section : sections()) {
        // Created without a parent; the card it is handed to takes it in, and it is then found as
        // a child of that card.
        auto *text = new ElidedLabel(section.text);
        text->setObjectName(u"helpText"_s);
        text->setMaximumLines(helpTextLines);
        // Takes the full width of the card, so lines break at the card's edge and not at the
        // label's preferred width.
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *card = new Card(section.title, section.symbol, accent, text, column);
        card->setObjectName(u"helpCard"_s);
        layout->addWidget(card);
    }

    // Added after the loop so that it follows the last card, whatever number of sections there is.
    layout->addWidget(new MoreAppsFooter(column));
    // Takes up the spare height when the window is taller than the help, so the cards stay at the
    // top and are not spread out.
    layout->addStretch(1);
    // Comes last because QScrollArea expects the widget to have its layout already. The scroll
    // area owns the column from here on, and the column owns what was added to it.
    setWidget(column);
}

QString HelpView::title()
{
    return Brand::name() + u" Help"_s;
}

QString HelpView::subtitle()
{
    return u"Task Scheduler for launchd, the Mac's job runner."_s;
}

// The list is built afresh on each call, and its order is the order of the cards on the page.
// Adding, removing or moving an entry also means changing the expected titles, symbols and indexes
// in the tests.
QList<HelpView::Section> HelpView::sections()
{
    // The texts are joined around this name, so the spaces on both sides of it belong to the
    // neighbouring literals: "made in " before it and " and your own" after it. Dropping one would
    // run the words together.
    const QString name = Brand::name();
    return {
        {u"The list"_s, u"list.bullet.rectangle"_s,
         u"My Tasks shows tasks made in "_s + name
             + u" and your own hand-made jobs; Needs a Look shows anything that failed, isn't loaded or has a "
               u"broken plist. Other Apps and Apple are look-only: "_s
             + name + u" never changes them."_s},
        {u"New Task"_s, u"plus.circle"_s,
         u"Pick when (a time, every few minutes, at login, a folder change, wake, network, idle or only by hand) "
         u"and what (open an app or file, run a script, a shell command or a Shortcut). "_s
             + name + u" writes a plain plist in ~/Library/LaunchAgents and loads it with launchctl bootstrap."_s},
        {u"History"_s, u"clock.arrow.circlepath"_s,
         u"Tasks made in "_s + name
             + u" run through a small wrapper script that records start, end, exit code and the last 4 KB of "
               u"output for the last 50 runs. launchd itself keeps no history, so hand-made jobs show only "
               u"launchd's last exit status."_s},
        {u"Why didn't it run?"_s, u"stethoscope"_s,
         u"The checks tab looks for the usual reasons: turned off, not loaded, a plist error (plutil), a missing "
         u"or non-executable program, ~ in a path (launchd doesn't expand it), a missing log folder, a file on "
         u"an external drive that macOS may block, and the last exit code in plain words."_s},
        {u"Conditions and retries"_s, u"checklist"_s,
         u"A task can run only on AC power, only when a network is reachable, only after the Mac has been idle "
         u"for a while, or only between certain hours. The run wrapper checks just before each run; when a "
         u"condition isn't met it skips the run and History says why (“Skipped: on battery”). If it fails, it "
         u"can try again up to 10 times, waiting between tries; each try is listed."_s},
        {u"Describe the schedule"_s, u"apple.intelligence"_s,
         u"On a Mac with Apple Intelligence, New Task has a “Describe it” field: type “every weekday at 7:30” "
         u"or “every 15 minutes between 9 and 5” and "_s
             + name
             + u" proposes the schedule, with its next runs and anything it couldn’t cover, for you to check. "_s
             + name
             + u" reads the times, days and numbers itself; Apple’s on-device model only helps decide which words "
               u"go where. Only the sentence is used, on this Mac. Use This Schedule fills in When; nothing is "
               u"saved until you press Create Task. Turn it off in Agent & Settings."_s},
        {u"Export and import"_s, u"square.and.arrow.up.on.square"_s,
         u"File › Export Task saves a task as a ."_s + TaskBundle::fileExtension()
             + u" bundle (its plist and a short description). File › Import Tasks, or opening a bundle, shows "
               u"what each one does first. A task whose label is already used is imported as a copy unless you "
               u"choose Replace, and a replaced plist is kept in Deleted (Backups)."_s},
        {u"Turn off, delete, restore"_s, u"trash"_s,
         u"Turn Off unloads the task and marks it disabled, so it stays off after login. Delete unloads it and "
         u"keeps a copy in Deleted (Backups); Restore puts it back. Run Now uses launchctl kickstart."_s},
    };
}
