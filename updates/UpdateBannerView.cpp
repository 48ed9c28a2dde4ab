/*
 * Draws the update offer as a one-line bar and passes the user's answer back to the banner. Each
 * button click triggers a QAction that also carries the shortcut, and the action calls
 * UpdateBanner::choose() or shows the release notes, so mouse and keyboard take one path.
 * offerChanged leads to refresh(), which closes the popover and sets texts, visibility and enabled
 * state again from the current offer. The popover is built anew at each opening and deletes itself
 * on closing; m_notes follows it. The title picks its wording by width, and separate accessible
 * interfaces decide what assistive technology sees.
 */
#include "updates/UpdateBannerView.h"

#include "menu_baseline/Contrast.h"
#include "menu_baseline/ProminentButton.h"
#include "menu_baseline/Titles.h"
#include "updates/UpdateBanner.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The bar and its popover follow the platform's proportions: callout text (12 of the body's 13
// points), a 16-point symbol, a 380-point popover whose notes scroll after 320 points.
static const double calloutScale = 12.0 / 13.0;
static const int iconSize = 16;
static const int popoverWidth = 380;
static const int popoverPadding = 14;
static const int notesMaxHeight = 320;
static const int titleSpacing = 4;
// Added to a button's text width to get its minimum width in refresh(): a title 90 pixels wide
// gives a minimum of 106.
static const int compactButtonPadding = 16;

// Scales a body-sized font, so 13 points become 12. Pass the application's font, not one already
// scaled: a second pass would turn 12 points into about 11.
static QFont calloutFont(const QFont &body)
{
    QFont font = body;
    font.setPointSizeF(body.pointSizeF() * calloutScale);
    return font;
}

// Recolours a copy of the button's own palette, so the text takes the link colour of the palette
// in force and other buttons keep theirs.
static void styleAsLink(QPushButton *button)
{
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    button->setPalette(palette);
}

#ifdef Q_OS_MACOS
static const QString installHint = u"Downloads the update, then restarts %@."_s;
#else
// Here Install downloads nothing: it opens the release's page.
static const QString installHint = u"Opens the page where you can get the new %@."_s;
#endif

// Used for the bar and for the popover, so both name the same action at every stage.
static QString installTitle(const UpdateBanner &banner, UpdateBannerStage stage)
{
    return stage == UpdateBannerStage::Installing ? banner.text(u"Restart to Update"_s) : banner.text(u"Install"_s);
}

// The bar's material: a shade of the window colour.
static QColor barFill(const QPalette &palette)
{
    // A factor of 104 divides the brightness by 1.04: a value of 255 becomes about 245.
    // paintEvent() fills with this colour and Title measures its faded text against it, so the two
    // must keep sharing this function.
    return palette.color(QPalette::Window).darker(104);
}

// The title takes the first of three forms that fits the width it is given, each on one line:
// the sentence with the installed version, the sentence alone, or only the version.
class UpdateBannerView::Title final : public QWidget {
public:
    explicit Title(QWidget *parent)
        : QWidget(parent)
        , m_main(new QLabel(this))
        , m_sub(new QLabel(this))
    {
        // barAccessibleFactory() recognises the title by this object name; renaming it here alone
        // would bring the two labels back as separate elements.
        setObjectName(u"title"_s);
        m_main->setObjectName(u"titleText"_s);
        m_sub->setObjectName(u"subtitleText"_s);
        for (QLabel *label : {m_main, m_sub}) {
            // The texts carry the application name and version from the offer. Plain text keeps
            // QLabel from detecting markup in them.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(false);
        }
        QFont medium = m_main->font();
        medium.setWeight(QFont::Medium);
        m_main->setFont(medium);
        // The secondary style: the text colour, faded, as far as it still reads on the bar.
        QPalette secondary = m_sub->palette();
        QColor faded = secondary.color(QPalette::WindowText);
        faded.setAlphaF(0.55f);
        secondary.setColor(QPalette::WindowText, Contrast::readable(faded, barFill(secondary), Contrast::textContrast, m_sub->font()));
        m_sub->setPalette(secondary);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(titleSpacing);
        row->addWidget(m_main);
        row->addWidget(m_sub);
        row->addStretch();
        // Preferred lets the layout squeeze the title below its size hint, down to
        // minimumSizeHint(), which is what makes the shorter forms appear.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The size hints depend on the three strings, so the layout is told first. The form is then
    // chosen at once, because new texts need not change the width and no resize event may follow.
    void setTexts(const QString &sentence, const QString &installed, const QString &shortForm)
    {
        m_sentence = sentence;
        m_installed = installed;
        m_shortForm = shortForm;
        updateGeometry();
        chooseForm();
    }

    // Asks for the longest form whatever is showing now. QWidget's own hint would come from the
    // labels as they stand, so a title that had shrunk to the short form would not ask for its
    // room back.
    QSize sizeHint() const override { return {longWidth(), m_main->sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {mainWidth(m_shortForm), m_main->sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *) override { chooseForm(); }

private:
    // Measured with the label's own medium-weight font; the 2 pixels are slack around the text.
    int mainWidth(const QString &text) const { return m_main->fontMetrics().horizontalAdvance(text) + 2; }
    int longWidth() const
    {
        // With a sentence of 150 pixels and an installed text of 140, this is 152 + 4 + 142 = 298.
        // The title then shows both texts from 298 pixels, the sentence alone from 152 to 297, and
        // the short form below 152.
        return mainWidth(m_sentence) + titleSpacing + m_sub->fontMetrics().horizontalAdvance(m_installed) + 2;
    }

    // Since longWidth() exceeds the sentence's own width, the installed version never shows beside
    // the short form. The accessible name is set here too, so that what is read out matches what
    // is visible.
    void chooseForm()
    {
        const bool showsInstalled = width() >= longWidth();
        const bool showsSentence = width() >= mainWidth(m_sentence);
        m_main->setText(showsSentence ? m_sentence : m_shortForm);
        m_sub->setText(m_installed);
        m_sub->setVisible(showsInstalled);
        setAccessibleName(showsInstalled ? m_sentence + u", "_s + m_installed : m_main->text());
    }

    QLabel *m_main;
    QLabel *m_sub;
    QString m_sentence;
    QString m_installed;
    QString m_shortForm;
};

// Qt exposes every child widget to assistive technology and has no per-widget way to leave one out.
// The bar is one element whose children are its title and buttons, without the symbol beside them;
// the title is one element that reads its texts together, without its two labels as children.
namespace {

// The three overrides work on the same list, so child(i) and indexOfChild() agree: asking for the
// index of child(i) gives i back. An index out of range gives nullptr, and an object not on the
// list, such as the symbol, gives -1.
class BarAccessible final : public QAccessibleWidget
{
public:
    explicit BarAccessible(QWidget *bar) : QAccessibleWidget(bar, QAccessible::Grouping) {}

    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = shownChildren();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(shownChildren().indexOf(child->object())) : -1;
    }

private:
    QList<QWidget *> shownChildren() const
    {
        QList<QWidget *> children;
        for (QWidget *child : widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // The open popover is a child object of the bar but a window of its own, so isWindow()
            // leaves it out. Visibility is not tested: a button hidden by refresh() still counts,
            // and the indexes of the others stay as they are.
            if (!child->isWindow() && child->objectName() != u"icon")
                children.append(child);
        }
        return children;
    }
};

// Reports no children, so the title is read through the accessible name that chooseForm() sets.
class TitleAccessible final : public QAccessibleWidget
{
public:
    explicit TitleAccessible(QWidget *title) : QAccessibleWidget(title, QAccessible::StaticText) {}
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

// Qt calls this for objects anywhere in the application. Returning nullptr for those that are not
// ours lets Qt go on to its other factories.
QAccessibleInterface *barAccessibleFactory(const QString &, QObject *object)
{
    if (auto *bar = qobject_cast<UpdateBannerView *>(object))
        return new BarAccessible(bar);
    auto *widget = qobject_cast<QWidget *>(object);
    // Title has no Q_OBJECT, so qobject_cast cannot tell it from a plain QWidget. The object name
    // together with the parent's type identifies it, and a widget named "title" elsewhere is left
    // alone.
    if (widget && widget->objectName() == u"title" && qobject_cast<UpdateBannerView *>(widget->parent()))
        return new TitleAccessible(widget);
    return nullptr;
}

} // namespace

// Keeps a reference to `banner`, which therefore has to outlive the bar.
UpdateBannerView::UpdateBannerView(UpdateBanner &banner, QWidget *parent)
    : QWidget(parent)
    , m_banner(banner)
{
    setObjectName(u"UpdateBanner"_s);
    // The static's initialiser runs once, for the first bar made; bars made later find the factory
    // in place.
    static const bool accessibleFactoryInstalled = [] {
        QAccessible::installFactory(barAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessibleFactoryInstalled);
    // A window's colours, also where the host puts the bar in a tool bar (whose colours are a button's).
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    // Set before the children are made: Title takes its label's font in its constructor and builds
    // the medium weight on it.
    setFont(calloutFont(font()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(30);

    m_icon = new QLabel(this);
    m_icon->setObjectName(u"icon"_s);
    m_icon->setProperty("symbol", u"arrow.down.circle"_s);
    // No accessible name: screen readers pass over an unnamed image.
    const QIcon icon = QIcon::fromTheme(u"go-down"_s, style()->standardIcon(QStyle::SP_ArrowDown));
    m_icon->setPixmap(icon.pixmap(iconSize, iconSize));
    m_icon->setEnabled(false); // drawn in the secondary style

    m_title = new Title(this);
    m_whatsNew = new QPushButton(this);
    m_skip = new QPushButton(this);
    m_later = new QPushButton(this);
    m_install = new QPushButton(this);
    styleAsLink(m_whatsNew);
    ProminentButton::apply(m_install);
    // addCommand() needs the button to exist already, and refresh() at the end needs the actions,
    // so the order is buttons, actions, connections, layout, refresh().
    m_whatsNewAction = addCommand("whatsNew", Qt::Key_N, m_whatsNew);
    m_skipAction = addCommand("skip", Qt::Key_S, m_skip);
    m_laterAction = addCommand("later", Qt::Key_L, m_later);
    m_installAction = addCommand("install", Qt::Key_I, m_install);
    connect(m_whatsNewAction, &QAction::triggered, this, &UpdateBannerView::pressWhatsNew);
    connect(m_skipAction, &QAction::triggered, this, [this] { m_banner.choose(UpdateBannerChoice::Skip); });
    connect(m_laterAction, &QAction::triggered, this, [this] { m_banner.choose(UpdateBannerChoice::Later); });
    connect(m_installAction, &QAction::triggered, this, [this] { m_banner.choose(UpdateBannerChoice::Install); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 5, 12, 5);
    row->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    // This spacer takes the spare width. It keeps the buttons at the right edge and leaves the
    // title at the width of its longest form.
    row->addSpacerItem(new QSpacerItem(6, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QPushButton *button : {m_whatsNew, m_skip, m_later, m_install})
        row->addWidget(button, 0, Qt::AlignVCenter);

    connect(&m_banner, &UpdateBanner::offerChanged, this, &UpdateBannerView::refresh);
    // The offer may have been there before this bar, and offerChanged tells only of later changes,
    // so the present state is drawn here.
    refresh();
}

// Makes the action for a button and names both: "later" gives the button "later" and the action
// "laterAction". The bar owns the action. `key` must be a letter key, because its code is also
// used as the character in the tool tip (Qt::Key_L is the code of L).
QAction *UpdateBannerView::addCommand(const char *name, int key, QPushButton *button)
{
    const QString buttonName = QString::fromLatin1(name);
    auto *action = new QAction(this);
    action->setObjectName(buttonName + u"Action"_s);
    // On macOS Qt takes Qt::CTRL as Command and Qt::META as Control.
    action->setShortcut(QKeySequence(Qt::META | Qt::ALT | Qt::CTRL | Qt::Key(key)));
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only through a widget that holds its action; being the action's parent is
    // not enough. With the window context it then answers anywhere in the bar's window.
    addAction(action);
    button->setObjectName(buttonName);
    // Inside a dialog a push button would otherwise become a candidate for the Return key.
    button->setAutoDefault(false);
    // The control, option and command glyphs, then the key.
    button->setToolTip(u"\u2303\u2325\u2318"_s + QChar(key));
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return action;
}

void UpdateBannerView::refresh()
{
    // The popover's texts and Install title were copied from the offer when it opened, so it must
    // not outlive that offer.
    closeNotes();
    const std::optional<UpdateBanner::Offer> offer = m_banner.offer();
    setAccessibleName(m_banner.text(u"Update available"_s));
    m_icon->setVisible(offer.has_value());
    m_title->setVisible(offer.has_value());
    // Without an offer the list is empty, so the loop below hides all four buttons and disables
    // their actions.
    const QList<UpdateBannerAction> actions = offer ? offer->actions() : QList<UpdateBannerAction>();
    const std::tuple<UpdateBannerAction, QAction *, QPushButton *> commands[] = {
        {UpdateBannerAction::WhatsNew, m_whatsNewAction, m_whatsNew},
        {UpdateBannerAction::Skip, m_skipAction, m_skip},
        {UpdateBannerAction::Later, m_laterAction, m_later},
        {UpdateBannerAction::Install, m_installAction, m_install},
    };
    for (const auto &[kind, action, button] : commands) {
        const bool shown = actions.contains(kind);
        // Hiding the button is not enough: the shortcut belongs to the action and would still
        // answer from a bar that no longer shows the command.
        action->setEnabled(shown);
        button->setVisible(shown);
    }
    if (!offer)
        return;

    // The values fill the %@ marks in order: Pellimore and 1.4 give "Pellimore 1.4 is available".
    m_title->setTexts(m_banner.text(u"%@ %@ is available"_s, {offer->appName, offer->version}),
                      m_banner.text(u"You have version %@."_s, {offer->currentVersion}),
                      m_banner.text(u"Version %@"_s, {offer->version}));
    Titles::set(m_whatsNew, m_banner.text(u"What\u2019s New"_s));
    m_whatsNew->setAccessibleDescription(m_banner.text(u"Shows what changed in version %@."_s, {offer->version}));
    Titles::set(m_skip, m_banner.text(u"Skip This Version"_s));
    m_skip->setAccessibleDescription(
        m_banner.text(u"Won\u2019t offer version %@ again. Later versions still show here."_s, {offer->version}));
    Titles::set(m_later, m_banner.text(u"Later"_s));
    m_later->setAccessibleDescription(m_banner.text(u"Hides this until the next check."_s));
    Titles::set(m_install, installTitle(m_banner, offer->stage));
    m_install->setAccessibleDescription(m_banner.text(installHint, {offer->appName}));
    // Small controls: where the window is narrow, a button may shrink to its title.
    for (QPushButton *button : {m_whatsNew, m_skip, m_later, m_install})
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + compactButtonPadding);
    updateGeometry();
}

void UpdateBannerView::pressWhatsNew()
{
    const std::optional<UpdateBanner::Offer> offer = m_banner.offer();
    if (!offer)
        return;
    // Notes win over the address: the popover opens whenever there is text and offers the address
    // as a link. Only an offer with an address and no text goes straight to the browser.
    if (offer->notes.isEmpty() && offer->notesURL)
        openNotesAddress(*offer->notesURL);
    else
        openNotes();
}

bool UpdateBannerView::openNotesAddress(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    // An address without a scheme is refused as well, since its scheme is empty.
    if (scheme != u"http" && scheme != u"https")
        return false;
    // True means the desktop accepted the address, not that the page loaded.
    return QDesktopServices::openUrl(address);
}

void UpdateBannerView::openNotes()
{
    const std::optional<UpdateBanner::Offer> offer = m_banner.offer();
    // A second press while the popover is open leaves it as it is.
    if (showsNotes() || !offer)
        return;

    auto *popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(u"UpdateBannerNotes"_s);
    // Each opening makes a new popover, and this attribute deletes it after closing. m_notes is a
    // QPointer and becomes null then.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    popover->setFixedWidth(popoverWidth);
    // Starts from the application's font because the bar's own is already scaled down.
    const QFont callout = calloutFont(QApplication::font());

    auto *heading = new QLabel(m_banner.text(u"What\u2019s New in %@ %@"_s, {offer->appName, offer->version}), popover);
    heading->setObjectName(u"notesHeading"_s);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    QFont headline = QApplication::font();
    headline.setBold(true);
    heading->setFont(headline);

    // Release notes come from the update feed: plain text only, selectable, never rich text.
    auto *notes = new QLabel(offer->notes);
    notes->setObjectName(u"notesText"_s);
    notes->setTextFormat(Qt::PlainText);
    notes->setWordWrap(true);
    notes->setFont(callout);
    notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selection only: without the link flags, nothing in the notes can be followed.
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto *scroll = new QScrollArea(popover);
    scroll->setObjectName(u"notesScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    // The label was made without a parent; the scroll area takes ownership here.
    scroll->setWidget(notes);
    // The scroll bar's width is set aside even when none appears, so the height is measured for
    // the narrower text. With a bar 16 pixels wide this is 380 - 28 - 16 = 336.
    const int textWidth = popoverWidth - 2 * popoverPadding - scroll->verticalScrollBar()->sizeHint().width();
    // heightForWidth() depends on the text, font and word wrap, which must be set before this.
    // Short notes get their own height, long ones stop at 320 and scroll.
    scroll->setFixedHeight(std::min(notesMaxHeight, notes->heightForWidth(textWidth)));

    auto *buttons = new QHBoxLayout;
    if (offer->notesURL) {
        auto *open = new QPushButton(Titles::literal(m_banner.text(u"Open Release Notes"_s)), popover);
        open->setObjectName(u"openReleaseNotes"_s);
        open->setAutoDefault(false);
        styleAsLink(open);
        // Copied into the handler, because `offer` ends with this function while the button lives
        // on.
        const QUrl address = *offer->notesURL;
        connect(open, &QPushButton::clicked, popover, [address] { openNotesAddress(address); });
        buttons->addWidget(open);
    }
    buttons->addStretch();
    auto *close = new QPushButton(Titles::literal(m_banner.text(u"Close"_s)), popover);
    close->setObjectName(u"closeNotes"_s);
    close->setAutoDefault(false);
    auto *install = new QPushButton(Titles::literal(installTitle(m_banner, offer->stage)), popover);
    install->setObjectName(u"installFromNotes"_s);
    install->setAutoDefault(false);
    // The popover is a QFrame, not a dialog, so this affects only how the button is drawn. Return
    // and Enter work through installAction below.
    install->setDefault(true);
    ProminentButton::apply(install);
    buttons->addWidget(close);
    buttons->addWidget(install);

    auto *closeAction = new QAction(popover);
    closeAction->setObjectName(u"closeNotesAction"_s);
    closeAction->setShortcut(QKeySequence::Cancel);
    auto *installAction = new QAction(popover);
    installAction->setObjectName(u"installFromNotesAction"_s);
    installAction->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // As on the bar, the shortcuts need a widget that holds the actions; the popover is a window
    // of its own, so the bar's actions do not cover it.
    popover->addActions({closeAction, installAction});
    connect(close, &QPushButton::clicked, closeAction, &QAction::trigger);
    connect(install, &QPushButton::clicked, installAction, &QAction::trigger);
    connect(closeAction, &QAction::triggered, this, &UpdateBannerView::closeNotes);
    connect(installAction, &QAction::triggered, this, [this] {
        // Closes before answering, because the answer can end the offer and take the bar away;
        // nothing after choose() may touch the bar.
        closeNotes();
        m_banner.choose(UpdateBannerChoice::Install);
    });

    auto *column = new QVBoxLayout(popover);
    column->setContentsMargins(popoverPadding, popoverPadding, popoverPadding, popoverPadding);
    column->setSpacing(10);
    column->addWidget(heading);
    column->addWidget(scroll);
    column->addLayout(buttons);

    // Below the What's New button, centred on it, kept on the screen.
    popover->adjustSize();
    // The middle of the button's lower edge, in screen coordinates.
    const QPoint anchor = m_whatsNew->mapToGlobal(QPoint(m_whatsNew->width() / 2, m_whatsNew->height()));
    QPoint origin(anchor.x() - popover->width() / 2, anchor.y());
    if (const QScreen *screen = m_whatsNew->screen()) {
        const QRect available = screen->availableGeometry();
        // On a screen from 0 to 1439 the left edge may go up to 1439 - 380 = 1059, so a button
        // centred at 1400 gives 1059 instead of 1210. The inner max keeps the upper bound from
        // falling below the lower one on a screen narrower than the popover, which std::clamp does
        // not allow.
        origin.setX(std::clamp(origin.x(), available.left(), std::max(available.left(), available.right() - popover->width())));
    }
    popover->move(origin);
    m_notes = popover;
    popover->show();
}

// Does nothing when no popover exists, as in the constructor's first refresh().
void UpdateBannerView::closeNotes()
{
    if (m_notes)
        m_notes->close();
}

QSize UpdateBannerView::minimumSizeHint() const
{
    // The zero width stops the row's own minimum from reaching the window; the height still comes
    // from the layout.
    return {0, QWidget::minimumSizeHint().height()};
}

bool UpdateBannerView::showsNotes() const
{
    // A closed popover exists until its deferred deletion runs, so a set pointer alone does not
    // mean that it is open.
    return m_notes && m_notes->isVisible();
}

QWidget *UpdateBannerView::notesPopover() const
{
    return m_notes;
}

void UpdateBannerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The bar's material, with a divider along the bottom edge.
    painter.fillRect(rect(), barFill(palette()));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
