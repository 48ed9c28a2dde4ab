/*
 * Lays out an icon, an elided text and a dismiss button once in the constructor, then swaps only
 * the icon and text for each new notice. Everything shown comes from a single setNotice call, so
 * picture, text and accessible name change together. Dismissing goes the other way: the button's
 * action calls the function given at construction, and the bar neither hides nor clears itself.
 */
#include "Zentrova/browser/NoticeBar.h"

#include "menu_baseline/Titles.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/Tints.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

static const int noticeBarPadding = 10;
static const int noticeSpacing = 8;
static const int textLines = 3;
static const int iconSize = 16;

NoticeBar::NoticeBar(std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent), m_dismiss(std::move(dismiss)), m_icon(new QLabel(this)), m_text(new ElidedLabel({}, this))
{
    setObjectName(u"noticeBar"_s);
    m_icon->setObjectName(u"noticeIcon"_s);
    m_icon->setFixedSize(iconSize, iconSize);
    m_text->setObjectName(u"noticeText"_s);
    m_text->setMaximumLines(textLines);

    auto *dismissAction = new QAction(Titles::literal(u"Dismiss"_s), this);
    dismissAction->setObjectName(u"dismissNoticeAction"_s);
    Symbols::apply(dismissAction, u"xmark"_s);
    connect(dismissAction, &QAction::triggered, this, [this] {
        // An empty std::function throws when called, so a bar built without one ignores the click.
        if (m_dismiss)
            m_dismiss();
    });
    auto *dismissButton = new QToolButton(this);
    dismissButton->setObjectName(u"dismissNotice"_s);
    dismissButton->setDefaultAction(dismissAction);
    dismissButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    dismissButton->setAutoRaise(true);
    dismissButton->setAccessibleName(u"Dismiss"_s);
    dismissButton->setProperty(Symbols::property, u"xmark"_s);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(noticeBarPadding, noticeBarPadding, noticeBarPadding, noticeBarPadding);
    row->setSpacing(noticeSpacing);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addWidget(dismissButton, 0, Qt::AlignVCenter);
    // Maximum makes the size hint's height the upper limit, so spare height in a parent layout
    // goes elsewhere.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Needs m_icon and m_text to exist; it gives the bar a consistent look before the first real
    // notice arrives.
    setNotice(Notice{});
}

void NoticeBar::setNotice(const Notice &notice)
{
    m_notice = notice;
    const QString symbol = notice.isError ? u"exclamationmark.triangle.fill"_s : u"checkmark.circle.fill"_s;
    const QColor tint = notice.isError ? Tints::orange() : Tints::green();
    m_icon->setPixmap(Tints::symbolPixmap(symbol, iconSize, tint, devicePixelRatioF()));
    // A pixmap can't be asked what it depicts, so symbol and tint are also kept as properties.
    m_icon->setProperty(Symbols::property, symbol);
    m_icon->setProperty("tint", notice.isError ? u"orange"_s : u"green"_s);
    m_text->setText(notice.text);
    setAccessibleName(notice.text);
}

void NoticeBar::paintEvent(QPaintEvent *)
{
    // The bar material: a shade of the window behind a hairline that parts it from the pane.
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    // Shading away from the window's own lightness keeps the bar distinct in both schemes:
    // lightness 240 is darkened by a factor of 1.04, lightness 40 is lightened by 1.15.
    painter.fillRect(rect(), window.lightness() > 128 ? window.darker(104) : window.lighter(115));
    painter.setPen(Tints::faded(palette().color(QPalette::WindowText), 0.15));
    painter.drawLine(rect().topLeft(), rect().topRight());
}
