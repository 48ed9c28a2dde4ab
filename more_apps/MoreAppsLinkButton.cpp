/*
 * Wraps a ready-made row widget in a button that paints only its own hover, press and focus
 * effects and leaves the content to the child. Mouse, keyboard and assistive presses all end in
 * the same clicked signal, which hands the stored address and the button itself to the workspace.
 * That connection holds the workspace by reference, so the workspace must outlive the button.
 */
#include "MoreAppsLinkButton.h"

#include "MoreAppsWorkspace.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One link element with the button's name and description; the labels inside are not read.
class LinkAccessible final : public QAccessibleWidget
{
public:
    explicit LinkAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Link) {}

    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        // Other action names are ignored; click() takes the same path as a mouse click and does
        // nothing while the button is disabled.
        if (actionName == pressAction())
            static_cast<QAbstractButton *>(widget())->click();
    }
};

QAccessibleInterface *linkFactory(const QString &className, QObject *object)
{
    // Returning null for other classes leaves them to the remaining factories. The name check is
    // also what makes the cast to QAbstractButton in doAction valid.
    if (className == u"MoreAppsLinkButton" && object && object->isWidgetType())
        return new LinkAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

MoreAppsLinkButton::MoreAppsLinkButton(QWidget *look, const QUrl &address, const QString &label, const QString &hint,
                                       MoreAppsWorkspace &workspace, QWidget *parent)
    : QAbstractButton(parent), m_address(address)
{
    // The initializer of a function-local static runs once, so building many rows installs the
    // factory a single time.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(linkFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setAccessibleName(label);
    setAccessibleDescription(hint);
    setCursor(Qt::PointingHandCursor);
    // Hover repaints the button as the pointer enters or leaves, which paintEvent needs to show
    // and drop its shade.
    setAttribute(Qt::WA_Hover);
    // Tab reaches the row but a click does not focus it, so using the mouse leaves no focus frame
    // behind.
    setFocusPolicy(Qt::TabFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    // The look takes no clicks, so the whole row is the button's hit area.
    look->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(look);
    connect(this, &QAbstractButton::clicked, this, [this, &workspace] { workspace.open(m_address, this); });
}

void MoreAppsLinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        QColor shade = palette().color(QPalette::Highlight);
        shade.setAlphaF(isDown() ? 0.18f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
